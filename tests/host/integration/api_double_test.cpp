// ApiClient::request and api_request against the API test double over
// HTTPS on loopback, trusting a test-only CA.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "api_double.h"
#include "host/api_client.h"
#include "main/dispatch.h"
#include "test_ca.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace tarvo {
namespace {

using json = nlohmann::json;
using testing::ApiDouble;

// Deadline for the timing tests. They accept answers from 50 ms before it to 3 s after it.
constexpr auto kShortDeadline = std::chrono::milliseconds(1500);

class ApiDoubleTest : public ::testing::Test {
protected:
    // One double serves the whole suite. If it cannot start, server_ stays null and SetUp skips
    // every test.
    static void SetUpTestSuite() {
        server_ = ApiDouble::start(TARVO_NODE, TARVO_API_DOUBLE_CLI, kTestServerCert, kTestServerKey, kTestCaPem)
                      .release();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "the API double is not available";
        // Clears the switches and request log that earlier tests left, which the log counts at
        // 335, 374 and 496 rely on.
        server_->reset();
    }

    // A fresh client is what a new start of the program has.
    static ApiClient client(std::chrono::milliseconds deadline = std::chrono::seconds(10),
                            bool trust_test_ca = true) {
        // Each test expects this Origin header on the requests it checks. Leaving out the test CA,
        // as at 396, shows that certificates are checked.
        HttpClientSettings settings;
        settings.deadline = deadline;
        settings.origin_header = "https://tarvo.localhost";
        if (trust_test_ca) settings.extra_ca_pem = kTestCaPem;
        // The client is built from the double's URL as checked by check_api_origin and from an
        // HTTP client made with these settings.
        auto origin = check_api_origin(server_->url());
        EXPECT_TRUE(origin.ok()) << server_->url();
        return ApiClient{*origin.value, *build_http_client(settings).value};
    }

    // json::parse throws on a body that is not JSON, so this suits only answers known to be JSON.
    static json body_of(const ApiResponse& response) { return json::parse(response.body); }

