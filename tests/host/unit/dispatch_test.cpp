#include "main/dispatch.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "saved_login/saved_login.h"
#include "host/api_client.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace tarvo {
namespace {

TEST(FindCommand, ExactNamesOnly) {
    for (const HostCommand& command : host_commands()) EXPECT_EQ(find_command(command.name), &command);
    for (const char* name : {"Api_request", "API_REQUEST", "api_requesu", "preview_pdg", "api_request ",
                             "api_reques", "", "aaaaaaaaaaaaaaaaaaaaaa", "window|close"})
        EXPECT_EQ(find_command(name), nullptr) << name;
}

// Collects the one answer of a call and where it came from.
struct Probe {
    std::promise<std::pair<CommandAnswer, std::thread::id>> promise;
    Responder responder() {
        return Responder([this](CommandAnswer a) { promise.set_value({std::move(a), std::this_thread::get_id()}); });
    }
};

class DispatchTest : public ::testing::Test {
protected:
    DispatchTest() : tasks(2) {
        HttpClientSettings settings;
        settings.deadline = std::chrono::milliseconds(2000);
        state.manage(std::make_shared<ApiClient>(
            ApiClient{*check_api_origin("https://127.0.0.1:1").value, *build_http_client(settings).value}));
    }

    CommandCall call(const char* name, const char* args, Probe& probe, const ManagedState* with = nullptr) {
        return CommandCall{name, args, "main", probe.responder(), with ? with : &state, &tasks};
    }

    std::pair<CommandAnswer, std::thread::id> run(const char* name, const char* args,
                                                  const ManagedState* with = nullptr) {
        Probe probe;
        auto future = probe.promise.get_future();
        CommandCall c = call(name, args, probe, with);
        EXPECT_TRUE(dispatch_command(c));
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }

    ManagedState state;
    TaskRuntime tasks;
};

TEST_F(DispatchTest, UnknownNamesAreNotTaken) {
    Probe probe;
    auto future = probe.promise.get_future();
    CommandCall c = call("Api_request", "{}", probe);
    EXPECT_FALSE(dispatch_command(c));
    EXPECT_FALSE(c.responder.answered()) << "the call stays with the caller";
}

TEST_F(DispatchTest, ShortApiRequestsAnswerOnTheCallingThread) {
    // A short api_request only reads its arguments before the client's I/O
    // thread takes over: its argument errors answer at once.
    Probe probe;
    auto future = probe.promise.get_future();
    CommandCall c = call("api_request", "{}", probe);
    ASSERT_TRUE(dispatch_command(c));
    ASSERT_EQ(future.wait_for(std::chrono::seconds(0)), std::future_status::ready);
    EXPECT_EQ(future.get().second, std::this_thread::get_id());
}

// A vault that waits as an unlock prompt left open does, then gives up.
// A vault that waits, as the keyring's unlock prompt does, until the test
// lets it answer (or, should a command run it on the caller's thread, long
// enough for the test to see that the caller was held).
class PromptingVault final : public Vault {
public:
    explicit PromptingVault(std::shared_future<void> answer) : answer_(std::move(answer)) {}
    VaultRead read(const CredentialName&) override {
        answer_.wait_for(std::chrono::seconds(5));
        return {VaultStatus::Failed, {}};
    }
    VaultStatus remove(const CredentialName&) override {
        answer_.wait_for(std::chrono::seconds(5));
        return VaultStatus::Failed;
    }

private:
    VaultStatus write_secret(const CredentialName&, std::string_view) override { return VaultStatus::Failed; }
    std::shared_future<void> answer_;
};

// The window's loop starts the two vault commands and gets control back while
// the vault still waits; the answers (the failure sentences) arrive from workers
// once the prompt is answered.
TEST_F(DispatchTest, VaultCommandsNeverHoldTheCallingLoop) {
    std::promise<void> prompt_answered;
    ManagedState with;
    with.manage(state.get<ApiClient>());
    with.manage<Vault>(std::make_shared<PromptingVault>(prompt_answered.get_future().share()));
    Probe user, forget;
    auto user_answer = user.promise.get_future();
    auto forget_answer = forget.promise.get_future();
    CommandCall a = call("saved_login_user", "{}", user, &with);
    CommandCall b = call("forget_login", "{}", forget, &with);
    // Were either run on this thread, dispatch would return only after the prompt's wait,
    // with its answer already given.
    ASSERT_TRUE(dispatch_command(a));
    ASSERT_TRUE(dispatch_command(b));
    EXPECT_EQ(user_answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    EXPECT_EQ(forget_answer.wait_for(std::chrono::seconds(0)), std::future_status::timeout);
    prompt_answered.set_value();
    ASSERT_EQ(user_answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    ASSERT_EQ(forget_answer.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    const auto [user_result, user_thread] = user_answer.get();
    const auto [forget_result, forget_thread] = forget_answer.get();
    EXPECT_EQ(user_result.payload, kSavedReadFailed);
    EXPECT_EQ(forget_result.payload, kRemoveFailed);
    EXPECT_NE(user_thread, std::this_thread::get_id());
    EXPECT_NE(forget_thread, std::this_thread::get_id());
}

TEST_F(DispatchTest, TaskCommandsRunOnWorkers) {
    for (const char* name : {"desktop_login", "save_document", "preview_pdf", "check_desktop_update",
                             "install_desktop_update", "saved_login_user", "forget_login"}) {
        auto [answer, thread] = run(name, "{}");
        EXPECT_NE(thread, std::this_thread::get_id()) << name;
        EXPECT_FALSE(answer.ok) << name;
    }
    // A long body is read on a worker, off the calling thread.
    const std::string long_body = R"({"method":"PUT","body":")" + std::string(64 * 1024, 'x') + "\"}";
    auto [answer, thread] = run("api_request", long_body.c_str());
    EXPECT_NE(thread, std::this_thread::get_id());
    EXPECT_EQ(answer.payload, argument_message("api_request", "path", "ausente"));
}

TEST_F(DispatchTest, ApiRequestReadsItsArgumentsInOrder) {
    struct Case {
        const char* args;
        std::string expected;
    };
    const Case cases[] = {
        {R"({"method":"GET"})", argument_message("api_request", "path", "ausente")},
        {R"({"path":"/api/health","method":"GET","body":5})",
         argument_message("api_request", "body", "esperado um texto ou null")},
        {R"({"path":1,"method":2})", argument_message("api_request", "path", "esperado um texto")},
        {R"({"path":"/api/state?x","method":"GET"})", std::string(kEndpointRefused)},
        {R"({"path":"/api/health","method":"GET","body":null})", std::string(kConnectFailed)},
        {"not json", "Os argumentos do comando não são um objeto JSON válido."},
    };
    for (const auto& c : cases) {
        auto [answer, thread] = run("api_request", c.args);
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.payload, c.expected) << c.args;
    }
}

TEST_F(DispatchTest, MissingStateFailsBeforeTheWork) {
    ManagedState empty;
    auto [answer, thread] = run("api_request", R"({"path":"/api/health","method":"GET"})", &empty);
    EXPECT_EQ(answer.payload, argument_message("api_request", "api", "estado não registrado"));
}

TEST(Responder, DroppedAnswerBecomesAnError) {
    std::optional<CommandAnswer> got;
    { Responder responder([&](CommandAnswer a) { got = std::move(a); }); }
    ASSERT_TRUE(got);
    EXPECT_FALSE(got->ok);
    EXPECT_EQ(got->payload, kDroppedAnswer);

    int answers = 0;
    {
        Responder responder([&](CommandAnswer) { ++answers; });
        responder.resolve("null");
        responder.reject("again");
    }
    EXPECT_EQ(answers, 1) << "exactly one answer";
}

TEST(ManagedStateDeath, SecondRegistrationOfATypeIsFatal) {
    ManagedState state;
    state.manage(std::make_shared<int>(1));
    EXPECT_DEATH(state.manage(std::make_shared<int>(2)), "registrado duas vezes");
}

}  // namespace
}  // namespace tarvo
