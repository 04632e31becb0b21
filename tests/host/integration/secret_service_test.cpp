// The vault against a real Secret Service (gnome-keyring in a private D-Bus
// session, see with-keyring.sh), and against none at all.
#include <gtest/gtest.h>

#include "credentials/saved_login.h"
#include "host/api_client.h"
#include "host/vault.h"

namespace tarvo {
namespace {

const CredentialName kEntry{"br.example.test:https://api.example.test/", "saved-login"};

TEST(SecretService, KeepsReplacesAndDeletesTheSecret) {
    auto vault = make_secret_service_vault("br.example.test.SavedLogin");
    EXPECT_EQ(vault->remove(kEntry), VaultStatus::Missing);
    EXPECT_EQ(vault->read(kEntry).status, VaultStatus::Missing);

    const std::string first = login_request_text("josé", "s3nh@\"ã");
    ASSERT_EQ(vault->write(kEntry, first), VaultStatus::Ok);
    VaultRead read = vault->read(kEntry);
    ASSERT_EQ(read.status, VaultStatus::Ok);
    EXPECT_EQ(read.secret, first);
    const auto saved = parse_saved(read.secret);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->password, "s3nh@\"ã");

    // Another account of the same service is another credential.
    const CredentialName other{kEntry.service, "other"};
    EXPECT_EQ(vault->read(other).status, VaultStatus::Missing);

    const std::string second = login_request_text("josé", "nova");
    ASSERT_EQ(vault->write(kEntry, second), VaultStatus::Ok);
    EXPECT_EQ(vault->read(kEntry).secret, second);
    EXPECT_EQ(vault->write(kEntry, std::string(1281, 'x')), VaultStatus::Failed);
    EXPECT_EQ(vault->read(kEntry).secret, second) << "a refused write keeps the secret";

    EXPECT_EQ(vault->remove(kEntry), VaultStatus::Ok);
    EXPECT_EQ(vault->read(kEntry).status, VaultStatus::Missing);
}

// Run with a session bus address that leads nowhere.
TEST(NoSecretService, IsUnreachableAndHoldsNoSavedLogin) {
    auto vault = make_secret_service_vault("br.example.test.SavedLogin");
    EXPECT_EQ(vault->read(kEntry).status, VaultStatus::Unreachable);
    EXPECT_EQ(vault->write(kEntry, "{}"), VaultStatus::Unreachable);
    EXPECT_EQ(vault->remove(kEntry), VaultStatus::Unreachable);

    HttpClientSettings settings;
    const ApiClient api{*check_api_origin("https://api.example.test").value, *build_http_client(settings).value};
    auto saved = read_saved_login(vault.get(), "br.example.test", api);
    ASSERT_TRUE(saved.ok()) << saved.error;
    EXPECT_FALSE(*saved.value);
    EXPECT_TRUE(forget_saved_login(vault.get(), "br.example.test", api).ok());
}

}  // namespace
}  // namespace tarvo