    static ApiDouble* server_;
};
ApiDouble* ApiDoubleTest::server_ = nullptr;

// The session cookie from the login lets the same client see the user. A second client, built
// fresh, has no cookie, so its session answer has a null user.
TEST_F(ApiDoubleTest, SessionCookieIsKeptForTheRunAndGoneAfterRestart) {
    const ApiClient api = client();
    auto login = api.request("/api/auth/login", "POST", R"({"username":"admin","password":"admin123"})");
    ASSERT_TRUE(login.ok()) << login.error;
    EXPECT_EQ(login.value->status, 200);
    auto session = api.request("/api/auth/session", "GET", std::nullopt);
    ASSERT_TRUE(session.ok());
    EXPECT_EQ(body_of(*session.value)["user"]["username"], "admin") << session.value->body;

    const ApiClient restarted = client();
    auto after = restarted.request("/api/auth/session", "GET", std::nullopt);
    ASSERT_TRUE(after.ok());
    EXPECT_TRUE(body_of(*after.value)["user"].is_null()) << after.value->body;
}

// Twelve threads share one logged-in client. Each must get 200, so every thread sees the cookie
// from the login. The std::async futures block when destroyed, so api outlives every call even if
// an ASSERT returns early.
TEST_F(ApiDoubleTest, OneCookieStoreServesConcurrentRequests) {
    const ApiClient api = client();
    ASSERT_EQ(api.request("/api/auth/login", "POST", R"({"username":"admin","password":"admin123"})").value->status,
              200);
    std::vector<std::future<Result<ApiResponse>>> calls;
    for (int i = 0; i < 12; ++i)
        calls.push_back(std::async(std::launch::async, [&] { return api.request("/api/users", "GET", std::nullopt); }));
    for (auto& call : calls) {
        auto r = call.get();
        ASSERT_TRUE(r.ok()) << r.error;
        EXPECT_EQ(r.value->status, 200) << r.value->body;
    }
}

// A wrong password still counts as ok(), since the request itself succeeded. The log must then
// hold exactly these two requests.
TEST_F(ApiDoubleTest, SendsOnlyItsOwnHeaders) {
    const ApiClient api = client();
    ASSERT_TRUE(api.request("/api/auth/login", "POST", R"({"username":"admin","password":"wrong"})").ok());
    ASSERT_TRUE(api.request("/api/auth/logout", "POST", std::nullopt).ok());
    const json log = server_->log();
    ASSERT_EQ(log.size(), 2u) << log;
    const json& login = log[0]["headers"];
    EXPECT_EQ(login["origin"], "https://tarvo.localhost");
    EXPECT_EQ(login["accept"], "application/json");
    EXPECT_EQ(login["content-type"], "application/json");
    EXPECT_EQ(log[0]["body"], R"({"username":"admin","password":"wrong"})");
    const json& logout = log[1]["headers"];
    EXPECT_FALSE(logout.contains("content-type")) << logout;
    // The logout POST has no body, so it carries no content-type but must send content-length 0.
    EXPECT_EQ(logout.value("content-length", ""), "0") << "a POST without body says so";
    EXPECT_EQ(log[1]["body"], "");
    // Any header outside this list, whether from the library or the environment, fails the test.
    for (const auto& entry : log)
        for (const auto& [name, value] : entry["headers"].items())
            EXPECT_TRUE(name == "host" || name == "origin" || name == "accept" || name == "content-type" ||
                        name == "content-length" || name == "cookie" || name == "transfer-encoding")
                << "unexpected header " << name << ": " << value;
}

TEST_F(ApiDoubleTest, AnswersAreReturnedAsTheyAre) {
    const ApiClient api = client();
    struct Case {
        const char* mode;
        int status;
        std::string content_type;
        const char* body_part;
    };
    // A redirect comes back as its 302 and is not followed. When the server sends no content type,
    // the client reports "text/plain". An HTML or JSON error body comes back as the answer, not as
    // an error.
    const Case cases[] = {
        {"redirect", 302, "text/plain", ""},
        {"html500", 500, "text/html; charset=utf-8", "<h1>500 Internal Server Error</h1>"},
        {"no-content-type", 200, "text/plain", "{\"ok\":true}"},
        {"fail", 503, "application/json; charset=utf-8", "Falha simulada"},
    };
    for (const auto& c : cases) {
        // Reset for each case, so the single log entry expected at 374 belongs to this case alone.
        server_->reset();
        server_->set_switch({{"path", "/api/health"}, {"mode", c.mode}, {"status", c.status}, {"location", "/api/state"}});
        auto r = api.request("/api/health", "GET", std::nullopt);
        ASSERT_TRUE(r.ok()) << c.mode << ": " << r.error;
        EXPECT_EQ(r.value->status, c.status) << c.mode;
        EXPECT_EQ(r.value->content_type, c.content_type) << c.mode;
        EXPECT_NE(r.value->body.find(c.body_part), std::string::npos) << c.mode << ": " << r.value->body;
        EXPECT_EQ(server_->log().size(), 1u) << c.mode << ": a redirect is not followed";
    }
}

// The headers arrive but the body never does, so the call must end at the deadline with
// kReadFailed and not hang.
TEST_F(ApiDoubleTest, StallAfterHeadersFailsAtTheDeadlineWithTheReadSentence) {
    const ApiClient api = client(kShortDeadline);
    server_->set_switch({{"path", "/api/health"}, {"mode", "stall-after-headers"}});
    const auto start = std::chrono::steady_clock::now();
    auto r = api.request("/api/health", "GET", std::nullopt);
    const auto elapsed = std::chrono::steady_clock::now() - start;
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error, kReadFailed);
    EXPECT_GE(elapsed, kShortDeadline - std::chrono::milliseconds(50));
    EXPECT_LT(elapsed, kShortDeadline + std::chrono::seconds(3));
}

