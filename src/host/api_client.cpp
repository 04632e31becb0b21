/*
 * Sends allow-listed API calls over HTTPS through one libcurl multi handle driven by a single I/O
 * thread. prepare builds a Transfer with its URL, headers, remaining deadline and callbacks;
 * submit queues it under the mutex and wakes the poll; run adds queued transfers, performs them
 * and calls each finished transfer's done once. on_header records the final header block's content
 * type, and on_body either keeps raw bytes (request, which blocks on a future) or feeds the
 * AnswerEncoder (forward, which answers from the I/O thread). A share handle gives the transfers
 * one cookie store, TLS session cache and DNS cache, guarded by one mutex per lock kind.
 */
#include "host/api_client.h"

#include <curl/curl.h>

#include <array>
#include <cctype>
#include <deque>
#include <future>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "common/endpoints.h"

namespace tarvo {
namespace {

// These deleters let unique_ptr own libcurl handles and header lists, releasing each with its
// matching libcurl call.
struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// One exchange: its handle, what it sends, and what it has received.
// Either the raw body is kept (request) or the answer is encoded as it
// arrives (forward).
struct Transfer {
    // The easy handle's address is also this transfer's key in HttpClient::active_.
    std::unique_ptr<CURL, EasyDeleter> easy;
    // The list must outlive the transfer because CURLOPT_HTTPHEADER keeps only the pointer, not a
    // copy.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    std::string url;
    std::string method;
    // CURLOPT_POSTFIELDS points into this string without copying it, so it has to stay alive until
    // the exchange ends.
    std::optional<std::string> body;
    // Set by forward; on_body then feeds the encoder and leaves raw empty.
    bool encode = false;

    bool final_headers = false;  // the final (non-1xx) header block has ended
    // Set when on_body refused a chunk over kMaxApiAnswer; failure_of then answers a read failure.
    bool too_large = false;
    // The trimmed value of the first Content-Type in the final header block; empty when the answer
    // had none.
    std::optional<std::string> content_type;
    std::string raw;
    AnswerEncoder encoder;

    std::function<void(Transfer&, CURLcode)> done;  // called once, on the I/O thread
};

// Strips spaces, tabs, CR and LF from both ends; empty or all-blank input gives an empty view.
// Example: "  text/html\r\n" gives "text/html".
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// Only the text side is lowered, so the prefix has to be written in lowercase already.
bool starts_with_ci(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

// Answers 0 while no status has been received, since status keeps its initial value when getinfo
// has nothing.
long status_of(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status;
}

// libcurl calls this once per header line, line ending included; returning anything but the byte
// count would abort the transfer.
std::size_t on_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Lines after the final header block are trailers of a chunked body: they
    // never set what the header block did not.
    if (t.final_headers) return size * count;
    // Each status line, interim 1xx ones included, clears the content type so only the last
    // block's value survives.
    if (starts_with_ci(line, "http/")) {
        t.content_type.reset();  // a new status line starts a new header block
    } else if (line == "\r\n" || line == "\n") {
        // Example: after "HTTP/1.1 100 Continue" and its blank line the status is 100, so the flag
        // stays false and the next block is still read.
        if (status_of(t.easy.get()) >= 200) t.final_headers = true;  // 1xx answers carry on
    } else if (starts_with_ci(line, "content-type:") && !t.content_type) {
        // 13 is the length of "content-type:"; later Content-Type lines in the same block are
        // ignored.
        t.content_type = std::string(trim(line.substr(13)));
    }
    return size * count;
}

// libcurl write callback; a return other than n makes libcurl fail the transfer.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto& t = *static_cast<Transfer*>(user);
    const std::size_t n = size * count;
    // Any body byte means the headers are over, even when the blank-line check did not set the
    // flag.
    t.final_headers = true;
    // The limit counts received body bytes, not the larger escaped output; a chunk taking the
    // total one byte past kMaxApiAnswer is refused whole.
    const std::size_t so_far = t.encode ? t.encoder.body_bytes() : t.raw.size();
    if (so_far + n > kMaxApiAnswer) {
        t.too_large = true;
        return 0;  // ends the transfer; what arrived is dropped
    }
    if (!t.encode) {
        t.raw.append(data, n);
        return n;
    }
    // Started on the first chunk, the earliest point where both the status and the announced
    // length are known.
    if (!t.encoder.started()) {
        curl_off_t announced = -1;
        curl_easy_getinfo(t.easy.get(), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &announced);
        // An unknown (-1) or zero Content-Length gives 0, and the hint is capped so a huge
        // announced size cannot over-reserve.
        const auto expected = announced > 0 ? static_cast<std::size_t>(announced) : 0;
        t.encoder.start(static_cast<int>(status_of(t.easy.get())), std::min(expected, kMaxApiAnswer));
    }
    t.encoder.append(std::string_view(data, n));
    return n;
}

}  // namespace

