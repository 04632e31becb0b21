/*
 * Answers whether a request's method and path form one of a fixed list of pairs, matching both
 * parts exactly and case-sensitively.
 */
#include "common/endpoints.h"

#include <algorithm>
#include <array>
#include <utility>

namespace tarvo {
namespace {

// Holds one pair per method, so /api/state appears for both GET and PUT, and a path asked for with
// an unlisted method finds no pair.
constexpr std::array<std::pair<std::string_view, std::string_view>, 14> kAllowed = {{
    {"GET", "/api/health"},
    {"GET", "/api/auth/status"},
    {"GET", "/api/auth/session"},
    {"GET", "/api/state"},
    {"GET", "/api/users"},
    {"PUT", "/api/state"},
    {"PUT", "/api/users"},
    {"POST", "/api/users"},
    {"POST", "/api/auth/login"},
    {"POST", "/api/auth/setup"},
    {"POST", "/api/auth/logout"},
    {"POST", "/api/improve-text"},
    {"POST", "/api/infer-genders"},
    {"POST", "/api/warning-reason"},
}};

}  // namespace

bool endpoint_allowed(std::string_view method, std::string_view path) {
    // Stops at the first pair equal in both parts.
    return std::any_of(kAllowed.begin(), kAllowed.end(),
                       [&](const auto& pair) { return pair.first == method && pair.second == path; });
}

}  // namespace tarvo