// Headers delayed 4000 ms beyond the 1500 ms deadline give kConnectFailed, and so does a refused
// certificate.
TEST_F(ApiDoubleTest, SlowHeadersOrNoServerFailWithTheConnectSentence) {
    const ApiClient api = client(kShortDeadline);
    server_->set_switch({{"path", "/api/health"}, {"mode", "delay"}, {"ms", 4000}});
    EXPECT_EQ(api.request("/api/health", "GET", std::nullopt).error, kConnectFailed);

    // Certificates are checked: without the test CA the server is not trusted.
    const ApiClient untrusting = client(kShortDeadline, false);
    EXPECT_EQ(untrusting.request("/api/auth/status", "GET", std::nullopt).error, kConnectFailed);
}

// The double sends the content type only in a trailer, so the client must keep the "text/plain"
// default.
TEST_F(ApiDoubleTest, ContentTypeComesOnlyFromTheHeaderBlock) {
    const ApiClient api = client();
    server_->set_switch({{"path", "/api/health"}, {"mode", "trailer-content-type"}});
    auto r = api.request("/api/health", "GET", std::nullopt);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value->body, R"({"ok":true})");
    EXPECT_EQ(r.value->content_type, "text/plain") << "a trailer set the type";
}

// Each variable points at port 9 on loopback, so a client that honoured them would fail. They are
// unset before the ASSERT so that an early return leaves none set for later tests.
TEST_F(ApiDoubleTest, ProxySettingsOfTheEnvironmentAreIgnored) {
    const ApiClient api = client();
    const char* names[] = {"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"};
    for (const char* name : names) setenv(name, "http://127.0.0.1:9", 1);
    auto r = api.request("/api/health", "GET", std::nullopt);
    for (const char* name : names) unsetenv(name);
    ASSERT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.value->status, 200);
}

// Runs api_request through the command switch and collects the answers,
// which may outlive the test body (the client answers them when it ends).
struct Calls {
    // The responder pushes under the mutex and notifies, and wait_for re-checks the count under
    // the same mutex, so no answer is missed.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<CommandAnswer> answers;

    Responder responder() {
        return Responder([this](CommandAnswer a) {
            std::lock_guard lock(mutex);
            answers.push_back(std::move(a));
            changed.notify_all();
        });
    }
    // Returns false if fewer than count answers have arrived when the limit runs out.
    bool wait_for(std::size_t count, std::chrono::seconds limit = std::chrono::seconds(60)) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, limit, [&] { return answers.size() >= count; });
    }
    std::size_t count() {
        std::lock_guard lock(mutex);
        return answers.size();
    }
};

void call_api(ManagedState& state, TaskRuntime& tasks, Calls& calls, const std::string& path,
              const std::string& body = "") {
    // The arguments are pasted in without escaping, so path and body must hold no quote or
    // backslash. An empty body means GET, any other means PUT with that body.
    const std::string args = body.empty() ? R"({"path":")" + path + R"(","method":"GET"})"
                                          : R"({"path":")" + path + R"(","method":"PUT","body":")" + body + "\"}";
    CommandCall call{"api_request", args, "main", calls.responder(), &state, &tasks};
    ASSERT_TRUE(dispatch_command(call));
}

// The runtime has only two workers, so the test passes only if a waiting call does not hold a
// worker.
TEST_F(ApiDoubleTest, TwoHundredCallsAreInFlightAtOnce) {
    // The double answers none of them until all 200 wait at the same time.
    server_->set_switch({{"path", "/api/health"}, {"mode", "gate"}, {"count", 200}});
    auto calls = std::make_shared<Calls>();
    {
        ManagedState state;
        state.manage(std::make_shared<ApiClient>(client(std::chrono::seconds(30))));
        TaskRuntime tasks(2);
        for (int i = 0; i < 200; ++i) call_api(state, tasks, *calls, "/api/health");
        ASSERT_TRUE(calls->wait_for(200));
    }
    for (const CommandAnswer& a : calls->answers) {
        ASSERT_TRUE(a.ok) << a.payload;
        EXPECT_EQ(json::parse(a.payload)["status"], 200);
    }
}