// Owns the share and multi handles and the I/O thread; other threads touch only incoming_ and
// stopping_, always under mutex_.
class HttpClient {
public:
    explicit HttpClient(HttpClientSettings settings) : settings_(std::move(settings)) {}
    // The I/O thread is joined first so active_ and incoming_ can be drained here without racing
    // it; every remaining transfer still gets its one done call.
    ~HttpClient() {
        if (io_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                stopping_ = true;
            }
            // Breaks curl_multi_poll out of its wait so run notices stopping_ at once instead of
            // after the poll timeout.
            curl_multi_wakeup(multi_);
            io_.join();
        }
        // Exchanges still open end with the client.
        for (auto& [easy, transfer] : active_) {
            curl_multi_remove_handle(multi_, easy);
            transfer->done(*transfer, CURLE_ABORTED_BY_CALLBACK);
        }
        active_.clear();
        for (auto& transfer : incoming_) transfer->done(*transfer, CURLE_ABORTED_BY_CALLBACK);
        incoming_.clear();
        if (multi_) curl_multi_cleanup(multi_);
        if (share_) curl_share_cleanup(share_);
    }
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Has to succeed before submit is used; on failure reason holds the sentence and no thread is
    // started, so the destructor skips the join.
    bool init(std::string& reason) {
        share_ = curl_share_init();
        multi_ = curl_multi_init();
        if (!share_ || !multi_) {
            reason = "curl_share_init/curl_multi_init falhou";
            return false;
        }
        // One cookie store for the run; TLS sessions and name lookups are
        // shared too, and the multi handle pools the connections.
        CURLSHcode code = curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        // Each later setopt runs only while the earlier ones succeeded, so code ends holding the
        // first failure.
        for (curl_lock_data data : {CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS})
            if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_SHARE, data);
        if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_LOCKFUNC, &HttpClient::lock);
        if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_UNLOCKFUNC, &HttpClient::unlock);
        if (code == CURLSHE_OK) code = curl_share_setopt(share_, CURLSHOPT_USERDATA, this);
        if (code != CURLSHE_OK) {
            reason = curl_share_strerror(code);
            return false;
        }
        // Started last, once every handle exists, because run uses multi_ straight away.
        io_ = std::thread([this] { run(); });
        return true;
    }

    const HttpClientSettings& settings() const { return settings_; }
    CURLSH* share() const { return share_; }

    // Callable from any thread; the transfer's done fires later on the I/O thread.
    void submit(std::unique_ptr<Transfer> transfer) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(transfer));
        }
        curl_multi_wakeup(multi_);
    }

