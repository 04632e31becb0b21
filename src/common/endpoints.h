#pragma once
// The API contract: every endpoint (method, path) and the largest request
// body it takes. The desktop proxy forwards these alone, the server routes
// these alone, and tests/api-double/endpoints.json is its copy for the test
// double (a host unit test keeps the two equal).
#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>

namespace tarvo {

inline constexpr std::size_t kMaxStateBody = 20 * 1024 * 1024;  // the whole shared state
inline constexpr std::size_t kMaxPeopleBody = 2 * 1024 * 1024;  // gender list of a large register
inline constexpr std::size_t kMaxSmallBody = 64 * 1024;

// Who may call an endpoint: anyone, or a signed-in user only (401 without
// a session).
enum class Caller { Anyone, SignedIn };

struct Endpoint {
    std::string_view method;
    std::string_view path;
    std::size_t body_limit;  // bytes
    Caller caller;
};

// One line per endpoint: method, path, largest body, caller, and the
// server's handler for it (a member of tarvo::server::Api). The server routes
// from this list, so an endpoint without a handler does not build.
#define TARVO_ENDPOINTS(X)                                                   \
    X("GET", "/api/health", kMaxSmallBody, Anyone, health)                   \
    X("GET", "/api/auth/status", kMaxSmallBody, Anyone, auth_status)         \
    X("GET", "/api/auth/session", kMaxSmallBody, Anyone, auth_session)       \
    X("GET", "/api/state", kMaxSmallBody, SignedIn, get_state)               \
    X("GET", "/api/state/revision", kMaxSmallBody, SignedIn, state_revision) \
    X("GET", "/api/users", kMaxSmallBody, SignedIn, get_users)               \
    X("PUT", "/api/state", kMaxStateBody, SignedIn, put_state)               \
    X("PUT", "/api/users", kMaxSmallBody, SignedIn, put_users)               \
    X("POST", "/api/users", kMaxSmallBody, SignedIn, post_users)             \
    X("POST", "/api/auth/login", kMaxSmallBody, Anyone, login)               \
    X("POST", "/api/auth/setup", kMaxSmallBody, Anyone, setup)               \
    X("POST", "/api/auth/logout", kMaxSmallBody, Anyone, logout)             \
    X("POST", "/api/improve-text", kMaxSmallBody, SignedIn, improve_text)    \
    X("POST", "/api/infer-genders", kMaxPeopleBody, SignedIn, infer_genders) \
    X("POST", "/api/warning-reason", kMaxSmallBody, SignedIn, warning_reason)

#define TARVO_ENDPOINT_ROW(method, path, limit, caller, handler) Endpoint{method, path, limit, Caller::caller},
inline constexpr auto kEndpoints = std::to_array<Endpoint>({TARVO_ENDPOINTS(TARVO_ENDPOINT_ROW)});
#undef TARVO_ENDPOINT_ROW

// The proxy's one bound on what it forwards: the largest body of the table,
// in bytes of UTF-8 text.
inline constexpr std::size_t kMaxApiBody = std::max_element(kEndpoints.begin(), kEndpoints.end(), [](auto& a, auto& b) {
                                               return a.body_limit < b.body_limit;
                                           })->body_limit;

// Exact, case-sensitive match on both; no query, fragment or trailing "/".
inline const Endpoint* find_endpoint(std::string_view method, std::string_view path) {
    for (const Endpoint& e : kEndpoints)
        if (e.method == method && e.path == path) return &e;
    return nullptr;
}

inline bool endpoint_allowed(std::string_view method, std::string_view path) {
    return find_endpoint(method, path) != nullptr;
}

// Some method of the table serves `path` (a wrong method is 405, not 404).
inline bool endpoint_path_known(std::string_view path) {
    return std::any_of(kEndpoints.begin(), kEndpoints.end(), [&](const Endpoint& e) { return e.path == path; });
}

}  // namespace tarvo
