#pragma once
// Common Brazilian first names by gender, folded (lower case, no accents).
#include <span>
#include <string_view>

namespace tarvo::server {

std::span<const std::string_view> male_first_names();
std::span<const std::string_view> female_first_names();

}  // namespace tarvo::server
