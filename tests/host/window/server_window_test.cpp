// The desktop program's own window (the embedded product build, in server
// mode) against the real tarvo-server: through `api_request` the host's
// Origin is accepted, the session cookie lives in the host's cookie store and
// a save made from the window is what another client reads; through its
// sign-in screen (`desktop_login`) it signs in and shows another computer's
// save when its page loads again.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <fstream>
#include <sstream>

#include "build_settings.h"
#include "fake_vault.h"
#include "host/api_client.h"
#include "main/dispatch.h"
#include "page_driver.h"
#include "server_process.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace tarvo {
namespace {

using json = nlohmann::json;

std::string read_text(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Calls api_request from the page and answers the ApiResponse as JSON.
json api(WebKitWebView* view, const std::string& method, const std::string& path, const json& body = nullptr) {
    const json args = {{"path", path}, {"method", method}, {"body", body.is_null() ? json(nullptr) : json(body.dump())}};
    const json r = testing::run_js(view, "const r = await __TARVO_IPC__.invoke('api_request', " + args.dump() + "); return typeof r === 'string' ? JSON.parse(r) : r");
    return r.contains("value") ? r["value"] : r;
}

TEST(DesktopWindow, ReachesTheRealServerThroughApiRequest) {
    const std::string dir = testing::make_temp_dir("tarvo-window-server");
    testing::ServerProcess server(TARVO_SERVER_BINARY, dir);
    ASSERT_TRUE(server.start());

    const AppContext context = build_context();
    ManagedState state;
    HttpClientSettings settings;
    settings.deadline = std::chrono::milliseconds(10'000);
    settings.origin_header = std::string(settings::kAppHttpsOrigin);
    settings.extra_ca_pem = read_text(server.ca_file());  // the server's self-signed certificate
    state.manage(std::make_shared<ApiClient>(
        ApiClient{*check_api_origin(server.base()).value, *build_http_client(settings).value}));
    TaskRuntime tasks(2);
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    ASSERT_TRUE(testing::wait_loaded(window->view()));
    WebKitWebView* view = window->view();
    // The page is the product's sign-in screen in server mode.
    ASSERT_TRUE(testing::spin_until([&] {
        const json r = testing::run_js(view, "return document.querySelectorAll('input[type=password]').length");
        return r.contains("value") && r["value"].get<int>() > 0;
    }, std::chrono::seconds(20)));

    const json status = api(view, "GET", "/api/auth/status");
    EXPECT_EQ(status["status"], 200) << status;
    EXPECT_EQ(json::parse(status["body"].get<std::string>()), json::parse(R"({"needsSetup":true})")) << status;

    // A changing request from the window carries the application's origin.
    const json setup = api(view, "POST", "/api/auth/setup", {{"username", "admin"}, {"password", "segredo-forte"}});
    ASSERT_EQ(setup["status"], 200) << setup;
    EXPECT_NE(setup["contentType"].get<std::string>().find("application/json"), std::string::npos);
    const json session = api(view, "GET", "/api/auth/session");
    EXPECT_EQ(json::parse(session["body"].get<std::string>())["user"]["username"], "admin") << session;

    json document = json::parse(api(view, "GET", "/api/state")["body"].get<std::string>());
    document["stores"] = {"Loja da Janela"};
    const json saved = api(view, "PUT", "/api/state", document);
    EXPECT_EQ(saved["status"], 200) << saved;

    // Another client (a second computer) reads the window's save.
    const testing::Reply login = server.request("POST", "/api/auth/login", {},
                                                R"({"username":"admin","password":"segredo-forte"})");
    const json read = server.request("GET", "/api/state", login.set_cookie).json();
    EXPECT_EQ(read["stores"], json::array({"Loja da Janela"}));
    EXPECT_EQ(read["revision"], document["revision"].get<int>() + 1);

    const json logout = api(view, "POST", "/api/auth/logout");
    EXPECT_EQ(logout["status"], 200) << logout;
    EXPECT_TRUE(json::parse(api(view, "GET", "/api/auth/session")["body"].get<std::string>())["user"].is_null());
    window.reset();
    server.stop();
    testing::remove_tree(dir);
}

// Signing in from the product's sign-in screen (desktop_login against the
// real server), then a change saved by another computer shows in the window
// after a reload.
TEST(DesktopWindow, SignsInOnItsScreenAndSeesAnotherComputersSaveAfterAReload) {
    const std::string dir = testing::make_temp_dir("tarvo-window-signin");
    testing::ServerProcess server(TARVO_SERVER_BINARY, dir);
    ASSERT_TRUE(server.start());
    ASSERT_EQ(server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})").status,
              200);

    const AppContext context = build_context();
    ManagedState state;
    HttpClientSettings settings;
    settings.deadline = std::chrono::milliseconds(10'000);
    settings.origin_header = std::string(settings::kAppHttpsOrigin);
    settings.extra_ca_pem = read_text(server.ca_file());
    state.manage(std::make_shared<ApiClient>(
        ApiClient{*check_api_origin(server.base()).value, *build_http_client(settings).value}));
    state.manage<Vault>(std::make_shared<testing::FakeVault>());
    TaskRuntime tasks(2);
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    ASSERT_TRUE(testing::wait_loaded(window->view()));
    WebKitWebView* view = window->view();
    const auto shows = [&](const std::string& condition) {
        return testing::spin_until([&] {
            const json r = testing::run_js(view, "return Boolean(" + condition + ")");
            return r.contains("value") && r["value"] == true;
        }, std::chrono::seconds(30));
    };
    ASSERT_TRUE(shows("document.querySelector('input[name=username]')"));
    testing::run_js(view, R"JS(
        const type = (selector, value) => {
          const el = document.querySelector(selector);
          Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
          el.dispatchEvent(new Event('input', { bubbles: true }));
        };
        type('input[name=username]', 'admin');
        type('input[name=password]', 'segredo-forte');
        [...document.querySelectorAll('button')].find((b) => b.textContent.trim() === 'Entrar').click();
        return true;)JS");
    ASSERT_TRUE(shows("[...document.querySelectorAll('h1,h2')].some((h) => h.textContent.includes('O que você deseja acessar?'))"))
        << testing::run_js(view, "return document.body.innerText");

    // Another computer adds a store.
    const testing::Reply login = server.request("POST", "/api/auth/login", {},
                                                R"({"username":"admin","password":"segredo-forte"})");
    json document = server.request("GET", "/api/state", login.set_cookie).json();
    document["stores"].push_back("Loja do Outro Computador");
    ASSERT_EQ(server.request("PUT", "/api/state", login.set_cookie, document.dump()).status, 200);

    // The window loads its page again (a new page in the same program: the
    // host's cookie store keeps the session).
    window.reset();
    window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    view = window->view();
    ASSERT_TRUE(testing::wait_loaded(view));
    EXPECT_TRUE(shows("(localStorage.getItem('fendral_stores_v2') || '').includes('Loja do Outro Computador')"))
        << testing::run_js(view, "return localStorage.getItem('fendral_stores_v2')");
    window.reset();
    server.stop();
    testing::remove_tree(dir);
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (!gtk_init_check(&argc, &argv)) return 1;
    return RUN_ALL_TESTS();
}