private:
    // The I/O thread: adds new exchanges, drives all of them and finishes
    // those that ended. Nothing here blocks but the poll.
    void run() {
        // Each pass takes the queued transfers, adds them, performs, finishes the completed ones,
        // then waits up to 1000 ms or until woken.
        for (;;) {
            std::deque<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                // Swapping keeps the critical section short; the handles are added outside the
                // lock.
                fresh.swap(incoming_);
            }
            for (auto& transfer : fresh) {
                CURL* easy = transfer->easy.get();
                // A rejected handle is finished at once with CURLE_FAILED_INIT; its Transfer dies
                // with fresh at the end of the pass.
                if (curl_multi_add_handle(multi_, easy) != CURLM_OK) {
                    transfer->done(*transfer, CURLE_FAILED_INIT);
                    continue;
                }
                active_.emplace(easy, std::move(transfer));
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi_, &queued)) {
                if (message->msg != CURLMSG_DONE) continue;
                CURL* easy = message->easy_handle;
                const CURLcode code = message->data.result;
                curl_multi_remove_handle(multi_, easy);
                auto found = active_.find(easy);
                if (found == active_.end()) continue;
                // The Transfer is moved out and erased before done runs, and it is destroyed with
                // its easy handle after done returns.
                std::unique_ptr<Transfer> transfer = std::move(found->second);
                active_.erase(found);
                transfer->done(*transfer, code);
            }
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    // Share-handle lock callbacks; self is the HttpClient set as CURLSHOPT_USERDATA, and the
    // access kind is ignored, so every lock is exclusive.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* self) {
        static_cast<HttpClient*>(self)->locks_[index(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* self) {
        static_cast<HttpClient*>(self)->locks_[index(data)].unlock();
    }
    // Out-of-range lock kinds fall back to slot 0 so the array index stays in bounds.
    static std::size_t index(curl_lock_data data) {
        return static_cast<std::size_t>(data) < CURL_LOCK_DATA_LAST ? static_cast<std::size_t>(data) : 0;
    }

    HttpClientSettings settings_;
    CURLSH* share_ = nullptr;
    CURLM* multi_ = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks_;
    std::mutex mutex_;
    bool stopping_ = false;
    std::deque<std::unique_ptr<Transfer>> incoming_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> active_;  // I/O thread only
    std::thread io_;
};

// TLS support is checked first because every transfer is limited to https.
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

namespace {

// Checks the call and prepares its exchange, or answers the sentence that
// refuses it before anything is sent.
Result<std::unique_ptr<Transfer>> prepare(const ApiClient& api, std::string_view path, std::string_view method,
                                          std::optional<std::string> body, Clock::time_point arrived) {
    using Prepared = Result<std::unique_ptr<Transfer>>;
    // Refusals cost no network work: the allow-list is checked first, then the body size, then the
    // remaining time.
    if (!endpoint_allowed(method, path)) return Prepared::failure(std::string(kEndpointRefused));
    if (body && body->size() > kMaxApiBody) return Prepared::failure(std::string(kBodyTooLarge));
    const HttpClientSettings& settings = api.client->settings();
    // The deadline runs from the call's arrival, not from when a worker took it.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        settings.deadline - (Clock::now() - arrived));
    // Example: a 90 000 ms deadline on a call that waited 90 500 ms leaves -500, so it fails as a
    // connection failure without sending.
    if (left.count() <= 0) return Prepared::failure(std::string(kConnectFailed));

    // The path is set on the parsed origin, so the result keeps the origin's scheme, host and
    // port; full is allocated by curl_url_get and released with curl_free after the copy.
    std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
    const std::string path_text(path);
    char* full = nullptr;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, api.base_url.text.c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_PATH, path_text.c_str(), 0) != CURLUE_OK ||
        curl_url_get(url.get(), CURLUPART_URL, &full, 0) != CURLUE_OK)
        return Prepared::failure(std::string(kConnectFailed));
    auto t = std::make_unique<Transfer>();
    t->url = full;
    curl_free(full);
    t->method = std::string(method);
    t->body = std::move(body);
    t->easy.reset(curl_easy_init());
    if (!t->easy) return Prepared::failure(std::string(kConnectFailed));

    // Without a body a POST or PUT still says so (Content-Length: 0), and the
    // form type curl would add is removed.
    const bool sends_body = t->body || t->method == "POST" || t->method == "PUT";
    // A failed append leaves the list as it was, so that header is skipped without losing the
    // earlier ones.
    curl_slist* raw = nullptr;
    const auto add = [&raw](const std::string& header) {
        if (curl_slist* next = curl_slist_append(raw, header.c_str())) raw = next;
    };
    add("Origin: " + settings.origin_header);
    add("Accept: application/json");
    add(t->body ? "Content-Type: application/json" : "Content-Type:");
    add("Expect:");  // no 100-continue round trip for large bodies
    t->headers.reset(raw);

    CURL* h = t->easy.get();
    curl_easy_setopt(h, CURLOPT_URL, t->url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, t->method.c_str());
    if (sends_body) {
        // A POST or PUT without a body sends an empty string with size 0.
        const std::string_view text = t->body ? std::string_view(*t->body) : std::string_view("");
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(text.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, text.data());
    } else if (t->method == "GET") {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
    }
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, t->headers.get());
    curl_easy_setopt(h, CURLOPT_SHARE, api.client->share());
    curl_easy_setopt(h, CURLOPT_COOKIEFILE, "");  // enables the in-memory cookie engine
    // Redirects are not followed, so a 3xx comes back as a result.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(h, CURLOPT_PROXY, "");  // no proxy, whatever the environment says
    // The remaining time, at least 1 ms, bounds the whole transfer.
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long long>(1, left.count())));
    // Refuses early when the announced size is over the limit; on_body still enforces it for
    // bodies without a length.
    curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxApiAnswer));
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    // Only https is allowed for the request.
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &on_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, t.get());
    // CURL_BLOB_COPY makes libcurl keep its own copy of the PEM.
    if (!settings.extra_ca_pem.empty()) {
        curl_blob ca{};
        ca.data = const_cast<char*>(settings.extra_ca_pem.data());
        ca.len = settings.extra_ca_pem.size();
        ca.flags = CURL_BLOB_COPY;
        curl_easy_setopt(h, CURLOPT_CAINFO_BLOB, &ca);
    }
    return Prepared::success(std::move(t));
}

