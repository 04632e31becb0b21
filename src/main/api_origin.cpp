/*
 * Validates the configured API origin with curl's URL parser. The text must parse, carry a host,
 * use https, and have no credentials, query, fragment or path beyond "/". The accepted value is
 * the parser's rebuilt URL, not the input text.
 */
#include "main/api_origin.h"

#include <curl/curl.h>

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
    // True only when the part exists; the returned text is freed either way.
    return curl_url_get(url, part, &value.text, 0) == CURLUE_OK && value.text != nullptr;
}

}  // namespace

Result<ApiOrigin> check_api_origin(std::string_view text) {
    UrlHandle url(curl_url());
    if (!url) return Result<ApiOrigin>::failure(std::string(kOriginUnparsable));
    const std::string owned(text);
    // c_str stops at the first zero byte, so text holding one would be checked only up to it; it
    // is refused instead.
    if (owned.find('\0') != std::string::npos ||
        curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        !has_part(url.get(), CURLUPART_HOST))
        return Result<ApiOrigin>::failure(std::string(kOriginUnparsable));

    // The parser was told to accept any scheme, so a scheme such as http reaches this check and
    // gets kOriginNotHttps rather than kOriginUnparsable.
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
    return Result<ApiOrigin>::success(ApiOrigin{full.text});
}

}  // namespace tarvo
