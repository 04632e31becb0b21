/*
 * Checks credential names and secrets against the vault's size limits by counting UTF-16 units,
 * before any vault implementation sees them.
 */
#include "host/vault.h"

#include "common/utf8.h"

namespace tarvo {

std::optional<std::size_t> utf16_units(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Step step = utf8_step(utf8, i);
        if (!step.valid) return std::nullopt;
        // Code points from U+10000 need a surrogate pair. A four-byte UTF-8 emoji counts 2, while
        // a two-byte "é" counts 1.
        units += step.code_point >= 0x10000 ? 2 : 1;
        i += step.length;
    }
    return units;
}

VaultStatus Vault::write(const CredentialName& name, std::string_view secret) {
    const auto units = utf16_units(secret);
    // Two bytes per unit, so at most 1280 UTF-16 units pass.
    if (!units || *units * 2 > kMaxCredentialSecretBytes) return VaultStatus::Failed;
    return write_secret(name, secret);
}

std::optional<CredentialName> open_credential(std::string service, std::string account) {
    const auto service_units = utf16_units(service);
    const auto account_units = utf16_units(account);
    if (!service_units || !account_units || service.empty() || account.empty()) return std::nullopt;
    if (*account_units + 1 + *service_units > kMaxCredentialTarget || *account_units > kMaxCredentialUser)
        return std::nullopt;
    return CredentialName{std::move(service), std::move(account)};
}

}  // namespace tarvo
