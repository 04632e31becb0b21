// A 10 MiB PDF (a Uint8Array, as the page sends it) from the page to the chosen
// file: save_document through the window (the bytes posted from the page in
// pieces to the app scheme, each read in place → call through the isolated
// world → check → dialog stand-in → writer thread → disk), next to writing
// the same bytes with one write call and an fsync, the least that puts a
// document on disk.
#include <fcntl.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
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
    const std::string plain = (dir / "plain.pdf").string();
    const auto write_and_sync = [&] {
        const auto start = clock_type::now();
        const int fd = ::open(plain.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (fd < 0 || ::write(fd, document.data(), document.size()) != static_cast<ssize_t>(document.size()) ||
            ::fsync(fd) != 0)
            std::exit(1);
        ::close(fd);
        return std::chrono::duration<double, std::milli>(clock_type::now() - start).count();
    };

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
    // One save from the page, timed there, then the same bytes written from
    // here: the two alternate, so a busy moment of the machine falls on both.
    testing::run_js(window->view(), "window.__bytes = new Uint8Array(" + std::to_string(kSize) +
                                        ").fill(120); window.__bytes.set([37, 80, 68, 70, 45]); return 0;");
    const std::string save = R"JS(
        const start = performance.now();
        const saved = await __TARVO_IPC__.invoke('save_document', { name: 'relatorio.pdf', bytes: window.__bytes });
        if (saved !== true) throw new Error('not saved');
        return performance.now() - start;)JS";
    std::vector<double> save_ms, write_ms, ratio;
    testing::run_js(window->view(), save);  // warm-up
    write_and_sync();
    for (int i = 0; i < kRuns; ++i) {
        const auto page = testing::run_js(window->view(), save);
        if (!page.contains("value")) {
            std::fprintf(stderr, "window run failed: %s\n", page.dump().c_str());
            return 1;
        }
        save_ms.push_back(page["value"].get<double>());
        write_ms.push_back(write_and_sync());
        ratio.push_back(save_ms.back() / write_ms.back());
    }
    // What the page would spend writing the bytes into the arguments' JSON
    // text instead: as base64 (the text path) and as an array of numbers.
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
    std::printf("10 MiB PDF, %d runs each, alternating, medians:\n", kRuns);
    std::printf("  save_document page → host → disk %.1f ms | one write call + fsync %.1f ms | ratio %.2f (limit 5)\n",
                bench::median(save_ms), bench::median(write_ms), bench::median(ratio));
    if (text.contains("value"))
        std::printf("  the page writes the arguments as JSON text: %.1f ms with base64 (an array of numbers: %.1f ms)\n",
                    text["value"][0].get<double>(), text["value"][1].get<double>());
    return 0;
}
