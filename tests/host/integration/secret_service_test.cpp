// The vault against a real Secret Service (gnome-keyring in a private D-Bus
// session, see with-keyring.sh), and against none at all.
#include <gtest/gtest.h>
#include <libsecret/secret.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "saved_login/saved_login.h"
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

// Locks the default collection, as a keyring is after the session locked it.
void lock_default_collection() {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    ASSERT_TRUE(service) << (error ? error->message : "");
    SecretCollection* collection =
        secret_collection_for_alias_sync(service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, &error);
    ASSERT_TRUE(collection) << (error ? error->message : "");
    GList* objects = g_list_append(nullptr, collection);
    const gint locked = secret_service_lock_sync(service, objects, nullptr, nullptr, &error);
    g_list_free(objects);
    g_object_unref(collection);
    g_object_unref(service);
    ASSERT_GT(locked, 0) << (error ? error->message : "");
}

// How many items of the entry the keyring holds, locked or not, without
// asking to unlock them.
std::size_t stored_items(const CredentialName& name) {
    GError* error = nullptr;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
    if (!service) return 0;
    GHashTable* attributes = g_hash_table_new(g_str_hash, g_str_equal);
    g_hash_table_insert(attributes, const_cast<char*>("service"), const_cast<char*>(name.service.c_str()));
    g_hash_table_insert(attributes, const_cast<char*>("account"), const_cast<char*>(name.account.c_str()));
    GList* items = secret_service_search_sync(service, nullptr, attributes, SECRET_SEARCH_ALL, nullptr, &error);
    const std::size_t count = g_list_length(items);
    g_list_free_full(items, g_object_unref);
    g_hash_table_unref(attributes);
    g_object_unref(service);
    if (error) g_error_free(error);
    return count;
}

// Last in this suite: the keyring stays locked. No prompter can be shown
// here (with-keyring.sh clears the display), so the unlock prompt fails as
// a dismissed one does: the login can be neither read nor forgotten, and
// each says so instead of passing for "nothing saved".
TEST(SecretService, ZLockedLoginIsNeitherReadNorForgotten) {
    auto vault = make_secret_service_vault("br.example.test.SavedLogin");
    ASSERT_EQ(vault->write(kEntry, login_request_text("ana", "segredo")), VaultStatus::Ok);
    lock_default_collection();
    EXPECT_EQ(vault->read(kEntry).status, VaultStatus::Failed);
    EXPECT_EQ(vault->remove(kEntry), VaultStatus::Failed);

    HttpClientSettings settings;
    const ApiClient api{*check_api_origin("https://api.example.test").value, *build_http_client(settings).value};
    ASSERT_EQ(saved_login_entry("br.example.test", api).value->service, kEntry.service);
    EXPECT_EQ(read_saved_login(vault.get(), "br.example.test", api).error, kSavedReadFailed);
    EXPECT_EQ(forget_saved_login(vault.get(), "br.example.test", api).error, kRemoveFailed);
    EXPECT_EQ(stored_items(kEntry), 1u) << "the locked login is still there";

    // The keyring as an office computer starts it: loaded from its file and
    // never unlocked. Its search finds nothing, which is still no absence.
    ASSERT_EQ(std::system("gnome-keyring-daemon --replace --daemonize --components=secrets </dev/null >/dev/null 2>&1"), 0);
    secret_service_disconnect();
    bool locked = false;
    for (int i = 0; i < 100 && !locked; ++i) {
        GError* error = nullptr;
        SecretService* service = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &error);
        if (error) g_error_free(error);
        if (service) {
            SecretCollection* collection = secret_collection_for_alias_sync(
                service, SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, nullptr);
            locked = collection && secret_collection_get_locked(collection);
            if (collection) g_object_unref(collection);
            g_object_unref(service);
        }
        if (!locked) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_TRUE(locked) << "the restarted keyring holds the login collection, locked";
    EXPECT_EQ(vault->read(kEntry).status, VaultStatus::Failed);
    EXPECT_EQ(vault->remove(kEntry), VaultStatus::Failed);
    EXPECT_EQ(read_saved_login(vault.get(), "br.example.test", api).error, kSavedReadFailed);
    EXPECT_EQ(forget_saved_login(vault.get(), "br.example.test", api).error, kRemoveFailed);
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
