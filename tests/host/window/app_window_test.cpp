// The product's own embedded web build in the real window: it runs in
// server mode and, with no API session, opens on its sign-in screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include "host/api_client.h"
#include "main/dispatch.h"
#include "updates/update_service.h"
#include "updates/update_state.h"
#include "host/event_sink.h"
#include "page_driver.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace tarvo {
namespace {

using json = nlohmann::json;

// The real window over the embedded build, with an API origin nobody answers.
struct AppWindowRun {
    // Members are built in declaration order and destroyed in reverse, so the window, declared
    // last, is destroyed before the context, state and task runtime it was opened with.
    AppContext context = build_context();
    ManagedState state;
    TaskRuntime tasks{2};
    std::unique_ptr<MainWindow> window;

    AppWindowRun() {
        HttpClientSettings settings;
        settings.deadline = std::chrono::milliseconds(2000);
        // The client points at port 1 on the loopback address, and the 2000 ms deadline bounds
        // each of its requests. Any API call the page makes fails, and the page falls back to its
        // signed-out screen.
        state.manage(std::make_shared<ApiClient>(
            ApiClient{*check_api_origin("https://127.0.0.1:1").value, *build_http_client(settings).value}));
        WindowOptions options;
        // Every test opens its window with the ephemeral option, so no run shares stored web data
        // with another.
        options.ephemeral = true;
        window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    }
};

TEST(AppWindow, OpensOnTheSignInScreen) {
    AppWindowRun run;
    auto& window = run.window;
    // Scripts run only after the first load has finished; otherwise run_js could reach a blank
    // document.
    ASSERT_TRUE(testing::wait_loaded(window->view()));
    json page;
    // spin_until keeps evaluating the lambda until it returns true or 15 seconds pass. Each pass
    // stores the latest script result in `page`, so a failure message shows what the page last
    // reported.
    const bool shown = testing::spin_until([&] {
        page = testing::run_js(window->view(),
                               "return [window.__TARVO_DESKTOP__ === true, "
                               "document.querySelectorAll('input[type=password]').length, "
                               "document.querySelectorAll('script[src]').length > 0]");
        // The result is read only when run_js returned a "value" key. Element 1 is the count of
        // password inputs, so the wait ends once at least one is on screen.
        return page.contains("value") && page["value"][1].get<int>() > 0;
    }, std::chrono::seconds(15));
    EXPECT_TRUE(shown) << page;
    // Element 0 requires the desktop flag to be exactly true, not just truthy.
    EXPECT_EQ(page["value"][0], true) << page;

    // The policy admits the page's own inline scripts by hash, and carries the
    // nonce of the style element it was served with.
    const json policy = testing::run_js(window->view(), R"JS(
        const answer = await fetch('/');
        const csp = answer.headers.get('content-security-policy');
        const html = await answer.text();
        const doc = new DOMParser().parseFromString(html, 'text/html');
        const missing = [];
        for (const script of doc.querySelectorAll('script:not([src])')) {
          const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(script.textContent));
          const hash = "'sha256-" + btoa(String.fromCharCode(...new Uint8Array(digest))) + "'";
          if (!csp.includes(hash)) missing.push(hash);
        }
        const nonces = [...doc.querySelectorAll('style[nonce]')].map((s) => s.getAttribute('nonce'));
        return [missing, nonces.length > 0 && nonces.every((n) => /^[0-9]+$/.test(n) && csp.includes("'nonce-" + n + "'"))];)JS");
    // An empty list of missing hashes means every inline script's SHA-256 appears in the header.
    // The true result needs at least one style nonce, made only of digits, and each such nonce
    // listed in the policy; a page with no nonced style fails.
    EXPECT_EQ(policy["value"], json::parse(R"([[],true])")) << policy;
}

// The cash-office page shows the two blank forms in frames of the page: the
// window's policy must let its own origin frame them.
TEST(AppWindow, FramesTheBlankFormsOfItsOwnOrigin) {
    AppWindowRun run;
    auto& window = run.window;
    ASSERT_TRUE(testing::wait_loaded(window->view()));
    // A form shown inside a frame: WebKit puts its PDF viewer into the framed
    // document, which a policy that refused the frame would never load.
    const json framed = testing::run_js(window->view(), R"JS(
        const violations = [];
        document.addEventListener('securitypolicyviolation', (e) => violations.push(e.violatedDirective));
        const shown = async (path) => {
          const frame = document.createElement('iframe');
          frame.src = path + '#page=1&toolbar=0&navpanes=0&scrollbar=0';
          document.body.appendChild(frame);
          for (let i = 0; i < 150; i++) {
            await new Promise((r) => setTimeout(r, 100));
            const doc = frame.contentDocument;
            if (doc && doc.location.pathname === path && doc.contentType === 'application/pdf' &&
                doc.querySelector('iframe[src^="webkit-pdfjs-viewer:"]')) return true;
          }
          return false;
        };
        return [await shown('/sangria-e-despesa.pdf'), await shown('/fechamento-geral-caixa.pdf'), violations];)JS");
    // Each frame is polled up to 150 times at 100 ms, so each form has at most 15 seconds to load.
    // Both forms must load as PDF in WebKit's viewer, and no policy violation may be recorded.
    EXPECT_EQ(framed["value"], json::parse(R"([true,true,[]])")) << framed;
}

