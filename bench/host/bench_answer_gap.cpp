// The main loop's longest gap while the page receives a 20 MiB answer of
// api_request (GET /api/state of a state document that size), with plain
// text and with text that needs escaping, and while it sends the same
// document back (PUT); medians over several runs.
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "api_double.h"
#include "bench_util.h"
#include "host/api_client.h"
#include "main/dispatch.h"
#include "page_driver.h"
#include "test_ca.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace {

using clock_type = std::chrono::steady_clock;
using json = nlohmann::json;

constexpr int kRuns = 5;
constexpr std::size_t kDocumentBytes = 20 * 1024 * 1024 - 4096;

// Ticks every millisecond and keeps the longest time between two ticks.
struct GapMeter {
    clock_type::time_point last = clock_type::now();
    double longest_ms = 0;
    guint source = 0;

    void start() {
        last = clock_type::now();
        longest_ms = 0;
        source = g_timeout_add(1, [](gpointer data) -> gboolean {
            auto* meter = static_cast<GapMeter*>(data);
            const auto now = clock_type::now();
            meter->longest_ms =
                std::max(meter->longest_ms, std::chrono::duration<double, std::milli>(now - meter->last).count());
            meter->last = now;
            return G_SOURCE_CONTINUE;
        }, this);
    }
    void stop() { g_source_remove(source); }
};

// A state document of about kDocumentBytes whose employee names are `unit`
// repeated (each name is 1 KiB).
std::string document(int revision, const std::string& unit) {
    std::string name;
    while (name.size() < 1024) name += unit;
    json employees = json::array();
    std::size_t size = 0;
    for (int id = 1; size < kDocumentBytes - 2048; ++id) {
        json employee = {{"id", id}, {"employee", name}, {"store", "Loja Centro"}};
        size += employee.dump().size() + 1;
        employees.push_back(std::move(employee));
    }
    return json{{"revision", revision}, {"employees", employees}}.dump();
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvo;
    if (!gtk_init_check(&argc, &argv)) return 1;
    auto server = testing::ApiDouble::start(TARVO_NODE, TARVO_API_DOUBLE_CLI, kTestServerCert, kTestServerKey, kTestCaPem);
    if (!server) return 1;
    HttpClientSettings settings;
    settings.origin_header = "https://tarvo.localhost";
    settings.extra_ca_pem = kTestCaPem;
    auto api = std::make_shared<ApiClient>(
        ApiClient{*check_api_origin(server->url()).value, *build_http_client(settings).value});
    if (!api->request("/api/auth/login", "POST", R"({"username":"admin","password":"admin123"})").ok()) return 1;

    ManagedState state;
    state.manage(api);
    TaskRuntime tasks;
    const AppContext context = build_context();
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    if (!testing::wait_loaded(window->view())) return 1;

    struct Case {
        const char* label;
        const char* unit;
    };
    // Quotation marks and reverse solidi are escaped once by the server's
    // JSON and again in the host's answer.
    const Case cases[] = {{"plain text", "Maria da Silva "}, {"text that needs escaping", "\"C:\\\\pasta\\\" \n"}};
    // The floor: the longest gap of the idle loop over a second, which is the
    // machine's scheduling noise rather than the host's work.
    std::vector<double> idle;
    for (int run = 0; run < kRuns; ++run) {
        GapMeter meter;
        meter.start();
        testing::spin_for(std::chrono::seconds(1));
        meter.stop();
        idle.push_back(meter.longest_ms);
    }
    std::printf("api_request GET /api/state, 20 MiB answer (%d runs each, medians):\n", kRuns);
    std::printf("  %-26s longest main-loop gap %.1f ms (no call, one second)\n", "idle loop", bench::median(idle));
    for (const Case& c : cases) {
        auto current = api->request("/api/state", "GET", std::nullopt);
        if (!current.ok()) return 1;
        const int revision = json::parse(current.value->body)["revision"].get<int>();
        const std::string doc = document(revision, c.unit);
        auto put = api->request("/api/state", "PUT", doc);
        if (!put.ok() || put.value->status != 200) {
            std::fprintf(stderr, "PUT failed: %s\n", put.ok() ? put.value->body.c_str() : put.error.c_str());
            return 1;
        }
        std::vector<double> gaps, totals;
        double answer_mib = 0;
        for (int run = 0; run < kRuns; ++run) {
            GapMeter meter;
            meter.start();
            const auto start = clock_type::now();
            const json r = testing::run_js(window->view(), R"JS(
                const answer = await __TARVO_IPC__.invoke('api_request', { path: '/api/state', method: 'GET' });
                return [answer.status, answer.body.length];)JS");
            totals.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
            meter.stop();
            if (!r.contains("value") || r["value"][0] != 200) {
                std::fprintf(stderr, "call failed: %s\n", r.dump().c_str());
                return 1;
            }
            answer_mib = r["value"][1].get<double>() / (1024.0 * 1024.0);
            gaps.push_back(meter.longest_ms);
        }
        std::printf("  %-26s answer %.1f MiB | longest main-loop gap %.1f ms | whole call %.1f ms\n", c.label,
                    answer_mib, bench::median(gaps), bench::median(totals));

        // The same document saved back from the page: the call crosses in parts too.
        std::vector<double> put_gaps;
        for (int run = 0; run < kRuns; ++run) {
            const json ready = testing::run_js(window->view(), R"JS(
                const answer = await __TARVO_IPC__.invoke('api_request', { path: '/api/state', method: 'GET' });
                window.__body = answer.body;
                return window.__body.length;)JS");
            if (!ready.contains("value")) return 1;
            GapMeter meter;
            meter.start();
            const json r = testing::run_js(window->view(), R"JS(
                const answer = await __TARVO_IPC__.invoke('api_request',
                    { path: '/api/state', method: 'PUT', body: window.__body });
                return answer.status;)JS");
            meter.stop();
            if (r["value"] != 200) {
                std::fprintf(stderr, "PUT from the page failed: %s\n", r.dump().c_str());
                return 1;
            }
            put_gaps.push_back(meter.longest_ms);
        }
        std::printf("  %-26s request (PUT of the same) | longest main-loop gap %.1f ms\n", "", bench::median(put_gaps));
    }
    return 0;
}
