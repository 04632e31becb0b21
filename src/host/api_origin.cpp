#include "host/api_origin.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <memory>

namespace tarvo {
namespace {

struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlDeleter>;

struct CurlText {
    char* text = nullptr;
    ~CurlText() { curl_free(text); }
};

bool has_part(CURLU* url, CURLUPart part) {
    CurlText value;
    return curl_url_get(url, part, &value.text, 0) == CURLUE_OK && value.text != nullptr;
}

// curl takes hosts that no URL parser would ("%", raw bytes); an API host
// is a plain ASCII name (IDNs in their punycode form) or a bracketed IPv6.
bool plain_host(std::string_view host) {
    if (host.empty()) return false;
    if (host.front() == '[')
        return host.size() > 2 && host.back() == ']' &&
               host.substr(1, host.size() - 2).find_first_not_of("0123456789abcdefABCDEF:.") == std::string_view::npos;
    return host.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-.") ==
           std::string_view::npos;
}

}  // namespace

Result<ApiOrigin> check_api_origin(std::string_view text) {
    UrlHandle url(curl_url());
    if (!url) return Result<ApiOrigin>::failure(std::string(kOriginUnparsable));
    const std::string owned(text);
    if (owned.find('\0') != std::string::npos ||
        curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        !has_part(url.get(), CURLUPART_HOST))
        return Result<ApiOrigin>::failure(std::string(kOriginUnparsable));
    CurlText host;
    curl_url_get(url.get(), CURLUPART_HOST, &host.text, 0);
    if (!host.text || !plain_host(host.text)) return Result<ApiOrigin>::failure(std::string(kOriginUnparsable));

    CurlText scheme;
    if (curl_url_get(url.get(), CURLUPART_SCHEME, &scheme.text, 0) != CURLUE_OK ||
        std::string_view(scheme.text) != "https")
        return Result<ApiOrigin>::failure(std::string(kOriginNotHttps));

    CurlText path;
    curl_url_get(url.get(), CURLUPART_PATH, &path.text, 0);
    // The parser drops an empty query ("?") and an empty fragment ("#") from
    // what it hands back, so those two are read from the text itself.
    const bool bare_marks = owned.find('?') != std::string::npos || owned.find('#') != std::string::npos;
    if (has_part(url.get(), CURLUPART_USER) || has_part(url.get(), CURLUPART_PASSWORD) ||
        has_part(url.get(), CURLUPART_QUERY) || has_part(url.get(), CURLUPART_FRAGMENT) || bare_marks ||
        path.text == nullptr || std::string_view(path.text) != "/")
        return Result<ApiOrigin>::failure(std::string(kOriginNotBare));

    CurlText full;
    if (curl_url_get(url.get(), CURLUPART_URL, &full.text, 0) != CURLUE_OK)
        return Result<ApiOrigin>::failure(std::string(kOriginUnparsable));
    // Host names compare without case; one spelling keeps one saved-login entry.
    std::string origin(full.text);
    const auto host_end = origin.find_first_of(":/", 8);
    std::transform(origin.begin() + 8, origin.begin() + static_cast<std::ptrdiff_t>(host_end), origin.begin() + 8,
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return Result<ApiOrigin>::success(ApiOrigin{std::move(origin)});
}

}  // namespace tarvo
