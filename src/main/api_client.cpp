/*
 * Sends allow-listed requests to the API over HTTPS with libcurl. build_http_client makes one
 * HttpClient whose share handle holds the cookie store and connection caches. ApiClient::request
 * builds a fresh easy handle per call, attaches that share, and collects headers and body into an
 * Exchange through two callbacks. A transfer error becomes one of two fixed messages. Any HTTP
 * status, including errors and redirects, comes back as an ApiResponse whose body is made valid
 * UTF-8.
 */
#include "main/api_client.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <mutex>

#include "main/endpoints.h"

namespace tarvo {

class HttpClient {
public:
    explicit HttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {}
    ~HttpClient() {
        if (share_) curl_share_cleanup(share_);
    }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Must succeed before any request uses share(). The lock callbacks receive this object's
    // address, so it must not move; the deleted copy and the shared_ptr ownership keep it in
    // place.
    bool init(std::string& reason) {
        share_ = curl_share_init();
        if (!share_) {
            reason = "curl_share_init falhou";
            return false;
        }
        // One cookie store for the run; connections, TLS sessions and name
        // lookups are pooled too, as any HTTP client keeps them between requests.
        CURLSHcode code = curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        // Each setopt runs only while the previous ones succeeded, so code ends as the first
        // failure.
        for (curl_lock_data data : {CURL_LOCK_DATA_CONNECT, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
            if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_SHARE, data);
        if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &HttpClient::lock);
        if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &HttpClient::unlock);
        if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        if (code != CURLSHE_OK) {
            reason = curl_share_strerror(code);
            return false;
        }
        return true;
    }

    const HttpClientSettings& settings() const { return settings_; }
    CURLSH* share() const { return share_; }

private:
    // curl calls these around each use of shared data. One mutex per kind of data lets cookie and
    // connection access proceed apart.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<HttpClient*>(self)->locks_[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<HttpClient*>(self)->locks_[index(data)].unlock();
    }
    static std::size_t index(curl_lock_data data) {
        // A value outside the array falls back to the first mutex instead of indexing past the
        // end.
        return static_cast<std::size_t>(data) < CURL_LOCK_DATA_LAST ? static_cast<std::size_t>(data) : 0;
    }

    HttpClientSettings settings_;
    CURLSH* share_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
};

namespace {

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// What the transfer collected; headers of interim (1xx) answers are dropped.
struct Exchange {
    // Set by a blank line ending a header block or by the first body bytes. request uses it to
    // tell a failure after the answer began from one before.
    bool headers_done = false;
    std::optional<std::string> content_type;
    std::string body;
};

std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Only text is lowered, so prefix must be given in lower case.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    const std::string_view line(data, size * count);
    if (starts_with_ci(line, "http/")) {
        exchange.content_type.reset();  // a new status line starts a new header block
    } else if (line == "\r\n" || line == "\n") {
        // Only the final answer ends the header phase; 1xx answers carry on.
        // The status of the block just ended is not known here, so the body
        // callback or the end of the transfer marks the final block.
        exchange.headers_done = true;
    } else if (starts_with_ci(line, "content-type:") && !exchange.content_type) {
        // 13 is the length of "content-type:". Only the first such header of a block is kept.
        exchange.content_type = std::string(trim(line.substr(13)));
    }
    // Returning any other count makes curl abort the transfer.
    return size * count;
}

std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& exchange = *static_cast<Exchange*>(user);
    exchange.headers_done = true;
    exchange.body.append(data, size * count);
    return size * count;
}

}  // namespace

Result<std::shared_ptr<HttpClient>> build_http_client(const HttpClientSettings& settings) {
    // curl_global_init is idempotent and reference counted; the client lives
    // for the whole process so it is never undone.
    if (const CURLcode code = curl_global_init(CURL_GLOBAL_DEFAULT); code != CURLE_OK)
        return Result<std::shared_ptr<HttpClient>>::failure(curl_easy_strerror(code));
    const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
    if (!info || !(info->features & CURL_VERSION_SSL))
        return Result<std::shared_ptr<HttpClient>>::failure("biblioteca HTTP sem suporte a TLS");
    auto client = std::make_shared<HttpClient>(settings);
    std::string reason;
    if (!client->init(reason)) return Result<std::shared_ptr<HttpClient>>::failure(reason);
    return Result<std::shared_ptr<HttpClient>>::success(std::move(client));
}

Result<ApiResponse> ApiClient::request(std::string_view path, std::string_view method,
                                       const std::optional<std::string>& body) const {
    // Both checks run before any handle is made, so a refused call touches no network.
    if (!endpoint_allowed(method, path)) return Result<ApiResponse>::failure(std::string(kEndpointRefused));
    if (body && body->size() > kMaxApiBody) return Result<ApiResponse>::failure(std::string(kBodyTooLarge));

    const auto connect_failed = [] { return Result<ApiResponse>::failure(std::string(kConnectFailed)); };
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    const std::string path_text(path);
    char* full = nullptr;
    // Only the base origin's path is replaced by `path`, so scheme, host and port come from
    // base_url.
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base_url.text.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, path_text.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK)
        return connect_failed();
    const std::string target(full);
    curl_free(full);

    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return connect_failed();
    const HttpClientSettings& settings = client->settings();

    curl_slist* raw = nullptr;
    const auto add = [&raw](const std::string& header) {
        // curl_slist_append returns null on failure without freeing the list, so raw keeps the
        // headers added so far.
        if (curl_slist* next = curl_slist_append(raw, header.c_str())) raw = next;
    };
    add("Origin: " + settings.origin_header);
    add("Accept: application/json");
    if (body) add("Content-Type: application/json");
    add("Expect:");  // no 100-continue round trip for large bodies
    std::unique_ptr<curl_slist, ListDeleter> headers(raw);

    Exchange exchange;
    const std::string method_text(method);
    CURL* h = easy.get();
    curl_easy_setopt(h, CURLOPT_URL, target.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method_text.c_str());
    if (body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        // POSTFIELDS does not copy; the caller's body outlives curl_easy_perform. The explicit
        // size lets a body holding zero bytes be sent whole.
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
    } else if (method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers.get());
    // With the shared cookie data, cookies set by one response are sent on later requests of the
    // run.
    curl_easy_setopt(h, CURLOPT_SHARE, client->share());
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // enables the in-memory cookie engine
    // A redirect comes back as its 3xx status rather than being followed.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(settings.deadline.count()));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);  // worker threads: no SIGALRM for name lookup
    // Refuses any scheme but https for the transfer.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &exchange);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &exchange);
    curl_blob ca{};
    if (!settings.extra_ca_pem.empty()) {
        ca.data = const_cast<char*>(settings.extra_ca_pem.data());
        ca.len = settings.extra_ca_pem.size();
        // CURL_BLOB_COPY makes curl copy the bytes, so the local blob may go out of scope after
        // setopt.
        ca.flags = CURL_BLOB_COPY;
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
    }

    const CURLcode code = curl_easy_perform(h);
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (code != CURLE_OK) {
        // A final status means the headers had arrived: the body phase failed.
        const bool had_headers = exchange.headers_done && status >= 200;
        return Result<ApiResponse>::failure(std::string(had_headers ? kReadFailed : kConnectFailed));
    }
    ApiResponse response;
    response.status = static_cast<int>(status);
    // The body may hold any bytes; invalid sequences become replacement characters so it can go
    // into JSON text.
    response.body = lossy_utf8(exchange.body);
    response.content_type = content_type_or_plain(exchange.content_type);
    return Result<ApiResponse>::success(std::move(response));
}

}  // namespace tarvo