// This test builds its own state instead of using AppWindowRun, because it must also manage the
// update state, the update service and the event sink before the window opens.
TEST(AppWindow, TitleBarShowsTheVersionChecksAndReceivesProgressEvents) {
    const AppContext context = build_context();
    ManagedState state;
    HttpClientSettings settings;
    settings.deadline = std::chrono::milliseconds(2000);
    state.manage(std::make_shared<ApiClient>(
        ApiClient{*check_api_origin("https://127.0.0.1:1").value, *build_http_client(settings).value}));
    state.manage(std::make_shared<UpdateState>());
    auto service = std::make_shared<UpdateService>();
    // The feed URL is on the same unanswered origin, so a check can only fail; the panel's
    // connection message asserted below depends on that.
    service->settings = {"https://127.0.0.1:1/latest.json", context.updates.pubkey, "passive", context.version, ""};
    state.manage(service);
    auto events = std::make_shared<EventSink>();
    state.manage(events);
    TaskRuntime tasks(2);
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    // The sink is bound after the window exists, because the lambda forwards through `window`. It
    // must be bound before the emit further down, or that event would have nowhere to go.
    events->bind([&](const std::string& event, const std::string& payload) {
        window->emit(event, payload);
        return true;
    });
    ASSERT_TRUE(testing::wait_loaded(window->view()));
    ASSERT_TRUE(testing::spin_until([&] {
        const json bar = testing::run_js(window->view(), "return !!document.querySelector('.desktop-titlebar')");
        return bar.value("value", false);
    }, std::chrono::seconds(15)));
    const json layout = testing::run_js(window->view(), R"JS(
        const bar = document.querySelector('.desktop-titlebar');
        return [document.documentElement.classList.contains('desktop-app'), bar.getBoundingClientRect().height,
                getComputedStyle(document.body).paddingTop, bar.textContent.trim(),
                [...bar.querySelectorAll('button')].map((b) => b.getAttribute('aria-label'))];)JS");
    // The expected body padding-top equals the bar's 36 px height, so page content starts below
    // the title bar. The labels are compared in order: the update button, then the window
    // controls.
    EXPECT_EQ(layout["value"], json::parse(R"([true, 36, "36px", "Tarvo · Velunda",
        ["Verificar atualizações", "Minimizar janela", "Maximizar ou restaurar janela", "Fechar aplicativo"]])"))
        << layout;

    // Opening the panel checks; the unreachable feed answers the host's sentence.
    testing::run_js(window->view(), "document.querySelector('.desktop-update-button').click(); return true;");
    json panel;
    const bool answered = testing::spin_until([&] {
        panel = testing::run_js(window->view(),
                                "const p = document.querySelector('.desktop-update-panel'); return p ? p.textContent : ''");
        return panel.value("value", std::string()).find("Confira sua conexão") != std::string::npos;
    }, std::chrono::seconds(15));
    EXPECT_TRUE(answered) << panel;
    // The panel's installed-version line must match context.version, the same version passed to
    // the update service.
    EXPECT_NE(panel.value("value", std::string()).find("Versão instalada: " + context.version), std::string::npos);

    // Events sent through the managed sink reach the page's listeners.
    testing::run_js(window->view(), R"JS(
        window.__progress = [];
        await window.__TARVO_IPC__.listen('desktop:update-progress', (p) => window.__progress.push(p));
        return true;)JS");
    // The payload is a JSON string; the page's listener receives it as an object and compares it
    // with the parsed form below.
    events->emit("desktop:update-progress", R"({"downloaded":5,"total":10,"finished":false})");
    json received;
    EXPECT_TRUE(testing::spin_until([&] {
        received = testing::run_js(window->view(), "return window.__progress");
        // Waiting for a list of exactly one entry shows the single emit was delivered once, not
        // twice.
        return received.contains("value") && received["value"].size() == 1;
    }));
    EXPECT_EQ(received["value"][0], json::parse(R"({"downloaded":5,"total":10,"finished":false})")) << received;
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // gtk_init_check returns false when there is no display, so the program exits with 1 before
    // running any test. InitGoogleTest runs first and removes its own flags from argv before GTK
    // reads the arguments.
    if (!gtk_init_check(&argc, &argv)) return 1;
    return RUN_ALL_TESTS();
}
