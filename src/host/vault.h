#pragma once
// The credential vault: one secret per (service, account), read, written and
// deleted. The saved login is its only user. The limits keep a saved login
// small enough for any system's credential store.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

// Longest target name ("<account>.<service>") and user name, in UTF-16 units.
inline constexpr std::size_t kMaxCredentialTarget = 32767;
inline constexpr std::size_t kMaxCredentialUser = 513;
// Largest secret, counted in bytes of its UTF-16 form.
inline constexpr std::size_t kMaxCredentialSecretBytes = 2560;

struct CredentialName {
    std::string service;
    std::string account;
};

enum class VaultStatus {
    Ok,
    Missing,      // no such credential
    Unreachable,  // no vault answers at all (no Secret Service on the bus)
    Failed,       // the vault answered and refused, or the secret is unusable
};

struct VaultRead {
    VaultStatus status = VaultStatus::Failed;
    std::string secret;  // UTF-8, when status is Ok
};

class Vault {
public:
    virtual ~Vault() = default;

    virtual VaultRead read(const CredentialName& name) = 0;
    // Ok, Missing (counts as removed by callers), Unreachable or Failed.
    virtual VaultStatus remove(const CredentialName& name) = 0;

    // Refuses (Failed) a secret beyond the size limit or not valid UTF-8
    // before the vault sees it; otherwise replaces the stored secret.
    VaultStatus write(const CredentialName& name, std::string_view secret);

private:
    virtual VaultStatus write_secret(const CredentialName& name, std::string_view secret) = 0;
};

// Size of the UTF-8 text in UTF-16 units; none when it is not valid UTF-8.
std::optional<std::size_t> utf16_units(std::string_view utf8);

// The credential for (service, account), or none when the names are beyond
// the vault's limits. Touches no stored credential.
std::optional<CredentialName> open_credential(std::string service, std::string account);

// The session's Secret Service (libsecret), reached on every call: a vault
// that is not running at start is used once it is.
std::shared_ptr<Vault> make_secret_service_vault(std::string schema_name);

}  // namespace tarvo
