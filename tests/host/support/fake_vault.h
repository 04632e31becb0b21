/*
 * Keeps secrets in a map keyed by (service, account) under one mutex, in place of a real vault.
 * read, remove and write_secret answer Missing or Ok from the map, unless their forced status is
 * set. put, secret and size reach the map directly, ignoring every forced status, so tests can
 * seed and inspect it.
 */
#pragma once
// An in-memory vault for tests; each operation can be made to fail.
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "host/vault.h"

namespace tarvo::testing {

class FakeVault final : public Vault {
public:
    // When set, the operation answers this status and changes nothing.
    std::optional<VaultStatus> read_status, write_status, remove_status;

    VaultRead read(const CredentialName& name) override {
        std::lock_guard lock(mutex_);
        // A forced status comes with an empty secret and skips the lookup.
        if (read_status) return {*read_status, {}};
        const auto it = secrets_.find(key(name));
        if (it == secrets_.end()) return {VaultStatus::Missing, {}};
        return {VaultStatus::Ok, it->second};
    }
    VaultStatus remove(const CredentialName& name) override {
        std::lock_guard lock(mutex_);
        if (remove_status) return *remove_status;
        // erase returns how many entries it removed, so 0 becomes Missing.
        return secrets_.erase(key(name)) ? VaultStatus::Ok : VaultStatus::Missing;
    }
    // Puts a secret in place as another program might have.
    void put(const CredentialName& name, std::string secret) {
        std::lock_guard lock(mutex_);
        secrets_[key(name)] = std::move(secret);
    }
    std::optional<std::string> secret(const CredentialName& name) {
        std::lock_guard lock(mutex_);
        const auto it = secrets_.find(key(name));
        if (it == secrets_.end()) return std::nullopt;
        return it->second;
    }
    std::size_t size() {
        std::lock_guard lock(mutex_);
        return secrets_.size();
    }

private:
    // Also overwrites: a second write under the same name replaces the secret.
    VaultStatus write_secret(const CredentialName& name, std::string_view secret) override {
        std::lock_guard lock(mutex_);
        if (write_status) return *write_status;
        secrets_[key(name)] = std::string(secret);
        return VaultStatus::Ok;
    }
    static std::pair<std::string, std::string> key(const CredentialName& name) { return {name.service, name.account}; }

    std::mutex mutex_;
    std::map<std::pair<std::string, std::string>, std::string> secrets_;
};

}  // namespace tarvo::testing
