#pragma once
// Sign-in throttling. Failures count per (address, user name) first, so one
// address guessing slows down only itself; a ceiling per address across
// names stops one address trying many names; a much higher per-name ceiling
// stops guessing spread over many addresses. Past that ceiling only the
// addresses that have failed for the name wait: the right password from
// anywhere else still signs in, so others cannot lock the account's owner
// out. An attempt is reserved before its password is checked, so parallel
// guesses cannot outrun the count; a success takes its reservation back and
// never renews or extends a wait.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "server/db.h"

namespace tarvo::server {

struct ThrottleLimits {
    std::int64_t pair_free = 5;        // failures of one name from one address before waiting
    std::int64_t address_free = 30;    // failures of all names from one address within the quiet hour
    std::int64_t name_ceiling = 100;   // failures of one name from all addresses within the quiet hour
};

inline constexpr std::int64_t kQuietSeconds = 3600;  // a quiet hour forgives earlier failures

struct LoginSubjects {
    std::string pair;     // "p:" address "|" name key
    std::string address;  // "a:" address
    std::string name;     // "u:" name key
};

// One counted attempt: what the address and name rows held before it, so
// that a success can put them back.
struct Reservation {
    std::int64_t wait = 0;  // > 0: the seconds still to wait, nothing counted
    std::int64_t at = 0;
    struct Before {
        std::int64_t last_failure = 0, blocked_until = 0;  // before
        std::int64_t blocked_by_attempt = 0;              // what the attempt wrote
    } address, name;
};
LoginSubjects login_subjects(std::string_view address, std::string_view username);

// Seconds to wait after `failures` counted attempts of which `free` pass
// without waiting: 0 below `free`, then 15 s doubling up to 15 minutes.
std::int64_t wait_after(std::int64_t failures, std::int64_t free);

// Inside a write transaction: counts one attempt for every subject, or
// answers the seconds still to wait (nothing counted).
Reservation reserve_attempt(Connection& c, Dialect dialect, const LoginSubjects& subjects, std::int64_t now,
                            const ThrottleLimits& limits);
// After the right password: the pair starts afresh, and the address and
// the name are as before the attempt unless another attempt changed them
// since (then only its count is taken back).
void release_attempt(Connection& c, const LoginSubjects& subjects, const Reservation& reservation);

// The client's address: `remote`, or, when `remote` is one of the trusted
// proxies, the last X-Forwarded-For entry that is not one of them.
std::string client_address(std::string_view remote, std::string_view forwarded_for,
                           const std::vector<std::string>& trusted_proxies);

}  // namespace tarvo::server
