#include "host/vault.h"

namespace tarvo {

std::optional<std::size_t> utf16_units(std::string_view utf8) {
    std::size_t units = 0;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        std::size_t length = 0;
        char32_t point = 0;
        if (lead < 0x80) length = 1, point = lead;
        else if (lead >= 0xC2 && lead <= 0xDF) length = 2, point = lead & 0x1F;
        else if (lead >= 0xE0 && lead <= 0xEF) length = 3, point = lead & 0x0F;
        else if (lead >= 0xF0 && lead <= 0xF4) length = 4, point = lead & 0x07;
        else return std::nullopt;
        if (i + length > utf8.size()) return std::nullopt;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(utf8[i + k]);
            if ((next & 0xC0) != 0x80) return std::nullopt;
            point = (point << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and points beyond U+10FFFF are not UTF-8.
        if ((length == 3 && point < 0x800) || (length == 4 && point < 0x10000) || point > 0x10FFFF ||
            (point >= 0xD800 && point <= 0xDFFF))
            return std::nullopt;
        units += point >= 0x10000 ? 2 : 1;
        i += length;
    }
    return units;
}

VaultStatus Vault::write(const CredentialName& name, std::string_view secret) {
    const auto units = utf16_units(secret);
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
