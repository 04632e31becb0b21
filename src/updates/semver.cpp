/*
 * Parses semantic-version text into a SemVer and orders two of them by precedence. parse_semver
 * removes build metadata after the first '+' and a prerelease after the first '-', then requires
 * exactly three numeric core parts. The anonymous helpers check digits, leading zeros and
 * identifier characters. compare_semver depends on the parser refusing leading zeros in numeric
 * prerelease identifiers, because it compares those by length and then by text.
 */
#include "updates/semver.h"

#include <charconv>

namespace tarvo {

namespace {

// An empty string returns false, so an empty part never counts as a number.
bool all_digits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

std::optional<unsigned long long> number(std::string_view text) {
    // "0" is accepted and "01" is refused. from_chars fails on values past unsigned long long,
    // such as a 20-digit "99999999999999999999", and that gives nullopt.
    if (!all_digits(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

bool build_identifier_ok(std::string_view id) {
    if (id.empty()) return false;
    for (char c : id)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-')) return false;
    return true;
}

// Prerelease identifiers also refuse numbers with leading zeros.
bool identifier_ok(std::string_view id) {
    return build_identifier_ok(id) && !(all_digits(id) && id.size() > 1 && id[0] == '0');
}

// Empty parts are kept: "1..2" gives "1", "", "2", and "" gives one empty part. The callers'
// identifier checks then refuse empty identifiers and trailing dots.
std::vector<std::string_view> split(std::string_view text, char by) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto cut = text.find(by);
        parts.push_back(text.substr(0, cut));
        if (cut == std::string_view::npos) return parts;
        text = text.substr(cut + 1);
    }
}

}  // namespace

std::optional<SemVer> parse_semver(std::string_view text) {
    // '+' is handled first, so a hyphen inside build metadata ("1.0.0+x-y") is not read as a
    // prerelease. Build identifiers are validated and then discarded.
    const auto plus = text.find('+');
    if (plus != std::string_view::npos) {
        for (std::string_view id : split(text.substr(plus + 1), '.'))
            if (!build_identifier_ok(id)) return std::nullopt;
        text = text.substr(0, plus);
    }
    SemVer version;
    // Only the first '-' starts the prerelease, so later hyphens stay inside identifiers:
    // "1.0.0-rc-1" yields the single identifier "rc-1".
    const auto dash = text.find('-');
    if (dash != std::string_view::npos) {
        for (std::string_view id : split(text.substr(dash + 1), '.')) {
            if (!identifier_ok(id)) return std::nullopt;
            version.prerelease.emplace_back(id);
        }
        text = text.substr(0, dash);
    }
    const std::vector<std::string_view> core = split(text, '.');
    if (core.size() != 3) return std::nullopt;
    const auto major = number(core[0]), minor = number(core[1]), patch = number(core[2]);
    if (!major || !minor || !patch) return std::nullopt;
    version.major = *major;
    version.minor = *minor;
    version.patch = *patch;
    return version;
}

std::strong_ordering compare_semver(const SemVer& a, const SemVer& b) {
    if (auto c = a.major <=> b.major; c != 0) return c;
    if (auto c = a.minor <=> b.minor; c != 0) return c;
    if (auto c = a.patch <=> b.patch; c != 0) return c;
    // A release outranks its own prereleases: 1.0.0 > 1.0.0-rc.1.
    if (a.prerelease.empty() != b.prerelease.empty())
        return a.prerelease.empty() ? std::strong_ordering::greater : std::strong_ordering::less;
    for (std::size_t i = 0; i < a.prerelease.size() && i < b.prerelease.size(); ++i) {
        const std::string& x = a.prerelease[i];
        const std::string& y = b.prerelease[i];
        const bool xn = all_digits(x), yn = all_digits(y);
        // When both identifiers are numeric, "9" against "10" compares lengths 1 and 2, so 9 < 10
        // without any conversion and without overflow on long numbers.
        if (xn && yn) {
            if (auto c = x.size() <=> y.size(); c != 0) return c;  // no leading zeros: longer is larger
            if (auto c = x <=> y; c != 0) return c;
        } else if (xn != yn) {
            // A numeric identifier ranks below an alphanumeric one: "1" < "alpha".
            return xn ? std::strong_ordering::less : std::strong_ordering::greater;
        } else if (auto c = x <=> y; c != 0) {
            return c;
        }
    }
    // When every shared identifier is equal, the longer list wins: 1.0.0-alpha < 1.0.0-alpha.1.
    return a.prerelease.size() <=> b.prerelease.size();
}

}  // namespace tarvo
