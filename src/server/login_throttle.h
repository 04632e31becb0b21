#pragma once
// Sign-in throttling. Failures count per (address, user name) first, so one
// address guessing slows down only itself; a much higher per-name ceiling
// stops guessing spread over many addresses. An attempt is reserved before
// its password is checked, so parallel guesses cannot outrun the count.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/db.h"

namespace tarvo::server {

struct ThrottleLimits {
    std::int64_t pair_free = 5;       // failures of one name from one address before waiting
    std::int64_t name_ceiling = 100;  // failures of one name from all addresses within the quiet hour
};

inline constexpr std::int64_t kQuietSeconds = 3600;  // a quiet hour forgives earlier failures

struct LoginSubjects {
    std::string pair;  // "p:" address "|" name key
    std::string name;  // "u:" name key
};
LoginSubjects login_subjects(std::string_view address, std::string_view username);

// Seconds to wait after `failures` counted attempts of which `free` pass
// without waiting: 0 below `free`, then 15 s doubling up to 15 minutes.
std::int64_t wait_after(std::int64_t failures, std::int64_t free);

// Inside a write transaction: counts one attempt for both subjects and
// answers 0, or answers the seconds still to wait (nothing counted).
std::int64_t reserve_attempt(Connection& c, Dialect dialect, const LoginSubjects& subjects, std::int64_t now,
                             const ThrottleLimits& limits);
// After the right password: the address starts afresh and the attempt no
// longer counts against the name.
void release_attempt(Connection& c, const LoginSubjects& subjects, const ThrottleLimits& limits);

// The client's address: `remote`, or, when `remote` is one of the trusted
// proxies, the last X-Forwarded-For entry that is not one of them.
std::string client_address(std::string_view remote, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies);

}  // namespace tarvo::server
