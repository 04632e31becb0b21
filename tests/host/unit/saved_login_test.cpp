// The saved login's pieces without a server: the secret's format, the
// vault's limits and what each vault answer becomes.
#include "saved_login/saved_login.h"

#include <gtest/gtest.h>

#include <future>

#include "build_settings.h"
#include "fake_vault.h"
#include "host/api_client.h"
#include "host/managed_state.h"

namespace tarvo {
namespace {

using testing::FakeVault;

ApiClient offline_client() {
    HttpClientSettings settings;
    settings.deadline = std::chrono::milliseconds(2000);
    // The origin given here reappears, with a trailing slash, in the service name of the vault
    // entry checked below.
    return ApiClient{*check_api_origin("https://api.example.test").value, *build_http_client(settings).value};
}

TEST(SavedLogin, RequestTextIsCompactWithItsKeysInOrder) {
    EXPECT_EQ(login_request_text("ana", "s\"e\\n\x01ã"), "{\"username\":\"ana\",\"password\":\"s\\\"e\\\\n\\u0001ã\"}");
    // What the host writes it reads back.
    const auto saved = parse_saved(login_request_text("José", "p\"w"));
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->username, "José");
    EXPECT_EQ(saved->password, "p\"w");
}

TEST(SavedLogin, SecretsThatAreNoSavedLoginAreRefused) {
    struct Case {
        const char* secret;
        bool readable;
    };
    // A readable secret is exactly one JSON object with string username and password. Key order,
    // surrounding whitespace, an empty password and extra keys are accepted. A missing, null or
    // non-string field, a repeated key, trailing text, a non-object, an empty string or a leading
    // byte order mark are refused.
    const Case cases[] = {
        {R"({"username":"a","password":"b"})", true},
        {R"({"password":"b","username":"a","remember":true})", true},  // a third key is ignored
        {" {\"username\":\"a\",\"password\":\"\"}\n\t ", true},
        {R"({"username":"a"})", false},
        {R"({"username":"a","password":null})", false},
        {R"({"username":"a","password":5})", false},
        {R"({"username":"a","password":"b","password":"c"})", false},
        {R"({"username":"a","password":"b"} x)", false},
        {R"({"username":"a","password":"b"}{})", false},
        {R"(["a","b"])", false},
        {"senha", false},
        {"", false},
        {"\xEF\xBB\xBF{\"username\":\"a\",\"password\":\"b\"}", false},
    };
    for (const auto& c : cases) EXPECT_EQ(parse_saved(c.secret).has_value(), c.readable) << c.secret;
    // Text after a NUL is trailing text too, wherever the NUL stands.
    using namespace std::string_literals;
    // The NUL stands after a complete object, at the very end, and inside the password string;
    // each secret is refused.
    for (const std::string& secret : {R"({"username":"ana","password":"x"})"s + '\0' + R"({"username":"b"})",
                                      R"({"username":"ana","password":"x"})"s + '\0',
                                      R"({"username":"ana","password":"x)"s + '\0' + R"("})"})
        EXPECT_FALSE(parse_saved(secret)) << secret.size();
}

TEST(Vault, SecretLimitIsCountedInUtf16Bytes) {
    FakeVault vault;
    const CredentialName name{"s", "a"};
    // The limit is 2,560 bytes of UTF-16: 1,280 ASCII characters are 1,280 units of two bytes
    // each, and one more goes over.
    EXPECT_EQ(vault.write(name, std::string(1280, 'a')), VaultStatus::Ok);
    EXPECT_EQ(vault.write(name, std::string(1281, 'a')), VaultStatus::Failed);
    // "ã" is two UTF-8 bytes but one UTF-16 unit; "😀" is four bytes and two units.
    std::string accents;
    // 1,280 "ã" take 2,560 UTF-8 bytes but still only 1,280 units, so they fit exactly.
    for (int i = 0; i < 1280; ++i) accents += "ã";
    EXPECT_EQ(vault.write(name, accents), VaultStatus::Ok);
    std::string emoji;
    // 640 emoji are 1,280 surrogate units, the same limit; one extra ASCII character makes 1,281.
    for (int i = 0; i < 640; ++i) emoji += "😀";
    EXPECT_EQ(vault.write(name, emoji), VaultStatus::Ok);
    EXPECT_EQ(vault.write(name, emoji + "a"), VaultStatus::Failed);
    // A lone lead byte is not valid UTF-8 and cannot be counted in UTF-16, so the write fails.
    EXPECT_EQ(vault.write(name, "\xC3"), VaultStatus::Failed);
    EXPECT_EQ(vault.secret(name), emoji) << "a refused write keeps the stored secret";
}

TEST(Vault, NamesBeyondTheLimitsGiveNoEntry) {
    EXPECT_TRUE(open_credential("app:https://a/", "saved-login"));
    // "saved-login." takes 12 of the target name's 32,767 units.
    EXPECT_TRUE(open_credential(std::string(32767 - 12, 's'), "saved-login"));
    EXPECT_FALSE(open_credential(std::string(32767 - 11, 's'), "saved-login"));
    // An account of 514 units is over its own limit and a byte 0xFF is not valid UTF-8, so neither
    // gets an entry.
    EXPECT_FALSE(open_credential("s", std::string(514, 'a')));
    EXPECT_FALSE(open_credential("s\xFF", "a"));
}

TEST(SavedLogin, EntryIsNamedByIdentifierAndOrigin) {
    const ApiClient api = offline_client();
    auto entry = saved_login_entry("br.example.app", api);
    ASSERT_TRUE(entry.ok());
    // The service joins the identifier and the API origin, written with a trailing slash, with a
    // colon; the account name is fixed.
    EXPECT_EQ(entry.value->service, "br.example.app:https://api.example.test/");
    EXPECT_EQ(entry.value->account, "saved-login");
}

TEST(SavedLogin, VaultAnswersBecomeTheSentences) {
    const ApiClient api = offline_client();
    const CredentialName name = *saved_login_entry("id", api).value;
    struct Case {
        std::optional<VaultStatus> read;
        const char* stored;
        std::optional<std::string> user;  // when readable
        std::string error;
    };
    // With read status nullopt the fake vault answers normally and the stored text decides:
    // nothing stored means no login and no error, a valid login gives its user, an invalid one
    // gives kSavedInvalid. Failed becomes kSavedReadFailed, while Unreachable counts as nothing
    // saved.
    const Case cases[] = {
        {std::nullopt, nullptr, std::nullopt, ""},
        {std::nullopt, R"({"username":"ana","password":"x"})", "ana", ""},
        {std::nullopt, R"({"username":"ana"})", std::nullopt, std::string(kSavedInvalid)},
        {VaultStatus::Failed, nullptr, std::nullopt, std::string(kSavedReadFailed)},
        {VaultStatus::Unreachable, nullptr, std::nullopt, ""},  // no vault running: nothing saved
    };
    for (const auto& c : cases) {
        FakeVault vault;
        vault.read_status = c.read;
        if (c.stored) vault.put(name, c.stored);
        auto saved = read_saved_login(&vault, "id", api);
        EXPECT_EQ(saved.error, c.error);
        if (c.error.empty()) {
            ASSERT_TRUE(saved.ok());
            // The value is an optional login; comparing its username as an optional covers both
            // the absent and the present case in one check.
            EXPECT_EQ(saved.value->has_value() ? std::optional((*saved.value)->username) : std::nullopt, c.user);
        }
    }
    // With no vault object at all the answer is kVaultUnavailable, not the empty result an
    // Unreachable vault gives.
    EXPECT_EQ(read_saved_login(nullptr, "id", api).error, kVaultUnavailable);
}

TEST(SavedLogin, ForgettingCountsAMissingLoginAsDone) {
    const ApiClient api = offline_client();
    const CredentialName name = *saved_login_entry("id", api).value;
    FakeVault vault;
    // The stored text is not a valid login, yet forgetting still deletes the entry.
    vault.put(name, "{}");
    EXPECT_TRUE(forget_saved_login(&vault, "id", api).ok());
    EXPECT_EQ(vault.size(), 0u);
    // A second forget finds nothing and still succeeds, and so does an Unreachable vault; only
    // Failed gives kRemoveFailed.
    EXPECT_TRUE(forget_saved_login(&vault, "id", api).ok());
    vault.remove_status = VaultStatus::Unreachable;
    EXPECT_TRUE(forget_saved_login(&vault, "id", api).ok());
    vault.remove_status = VaultStatus::Failed;
    EXPECT_EQ(forget_saved_login(&vault, "id", api).error, kRemoveFailed);
}

// The two vault commands answer from the vault registered as managed state
// (the command switch runs them as tasks, off the window's loop).
TEST(SavedLoginCommands, ImmediateCommandsReadAndForget) {
    ManagedState state;
    auto api = std::make_shared<ApiClient>(offline_client());
    auto vault = std::make_shared<FakeVault>();
    state.manage(api);
    // Registered under the base type Vault, so the commands find it by that type rather than as
    // FakeVault.
    state.manage<Vault>(vault);
    // The commands use settings::kIdentifier, so the entry is named with it here to match what
    // they read and remove.
    const CredentialName name = *saved_login_entry(settings::kIdentifier, *api).value;
    // Each command runs on a CommandCall whose Responder stores the answer; a missing answer is
    // recorded as a failure and replaced by a default CommandAnswer.
    auto run = [&](void (*command)(CommandCall&)) {
        std::optional<CommandAnswer> got;
        CommandCall call{"x", "{}", "main", Responder([&](CommandAnswer a) { got = std::move(a); }), &state, nullptr};
        command(call);
        EXPECT_TRUE(got.has_value()) << "answered before returning";
        return got.value_or(CommandAnswer{});
    };
    // With no saved login the payload is the JSON literal null.
    EXPECT_EQ(run(&saved_login_user_command).payload, "null");
    vault->put(name, R"({"username":"Zé \"Z\"","password":"x"})");
    const CommandAnswer user = run(&saved_login_user_command);
    EXPECT_TRUE(user.ok);
    // The payload is the username as a JSON string, with its inner quotes escaped.
    EXPECT_EQ(user.payload, R"("Zé \"Z\"")");
    vault->remove_status = VaultStatus::Failed;
    // On failure the payload is the sentence itself.
    EXPECT_EQ(run(&forget_login_command).payload, kRemoveFailed);
    vault->remove_status.reset();
    EXPECT_EQ(run(&forget_login_command).payload, "null");
    EXPECT_FALSE(vault->secret(name));
    vault->put(name, R"({"password":"x"})");
    // A secret without a username gives kSavedInvalid as payload.
    EXPECT_EQ(run(&saved_login_user_command).payload, kSavedInvalid);
}

}  // namespace
}  // namespace tarvo
