// desktop_login against the API double with the vault faked: what reaches
// the server, and what the vault holds afterwards.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>
#include <nlohmann/json.hpp>

#include "api_double.h"
#include "build_settings.h"
#include "saved_login/saved_login.h"
#include "fake_vault.h"
#include "host/api_client.h"
#include "test_double.h"
#include "host/arguments.h"
#include "host/managed_state.h"

namespace tarvo {
namespace {

using json = nlohmann::json;
using testing::ApiDouble;
using testing::FakeVault;

// Each test gets a fresh client and an empty fake vault, both managed in state_ with the vault as
// a Vault. entry_ is the credential name the host uses for this client, under which tests plant
// saved logins.
class DesktopLoginTest : public testing::DoubleTest {
protected:
    void SetUp() override {
        DoubleTest::SetUp();
        if (IsSkipped()) return;
        api_ = testing::fresh_client(*server_);
        state_.manage(api_);
        state_.manage<Vault>(vault_);
        entry_ = *saved_login_entry(settings::kIdentifier, *api_).value;
    }

    // Runs desktop_login_command directly with no task runtime and waits up to 20 s for its
    // answer.
    CommandAnswer login(const json& args) {
        std::promise<CommandAnswer> answer;
        auto future = answer.get_future();
        CommandCall call{"desktop_login", args.dump(), "main",
                         Responder([&](CommandAnswer a) { answer.set_value(std::move(a)); }), &state_, nullptr};
        desktop_login_command(call);
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    }

    // The login bodies the server received, in order.
    static std::vector<std::string> sent_logins() {
        std::vector<std::string> bodies;
        for (const auto& entry : server_->log())
            if (entry["path"] == "/api/auth/login") bodies.push_back(entry["body"]);
        return bodies;
    }

