// A 10 MiB PDF (a Uint8Array, as the page sends it) from the page to the chosen
// file: save_document through the window (page → channel → base64 reader → check → dialog stand-in →
// writer thread → disk), next to writing the same bytes with one write call.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include "bench_util.h"
#include "fake_documents.h"
#include "main/dispatch.h"
#include "host/documents.h"
#include "page_driver.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace {

constexpr int kRuns = 7;
constexpr std::size_t kSize = 10 * 1024 * 1024;
using clock_type = std::chrono::steady_clock;

}  // namespace

int main(int argc, char** argv) {
    using namespace tarvo;
    if (!gtk_init_check(&argc, &argv)) return 1;
    char pattern[] = "/tmp/tarvo-bench-save-XXXXXX";
    if (!mkdtemp(pattern)) return 1;
    const std::filesystem::path dir = pattern;
    const std::string chosen = (dir / "documento.pdf").string();

    Bytes document(kSize, 'x');
    std::copy_n("%PDF-", 5, document.begin());
    std::vector<double> write_ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = clock_type::now();
        const int fd = ::open(chosen.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, document.data(), document.size()) != static_cast<ssize_t>(document.size())) return 1;
        ::close(fd);
        write_ms.push_back(std::chrono::duration<double, std::milli>(clock_type::now() - start).count());
    }

    auto dialog = std::make_shared<testing::FakeSaveDialog>();
    dialog->answer = chosen;
    ManagedState state;
    state.manage(std::make_shared<DocumentServices>(DocumentServices{dialog, nullptr, &write_whole_file}));
    TaskRuntime tasks;
    const AppContext context = build_context();
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    if (!testing::wait_loaded(window->view())) return 1;
    const auto page = testing::run_js(window->view(), R"JS(
        const bytes = new Uint8Array()JS" + std::to_string(kSize) + R"JS().fill(120);
        bytes.set([37, 80, 68, 70, 45]);
        const times = [];
        for (let i = 0; i < )JS" + std::to_string(kRuns + 1) + R"JS(; i++) {
          const start = performance.now();
          const saved = await __TARVO_IPC__.invoke('save_document', { name: 'relatorio.pdf', bytes });
          if (saved !== true) throw new Error('not saved');
          if (i > 0) times.push(performance.now() - start);
        }
        times.sort((a, b) => a - b);
        window.__bytes = bytes;
        return times[Math.floor(times.length / 2)];)JS");
    if (!page.contains("value")) {
        std::fprintf(stderr, "window run failed: %s\n", page.dump().c_str());
        return 1;
    }
    // The page's own share: the bytes as base64 in the arguments' JSON text,
    // as the bridge writes them, and as the array of numbers sent before.
    const auto text = testing::run_js(window->view(), R"JS(
        let start = performance.now();
        JSON.stringify({ name: 'relatorio.pdf', bytes: { $bytes: window.__bytes.toBase64() } });
        const base64 = performance.now() - start;
        const numbers = Array.from(window.__bytes);
        start = performance.now();
        JSON.stringify({ name: 'relatorio.pdf', bytes: numbers });
        return [base64, performance.now() - start];)JS");
    const bool same = std::filesystem::file_size(chosen) == kSize;
    std::filesystem::remove_all(dir);
    if (!same) return 1;
    const double whole = page["value"].get<double>(), one_write = bench::median(write_ms);
    std::printf("10 MiB PDF, %d runs each, medians:\n", kRuns);
    std::printf("  save_document page → host → disk %.1f ms | one write call %.1f ms | ratio %.1f\n", whole,
                one_write, whole / one_write);
    if (text.contains("value"))
        std::printf("  the page writes the arguments as JSON text: %.1f ms with base64 (an array of numbers: %.1f ms)\n",
                    text["value"][0].get<double>(), text["value"][1].get<double>());
    return 0;
}
