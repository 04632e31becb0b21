#pragma once
// The "/api/" endpoints, free of the HTTP library: a request record in, a
// reply record out. Every reply is JSON; every failure carries {error}.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <semaphore>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "server/audit_log.h"
#include "server/db.h"
#include "server/login_throttle.h"

namespace tarvo::server {

inline constexpr std::size_t kMaxStateBody = 20 * 1024 * 1024;  // what the desktop proxy may send
inline constexpr std::size_t kMaxPeopleBody = 2 * 1024 * 1024;  // gender list of a large register
inline constexpr std::size_t kMaxSmallBody = 64 * 1024;
inline constexpr const char* kSessionCookie = "tarvo_session";

struct ApiSettings {
    std::string app_origin = "https://tarvo.localhost";  // the desktop application's Origin
    std::int64_t session_idle_seconds = 8 * 3600;
    std::function<std::int64_t()> clock;  // seconds; the system clock when empty
    ThrottleLimits throttle;
    std::vector<std::string> trusted_proxies;  // remote addresses whose X-Forwarded-For is believed
    LogSink log;                               // stderr when empty
    // Argon2id checks running at once (64 MiB each): about one per core.
    unsigned password_checks = 0;  // 0: the number of cores
};

struct HttpRequest {
    std::string method;
    std::string path;
    std::string_view body;  // the library's buffer: a large document is not copied
    std::string origin;  // Origin header, "" when absent
    std::string host;    // Host header
    std::string cookie;  // Cookie header
    std::string remote_addr;
    std::string forwarded_for;  // X-Forwarded-For header, "" when absent
};

struct HttpReply {
    int status = 200;
    std::string body;
    std::shared_ptr<const std::string> shared_body;  // sent instead of `body` when set
    std::vector<std::pair<std::string, std::string>> headers;
};

HttpReply error_reply(int status, std::string_view sentence);

// The largest body the endpoint takes.
std::size_t body_limit(std::string_view method, std::string_view path);
inline bool is_api_path(std::string_view path) { return path == "/api" || path.rfind("/api/", 0) == 0; }

class Api {
public:
    Api(Database& db, ApiSettings settings);
    HttpReply handle(const HttpRequest& request) const;

private:
    struct Context;
    HttpReply route(const HttpRequest& request) const;
    template <class Check>
    auto with_password_slot(Check&& check) const;

    // The answer to GET "/api/state" for one revision, shared by every reader
    // of that revision: a large document is read and held once, not once per
    // request.
    std::shared_ptr<const std::string> state_body(std::int64_t revision, std::string document) const;

    Database& db_;
    ApiSettings settings_;
    // Saves are applied one at a time by the database anyway; reading more
    // than two large documents at once would only multiply the memory held.
    mutable std::counting_semaphore<2> state_writers_{2};
    mutable std::counting_semaphore<1024> password_checks_;
    mutable std::mutex state_mutex_;
    mutable std::int64_t cached_revision_ = -1;
    mutable std::shared_ptr<const std::string> cached_state_;
};

}  // namespace tarvo::server