    ManagedState state_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<FakeVault> vault_ = std::make_shared<FakeVault>();
    CredentialName entry_;
};

// An empty or null password with no saved login for that exact name gives kTypePassword and sends
// nothing. "Admin" does not match a login saved for "admin". A missing password is allowed, but a
// missing remember is an argument error.
TEST_F(DesktopLoginTest, EmptyPasswordWithoutTheSavedNameAsksForThePasswordWithoutARequest) {
    EXPECT_EQ(login({{"username", "admin"}, {"password", ""}, {"remember", true}}).payload, kTypePassword);
    vault_->put(entry_, login_request_text("admin", "admin123"));
    for (const json& args : {json{{"username", "Admin"}, {"password", nullptr}, {"remember", true}},
                             json{{"username", "outro"}, {"remember", false}}}) {
        const CommandAnswer answer = login(args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.payload, kTypePassword) << args;
    }
    EXPECT_TRUE(sent_logins().empty());
    EXPECT_EQ(login({{"username", "admin"}, {"password", ""}}).payload,
              argument_message("desktop_login", "remember", "ausente"));
}

// A saved login with an extra field still signs in, and the vault is rewritten without the extra
// field. A 401 is an answer, and it leaves the stale login in place even with remember false. A
// saved login without a password gives kSavedInvalid.
TEST_F(DesktopLoginTest, TheSavedPasswordSignsInAndARefusedOneLeavesTheVault) {
    vault_->put(entry_, R"({"username":"admin","password":"admin123","note":"x"})");
    const CommandAnswer ok = login({{"username", "admin"}, {"password", ""}, {"remember", true}});
    ASSERT_TRUE(ok.ok) << ok.payload;
    EXPECT_EQ(json::parse(ok.payload)["status"], 200);
    EXPECT_EQ(sent_logins().back(), R"({"username":"admin","password":"admin123"})");
    EXPECT_EQ(vault_->secret(entry_), R"({"username":"admin","password":"admin123"})") << "rewritten as the host writes it";

    const std::string stale = R"({"username":"admin","password":"antiga"})";
    vault_->put(entry_, stale);
    const CommandAnswer refused = login({{"username", "admin"}, {"password", nullptr}, {"remember", false}});
    ASSERT_TRUE(refused.ok) << "a refusal is an answer";
    EXPECT_EQ(json::parse(refused.payload)["status"], 401);
    EXPECT_EQ(vault_->secret(entry_), stale);

    vault_->put(entry_, R"({"username":"admin"})");
    EXPECT_EQ(login({{"username", "admin"}, {"password", ""}, {"remember", true}}).payload, kSavedInvalid);
}

// The vault changes only after a successful sign-in. A wrong password with remember true saves
// nothing. A success with remember true saves, and one with remember false removes. If that
// removal fails, the answer is kRemoveFailed.
TEST_F(DesktopLoginTest, RememberSavesOrForgetsAfterASuccessOnly) {
    EXPECT_TRUE(login({{"username", "admin"}, {"password", "admin123"}, {"remember", false}}).ok)
        << "nothing saved is nothing to forget";
    EXPECT_TRUE(login({{"username", "admin"}, {"password", "errada"}, {"remember", true}}).ok);
    EXPECT_EQ(vault_->size(), 0u);
    EXPECT_TRUE(login({{"username", "admin"}, {"password", "admin123"}, {"remember", true}}).ok);
    EXPECT_EQ(vault_->secret(entry_), R"({"username":"admin","password":"admin123"})");
    EXPECT_TRUE(login({{"username", "admin"}, {"password", "admin123"}, {"remember", false}}).ok);
    EXPECT_EQ(vault_->size(), 0u);

    vault_->put(entry_, login_request_text("admin", "admin123"));
    vault_->remove_status = VaultStatus::Failed;
    EXPECT_EQ(login({{"username", "admin"}, {"password", "admin123"}, {"remember", false}}).payload, kRemoveFailed);
}

// The long-password user is created while signed in as admin. Remembering it must report
// kSaveFailed and store nothing, while signing in without remembering still works.
TEST_F(DesktopLoginTest, ALoginTooLargeForTheVaultOrAnUnreachableVaultIsReported) {
    // A user whose password makes the login text longer than 1,280 UTF-16 units.
    const std::string long_password(1300, 'p');
    ASSERT_EQ(api_->request("/api/auth/login", "POST", R"({"username":"admin","password":"admin123"})").value->status,
              200);
    const json user = {{"fullName", "Longa"}, {"username", "longa"}, {"password", long_password}, {"role", "operator"},
                       {"active", true}, {"modules", {"people"}}, {"storeAccess", {"*"}}};
    ASSERT_EQ(api_->request("/api/users", "POST", user.dump()).value->status, 201);
    EXPECT_EQ(login({{"username", "longa"}, {"password", long_password}, {"remember", true}}).payload, kSaveFailed);
    EXPECT_EQ(vault_->size(), 0u);
    EXPECT_TRUE(login({{"username", "longa"}, {"password", long_password}, {"remember", false}}).ok);

    // No Secret Service running: saving is reported, signing in without saving works.
    vault_->read_status = vault_->write_status = vault_->remove_status = VaultStatus::Unreachable;
    EXPECT_EQ(login({{"username", "admin"}, {"password", "admin123"}, {"remember", true}}).payload, kSaveFailed);
    EXPECT_TRUE(login({{"username", "admin"}, {"password", "admin123"}, {"remember", false}}).ok);
    EXPECT_EQ(login({{"username", "admin"}, {"password", ""}, {"remember", false}}).payload, kTypePassword);
}

// The real vault on a machine with a display but no session bus and no
// dbus-launch to start one (ctest host_login_without_bus sets that up): the
// vault counts as unreachable, so the sign-in screen opens without an error
// and a typed password signs in.
class NoSessionBusLogin : public testing::DoubleTest {
protected:
    // Uses the real Secret Service vault, under the identifier followed by ".SavedLogin".
    void SetUp() override {
        DoubleTest::SetUp();
        if (IsSkipped()) return;
        state_.manage(testing::fresh_client(*server_));
        state_.manage(make_secret_service_vault(std::string(settings::kIdentifier) + ".SavedLogin"));
    }

    // Runs any command directly with no task runtime and waits up to 20 s for its answer.
    CommandAnswer run(void (*command)(CommandCall&), const json& args) {
        std::promise<CommandAnswer> answer;
        auto future = answer.get_future();
        CommandCall call{"command", args.dump(), "main",
                         Responder([&](CommandAnswer a) { answer.set_value(std::move(a)); }), &state_, nullptr};
        command(call);
        EXPECT_EQ(future.wait_for(std::chrono::seconds(20)), std::future_status::ready);
        return future.get();
    }

    ManagedState state_;
};

TEST_F(NoSessionBusLogin, ATypedPasswordSignsIn) {
    // Skips nothing but fails at once if a session bus address is set. With no bus, the saved user
    // reads as "null", a typed password signs in, and forgetting succeeds.
    ASSERT_EQ(std::getenv("DBUS_SESSION_BUS_ADDRESS"), nullptr) << "run through ctest host_login_without_bus";
    EXPECT_EQ(run(&saved_login_user_command, json::object()).payload, "null");
    const CommandAnswer signed_in =
        run(&desktop_login_command, {{"username", "admin"}, {"password", "admin123"}, {"remember", false}});
    ASSERT_TRUE(signed_in.ok) << signed_in.payload;
    EXPECT_EQ(json::parse(signed_in.payload)["status"], 200);
    EXPECT_TRUE(run(&forget_login_command, json::object()).ok);
}

}  // namespace
}  // namespace tarvo
