#pragma once
// Password hashing (Argon2id through libsodium) and session tokens. A token
// leaves the server only in its cookie; the database keeps its SHA-256.
#include <optional>
#include <string>
#include <string_view>

namespace tarvo::server {

// Argon2id cost: libsodium's "interactive" level (2 passes, 64 MiB).
struct PasswordCost {
    unsigned long long opslimit;
    std::size_t memlimit;
};
PasswordCost password_cost();

// How many password checks may run at once: three (192 MiB) at most, so
// that a flood of sign-ins stays well inside a 256 MiB memory budget and
// leaves cores to every other route; one per core on smaller machines.
unsigned password_checks_at_once(unsigned cores);

bool init_secrets();  // sodium_init; false when no secure random source exists

std::optional<std::string> hash_password(std::string_view password);
bool verify_password(const std::string& stored_hash, std::string_view password);
// Spends the same work as a real check, for user names that do not exist.
void verify_dummy_password(std::string_view password);

std::string new_session_token();  // 256 random bits, base64url without padding
std::string token_digest(std::string_view token);  // lower-case hex SHA-256

}  // namespace tarvo::server
