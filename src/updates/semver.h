#pragma once
// Semantic versions ("1.2.3", "1.2.3-rc.1+build") and their precedence.
#include <compare>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

struct SemVer {
    unsigned long long major = 0, minor = 0, patch = 0;
    std::vector<std::string> prerelease;  // identifiers; empty for a release
};

// Nothing for text that is not a semantic version (build metadata is
// accepted and ignored, as it has no precedence).
std::optional<SemVer> parse_semver(std::string_view text);

// Precedence: numbers first, then a prerelease ranks below its release,
// numeric identifiers below alphanumeric ones.
std::strong_ordering compare_semver(const SemVer& a, const SemVer& b);

}  // namespace tarvo
