#pragma once
// What api_request forwards: a fixed list of method and path pairs and a
// bound on the request body.
#include <cstddef>
#include <string_view>

namespace tarvo {

inline constexpr std::size_t kMaxApiBody = 20 * 1024 * 1024;  // bytes of UTF-8 text

// Exact, case-sensitive match on both; no query, fragment or trailing "/".
bool endpoint_allowed(std::string_view method, std::string_view path);

}  // namespace tarvo