// The sentence of a failed exchange: once a final status and its headers are
// in, it was the body that failed.
std::string failure_of(const Transfer& t, CURLcode code) {
    // Example: a timeout after "HTTP/1.1 200" and its headers gives kReadFailed; a refused
    // connection, with status 0, gives kConnectFailed.
    const bool had_headers = t.final_headers && status_of(t.easy.get()) >= 200;
    const bool too_large = t.too_large || code == CURLE_FILESIZE_EXCEEDED;
    return std::string(had_headers || too_large ? kReadFailed : kConnectFailed);
}

}  // namespace

// A refusal from prepare is answered at once on the caller's thread; otherwise done runs once,
// later, on the I/O thread.
void ApiClient::forward(std::string_view path, std::string_view method, std::optional<std::string> body,
                        Clock::time_point arrived, Done done) const {
    auto prepared = prepare(*this, path, method, std::move(body), arrived);
    if (!prepared.ok()) return done(Result<std::string>::failure(prepared.error));
    std::unique_ptr<Transfer> t = std::move(*prepared.value);
    t->encode = true;
    t->done = [done = std::move(done)](Transfer& t, CURLcode code) {
        if (code != CURLE_OK) return done(Result<std::string>::failure(failure_of(t, code)));
        // The sent body is no longer needed, so it is freed before the encoded answer is built.
        t.body.reset();
        // An answer with no body bytes never started the encoder in on_body, so it is started here
        // with the status alone.
        if (!t.encoder.started()) t.encoder.start(static_cast<int>(status_of(t.easy.get())));
        done(Result<std::string>::success(t.encoder.finish(content_type_or_plain(t.content_type))));
    };
    client->submit(std::move(t));
}

// Blocks the calling thread on the future until the I/O thread finishes, so it cannot be called
// from that I/O thread.
Result<ApiResponse> ApiClient::request(std::string_view path, std::string_view method,
                                       const std::optional<std::string>& body, Clock::time_point arrived) const {
    auto prepared = prepare(*this, path, method, body, arrived);
    if (!prepared.ok()) return Result<ApiResponse>::failure(prepared.error);
    std::unique_ptr<Transfer> t = std::move(*prepared.value);
    std::promise<Result<ApiResponse>> outcome;
    auto future = outcome.get_future();
    // The reference to outcome holds because this function waits on the future before returning.
    t->done = [&outcome](Transfer& t, CURLcode code) {
        if (code != CURLE_OK) return outcome.set_value(Result<ApiResponse>::failure(failure_of(t, code)));
        ApiResponse response;
        response.status = static_cast<int>(status_of(t.easy.get()));
        // Bytes that are not valid UTF-8 become U+FFFD.
        response.body = lossy_utf8(t.raw);
        response.content_type = content_type_or_plain(t.content_type);
        outcome.set_value(Result<ApiResponse>::success(std::move(response)));
    };
    client->submit(std::move(t));
    return future.get();
}

}  // namespace tarvo