// Eight calls stall with a 60 s deadline. The healthy call must still be answered while none of
// the stalled ones has been.
TEST_F(ApiDoubleTest, HungCallsDoNotDelayAnother) {
    server_->set_switch({{"path", "/api/users"}, {"mode", "stall-after-headers"}});
    auto hung = std::make_shared<Calls>();
    auto healthy = std::make_shared<Calls>();
    ManagedState state;
    state.manage(std::make_shared<ApiClient>(client(std::chrono::seconds(60))));
    TaskRuntime tasks(2);
    for (int i = 0; i < 8; ++i) call_api(state, tasks, *hung, "/api/users");
    call_api(state, tasks, *healthy, "/api/health");
    ASSERT_TRUE(healthy->wait_for(1));
    EXPECT_TRUE(healthy->answers[0].ok) << healthy->answers[0].payload;
    EXPECT_EQ(hung->count(), 0u) << "the stalled calls are still open";
}

// The single worker is blocked until release. With the 64 KiB body, the call waits 1500 + 200 =
// 1700 ms, past its 1500 ms deadline. It must then fail with kConnectFailed and send nothing.
TEST_F(ApiDoubleTest, DeadlineCountsFromTheCallsArrival) {
    ManagedState state;
    state.manage(std::make_shared<ApiClient>(client(kShortDeadline)));
    TaskRuntime tasks(1);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    tasks.spawn([released] { released.wait(); });  // the only worker is busy
    auto calls = std::make_shared<Calls>();
    // A long body is read on a worker, so this call waits for one.
    call_api(state, tasks, *calls, "/api/state", std::string(64 * 1024, 'x'));
    std::this_thread::sleep_for(kShortDeadline + std::chrono::milliseconds(200));
    release.set_value();
    ASSERT_TRUE(calls->wait_for(1));
    EXPECT_EQ(calls->answers[0].payload, kConnectFailed);
    EXPECT_TRUE(server_->log().empty()) << "nothing is sent after the deadline";
}

TEST_F(ApiDoubleTest, AnswersAboveTheCapFailAndBelowItArriveWhole) {
    ManagedState state;
    state.manage(std::make_shared<ApiClient>(client(std::chrono::seconds(60))));
    TaskRuntime tasks(2);
    // 21 MiB is 22,020,096 bytes. Each size is judged against kMaxApiAnswer: above it the call
    // must fail with kReadFailed, and otherwise the whole body must arrive.
    for (const std::size_t bytes : {std::size_t{21} * 1024 * 1024, kMaxApiAnswer + 1}) {
        server_->set_switch({{"path", "/api/health"}, {"mode", "large"}, {"bytes", bytes}});
        auto calls = std::make_shared<Calls>();
        call_api(state, tasks, *calls, "/api/health");
        ASSERT_TRUE(calls->wait_for(1));
        const CommandAnswer& a = calls->answers[0];
        if (bytes > kMaxApiAnswer) {
            EXPECT_FALSE(a.ok);
            EXPECT_EQ(a.payload, kReadFailed);
        } else {
            ASSERT_TRUE(a.ok) << a.payload.substr(0, 200);
            EXPECT_EQ(json::parse(a.payload)["body"].get<std::string>().size(), bytes);
        }
    }
}

// A null body counts as none. The payload has exactly the keys status, body (the raw answer as a
// JSON string) and contentType, in that order.
TEST_F(ApiDoubleTest, ApiRequestCommandAnswersTheJsonForm) {
    ManagedState state;
    state.manage(std::make_shared<ApiClient>(client()));
    TaskRuntime tasks(2);
    std::promise<CommandAnswer> answer;
    CommandCall call{"api_request", R"({"path":"/api/auth/status","method":"GET","body":null})", "main",
                     Responder([&](CommandAnswer a) { answer.set_value(std::move(a)); }), &state, &tasks};
    ASSERT_TRUE(dispatch_command(call));
    auto future = answer.get_future();
    ASSERT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    const CommandAnswer got = future.get();
    ASSERT_TRUE(got.ok) << got.payload;
    EXPECT_EQ(got.payload, R"({"status":200,"body":"{\"needsSetup\":false}","contentType":"application/json; charset=utf-8"})");
}

}  // namespace
}  // namespace tarvo
