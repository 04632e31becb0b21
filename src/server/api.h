#pragma once
// The "/api/" endpoints, free of the HTTP library: a request record in, a
// reply record out. Every reply is JSON; every failure carries {error}.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "common/endpoints.h"
#include "server/audit_log.h"
#include "server/db.h"
#include "server/login_throttle.h"
#include "server/state_answer.h"
#include "server/state_text.h"
#include "server/write_ahead.h"
#include "server/queries.h"
#include "server/save_rights.h"

namespace tarvo::server {

inline constexpr const char* kSessionCookie = "tarvo_session";

struct ApiSettings {
    std::string app_origin = "https://tarvo.localhost";  // the desktop application's Origin
    std::int64_t session_idle_seconds = 8 * 3600;
    std::function<std::int64_t()> clock;  // seconds; the system clock when empty
    ThrottleLimits throttle;
    std::vector<std::string> trusted_proxies;  // remote addresses whose X-Forwarded-For is believed
    LogSink log;                               // stderr when empty
    // Argon2id checks running at once (64 MiB each).
    unsigned password_checks = 0;  // 0: password_checks_at_once of the cores
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::string_view body;  // the library's buffer: a large document is not copied
    std::string origin;  // Origin header, "" when absent
    std::string host;    // Host header
    std::string cookie;  // Cookie header
    std::string remote_addr;
    std::string accept_encoding;  // Accept-Encoding header, "" when absent
    std::string forwarded_for;  // X-Forwarded-For header, "" when absent
    // The string that holds `body`, when the handler may take it over
    // (`body` is not read after that).
    std::string* body_owner = nullptr;
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::shared_ptr<const std::string> shared_body;  // sent instead of `body` when set
    // "br" when the body is already compressed: sent as it is, with
    // Content-Encoding set to this value.
    std::string content_encoding;
    std::vector<std::pair<std::string, std::string>> headers;
    bool signed_in = false;  // the request carried a live session (or opened one)
};

HttpReply error_reply(int status, std::string_view sentence);

// The largest body the endpoint takes.
std::size_t body_limit(std::string_view method, std::string_view path);
inline bool is_api_path(std::string_view path) { return path == "/api" || path.rfind("/api/", 0) == 0; }

class Api {
public:
    Api(Database& db, ApiSettings settings);
    HttpReply handle(const HttpRequest& request) const;

    // Decided before a body is read. From the head alone, without blocking:
    // unknown path 404, wrong method 405, a changing request without this
    // system's Origin 403, a signed-in route without a session cookie 401.
    std::optional<HttpReply> refuse_head(const HttpRequest& request) const;
    // 401 unless the cookie names a live session (reads the database).
    std::optional<HttpReply> refuse_without_session(const HttpRequest& request) const;
    // 409 for a save whose body opens with another revision than the current.
    std::optional<HttpReply> refuse_stale_start(std::string_view start) const;
    // The answer of a request that needs no worker, without blocking: GET
    // "/api/auth/status" once the system is set up, and GET "/api/state"
    // when its reads cannot wait and its answer is ready (else a worker's).
    std::optional<HttpReply> answer_at_once(const HttpRequest& request) const;

private:
    struct Context;
    HttpReply route(const HttpRequest& request) const;
    // One handler per endpoint of the table, named by it.
#define TARVO_DECLARE_HANDLER(method, path, limit, caller, handler) HttpReply handler(Context& ctx) const;
    TARVO_ENDPOINTS(TARVO_DECLARE_HANDLER)
#undef TARVO_DECLARE_HANDLER
    HttpReply save_user(Context& ctx, bool update) const;
    HttpReply open_session(const UserRecord& user, std::int64_t now) const;
    template <class Check>
    auto with_password_slot(Check&& check) const;

    HttpReply load_state_answer(const HttpRequest& request) const;
    std::optional<HttpReply> answer_state_now(const HttpRequest& request) const;
    HttpReply state_reply(const std::shared_ptr<const StateAnswer>& answer, bool brotli) const;
    std::int64_t idle_cutoff(std::int64_t now) const;  // a session last seen before it has ended
    bool needs_touch(const SessionUser& session, std::int64_t now) const;
    std::int64_t now() const;  // seconds
    HttpReply save_state_answer(const HttpRequest& request, const UserRecord& user, std::int64_t now) const;
    // The cached answer when it is of `revision` or newer.
    std::shared_ptr<const StateAnswer> cached_state(std::int64_t revision) const;
    void publish_state(std::shared_ptr<const StateAnswer> answer) const;

    Database& db_;
    ApiSettings settings_;
    // A user once seen, the system stays set up: no route removes users.
    mutable std::atomic<bool> set_up_{false};
    // Saves run one at a time: two saves of one revision cannot both win, so
    // the second waits and is then refused on its revision before its
    // document is read. One reader keeps its buffers for the next save.
    mutable std::mutex save_mutex_;
    mutable StateReader state_reader_;
    mutable StoredIndex stored_index_;  // of the last save, under save_mutex_
    mutable KeptThread ahead_thread_;  // used under save_mutex_
    mutable std::counting_semaphore<1024> password_checks_;
    // The answer to GET "/api/state" of the newest revision known, filled by
    // each save with what it stored; a reload from the database (another
    // instance saved) runs one at a time.
    mutable std::mutex state_mutex_;
    mutable std::shared_ptr<const StateAnswer> cached_state_;
    mutable std::mutex reload_mutex_;
    mutable Compressor compressor_;
};

}  // namespace tarvo::server
