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

struct Endpoint {
    std::string_view method;
    std::string_view path;
    std::size_t body_limit;  // bytes
};

inline constexpr std::array<Endpoint, 14> kEndpoints = {{
    {"GET", "/api/health", kMaxSmallBody},
    {"GET", "/api/auth/status", kMaxSmallBody},
    {"GET", "/api/auth/session", kMaxSmallBody},
    {"GET", "/api/state", kMaxSmallBody},
    {"GET", "/api/users", kMaxSmallBody},
    {"PUT", "/api/state", kMaxStateBody},
    {"PUT", "/api/users", kMaxSmallBody},
    {"POST", "/api/users", kMaxSmallBody},
    {"POST", "/api/auth/login", kMaxSmallBody},
    {"POST", "/api/auth/setup", kMaxSmallBody},
    {"POST", "/api/auth/logout", kMaxSmallBody},
    {"POST", "/api/improve-text", kMaxSmallBody},
    {"POST", "/api/infer-genders", kMaxPeopleBody},
    {"POST", "/api/warning-reason", kMaxSmallBody},
}};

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
