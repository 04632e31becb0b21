// api_request through the window (page → channel → worker → HTTPS → page)
// against the API double, compared with the same request made by libcurl
// alone and by ApiClient::request without the window.
#include <curl/curl.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstring>

#include "api_double.h"
#include "bench_util.h"
#include "host/api_client.h"
#include "main/dispatch.h"
#include "page_driver.h"
#include "test_ca.h"
#include "platform/gobject_ptr.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace {

// Each timed loop below runs kCalls + 10 times and drops the first 10 as warm-up, so every series
// holds 300 samples.
constexpr int kCalls = 300;
using clock_type = std::chrono::steady_clock;

double ms_since(clock_type::time_point start) {
    return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvo;
    if (!gtk_init_check(&argc, &argv)) return 1;
    auto server = testing::ApiDouble::start(TARVO_NODE, TARVO_API_DOUBLE_CLI, kTestServerCert, kTestServerKey, kTestCaPem);
    if (!server) return 1;
    const std::string url = server->url() + "/api/health";

    // libcurl alone: one handle, connection kept.
    std::vector<double> curl_ms;
    {
        CURL* easy = curl_easy_init();
        // With CURL_BLOB_COPY libcurl keeps its own copy of the PEM, so the stack blob only has to
        // live through this setopt call.
        curl_blob ca{const_cast<char*>(kTestCaPem), std::strlen(kTestCaPem), CURL_BLOB_COPY};
        std::string sink;
        curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
        curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &ca);
        // The unary plus turns the capture-less lambda into a plain function pointer, which the
        // variadic setopt needs; returning s * n tells libcurl the whole body was taken, and it is
        // thrown away.
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char*, size_t s, size_t n, void*) { return s * n; });
        for (int i = 0; i < kCalls + 10; ++i) {
            const auto start = clock_type::now();
            // The first call on the handle also opens the connection; it is among the 10 warm-up
            // calls left out of curl_ms.
            if (curl_easy_perform(easy) != CURLE_OK) return 1;
            if (i >= 10) curl_ms.push_back(ms_since(start));
        }
        curl_easy_cleanup(easy);
    }

    HttpClientSettings settings;
    settings.origin_header = "https://tarvo.localhost";
    settings.extra_ca_pem = kTestCaPem;
    // This is the same shared client that state.manage receives below.
    auto api = std::make_shared<ApiClient>(ApiClient{*check_api_origin(server->url()).value, *build_http_client(settings).value});
    std::vector<double> client_ms;
    for (int i = 0; i < kCalls + 10; ++i) {
        const auto start = clock_type::now();
        auto r = api->request("/api/health", "GET", std::nullopt);
        if (!r.ok()) return 1;
        if (i >= 10) client_ms.push_back(ms_since(start));
    }

    ManagedState state;
    state.manage(api);
    TaskRuntime tasks;
    const AppContext context = build_context();
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    if (!testing::wait_loaded(window->view())) return 1;
    // The loop count is spliced into the script as text; the page returns the median of the sorted
    // times at index floor(n/2) (150 for 300 samples), their mean, and the mean cost of one
    // window.version() call over as many calls as there are samples.
    const auto page = testing::run_js(window->view(), R"JS(
        const times = [];
        for (let i = 0; i < )JS" + std::to_string(kCalls + 10) + R"JS(; i++) {
          const start = performance.now();
          const answer = await __TARVO_IPC__.invoke('api_request', { path: '/api/health', method: 'GET' });
          if (answer.status !== 200) throw new Error('status ' + answer.status);
          if (i >= 10) times.push(performance.now() - start);
        }
        const total = times.reduce((a, b) => a + b, 0);
        times.sort((a, b) => a - b);
        // The channel alone: a host operation answered on the main thread.
        const channelStart = performance.now();
        for (let i = 0; i < times.length; i++) await __TARVO_IPC__.window.version();
        const channel = (performance.now() - channelStart) / times.length;
        return [times[Math.floor(times.length / 2)], total / times.length, channel];)JS");
    // A result without a "value" member is treated as failure, and the whole answer is printed to
    // show what came back.
    if (!page.contains("value")) {
        std::fprintf(stderr, "window run failed: %s\n", page.dump().c_str());
        return 1;
    }
    // A bare WebKit message round trip: a handler in the page's own world that
    // answers at once, in a view of its own.
    GObjectPtr<WebKitUserContentManager> bare_content(webkit_user_content_manager_new());
    // A null world name registers the handler in the page's default script world.
    webkit_user_content_manager_register_script_message_handler_with_reply(bare_content.get(), "bare", nullptr);
    // The "::bare" detail matches the registered name; the reply is a JavaScript string holding
    // JSON text, which the page passes to JSON.parse, and returning TRUE marks the message as
    // answered.
    g_signal_connect(bare_content.get(), "script-message-with-reply-received::bare",
                     G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                    gpointer) -> gboolean {
                         GObjectPtr<JSCValue> answer(jsc_value_new_string(jsc_value_get_context(value), "\"1.0\""));
                         webkit_script_message_reply_return_value(reply, answer.get());
                         return TRUE;
                     }),
                     nullptr);
    auto* bare = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", bare_content.get(), nullptr));
    // The new view starts with a floating reference; sinking it makes this code the owner, and
    // g_object_unref below releases it.
    g_object_ref_sink(bare);
    webkit_web_view_load_html(bare, "<html><body></body></html>", "http://bare.test/");
    if (!testing::wait_loaded(bare)) return 1;
    // Ten untimed messages come first, then kCalls timed ones, each sending the same text and
    // parsing the reply, so the mean per call is comparable with the channel figure.
    const auto bare_run = testing::run_js(bare, R"JS(
        const n = )JS" + std::to_string(kCalls) + R"JS(;
        for (let i = 0; i < 10; i++) await webkit.messageHandlers.bare.postMessage('app|version\n{}');
        const start = performance.now();
        for (let i = 0; i < n; i++) JSON.parse(await webkit.messageHandlers.bare.postMessage('app|version\n{}'));
        return (performance.now() - start) / n;)JS");
    g_object_unref(bare);
    // If the script failed, the value falls back to 0.0 instead of stopping the run.
    const double bare_ms = bare_run.value("value", 0.0);
    // The page's clock is coarse (about 1 ms), so the mean is printed too.
    const double window_ms = page["value"][0].get<double>();
    const double window_mean = page["value"][1].get<double>();
    const double curl = bench::median(curl_ms), client = bench::median(client_ms);
    std::printf("GET /api/health over HTTPS on loopback (%d calls each, medians):\n", kCalls);
    std::printf("  libcurl alone %.3f ms | ApiClient::request %.3f ms | api_request through the window %.3f ms\n",
                curl, client, window_ms);
    std::printf("  the channel alone (window.version(), no worker, no network): mean %.3f ms | bare WebKit message "
                "round trip: mean %.3f ms | ratio %.2f\n",
                page["value"][2].get<double>(), bare_ms, page["value"][2].get<double>() / bare_ms);
    // Each ratio divides a window time by a direct one; for instance a 0.90 ms window median
    // against a 0.30 ms curl median prints 3.00.
    std::printf("  window mean %.3f ms (the page's clock is coarse); ratio window/curl %.2f (mean %.2f), "
                "window/ApiClient %.2f\n",
                window_mean, window_ms / curl, window_mean / curl, window_ms / client);
    return 0;
}
