/*
 * Wraps libsodium for password hashing and session tokens; init_secrets must succeed before the
 * other calls, as libsodium requires sodium_init first. Passwords become Argon2id strings at the
 * cost from password_cost and are checked against that string. Tokens are random base64url text,
 * and token_digest gives the hex SHA-256 that is kept in their place.
 */
#include "server/secrets.h"

#include <sodium.h>

#include <algorithm>
#include <mutex>

namespace tarvo::server {

PasswordCost password_cost() {
    return {crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE};
}

// Clamps to one through three: 0 cores gives 1, 2 gives 2, 16 gives 3.
unsigned password_checks_at_once(unsigned cores) { return std::clamp(cores, 1u, 3u); }

bool init_secrets() { return sodium_init() >= 0; }

std::optional<std::string> hash_password(std::string_view password) {
    char out[crypto_pwhash_STRBYTES];
    const PasswordCost cost = password_cost();
    if (crypto_pwhash_str_alg(out, password.data(), password.size(), cost.opslimit, cost.memlimit,
                              crypto_pwhash_ALG_ARGON2ID13) != 0)
        return std::nullopt;
    return std::string(out);
}

bool verify_password(const std::string& stored_hash, std::string_view password) {
    return crypto_pwhash_str_verify(stored_hash.c_str(), password.data(), password.size()) == 0;
}

void verify_dummy_password(std::string_view password) {
    static std::once_flag once;
    static std::string dummy;
    // The dummy hash is made once, on first use, by call_once; if hashing fails it stays empty and
    // the check spends no work.
    std::call_once(once, [] { dummy = hash_password("tarvo-sem-usuario").value_or(""); });
    if (!dummy.empty()) (void)verify_password(dummy, password);
}

std::string new_session_token() {
    unsigned char bytes[32];
    randombytes_buf(bytes, sizeof bytes);
    // For 32 bytes without padding this is 43 characters plus the terminating zero.
    char text[sodium_base64_ENCODED_LEN(32, sodium_base64_VARIANT_URLSAFE_NO_PADDING)];
    sodium_bin2base64(text, sizeof text, bytes, sizeof bytes, sodium_base64_VARIANT_URLSAFE_NO_PADDING);
    sodium_memzero(bytes, sizeof bytes);
    return text;
}

std::string token_digest(std::string_view token) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(token.data()), token.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    return hex;
}

}  // namespace tarvo::server
