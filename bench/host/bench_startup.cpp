// Time from process start to the page's load event, host against a bare
// WebKitGTK window showing the same web build, and against one showing a
// one-line page, alternating runs; and resident memory at that moment.
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_util.h"

extern char** environ;

namespace {

struct Sample {
    double ms = 0;
    long ui = 0, web = 0, network = 0;
    bool ok = false;
};

Sample run(const std::string& child, const char* mode, const char* folder = nullptr) {
    int out[2];
    if (pipe(out) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args = {child};
    if (mode) args.push_back(mode);
    if (folder) args.push_back(folder);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, child.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    Sample sample;
    if (spawned != 0) return sample;
    std::string text;
    char buffer[256];
    pollfd p{out[0], POLLIN, 0};
    while (text.find('\n') == std::string::npos && poll(&p, 1, 30000) > 0) {
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    sample.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    close(out[0]);
    sample.ok = std::sscanf(text.c_str(), "LOADED %ld %ld %ld", &sample.ui, &sample.web, &sample.network) == 3;
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return sample;
}

double sum(const Sample& s) { return static_cast<double>(s.ui + s.web + s.network); }

// On a shared machine a median of a few runs hides how far apart they were:
// the range of the paired ratios is shown beside it.
double lowest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}
double highest(const std::vector<double>& values) {
    return values.empty() ? 0 : *std::max_element(values.begin(), values.end());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: bench_startup <bench_startup_child> <runs> <web build folder>\n");
        return 2;
    }
    const int runs = std::atoi(argv[2]);
    const char* folder = argv[3];
    run(argv[1], "bare");  // warm the file cache once
    run(argv[1], "page", folder);
    std::vector<double> host, page, bare, ratio, bare_ratio, blank_ratio;
    std::vector<double> ui, web, network, page_ui, page_web, page_network, bare_ui, bare_web, bare_network;
    std::vector<double> memory_ratio, bare_memory_ratio, blank_ui, blank_web;
    for (int i = 0; i < runs; ++i) {
        const Sample h = run(argv[1], nullptr);
        const Sample p = run(argv[1], "page", folder);
        const Sample b = run(argv[1], "bare");
        const Sample e = run(argv[1], "blank");
        if (!h.ok || !p.ok || !b.ok || !e.ok) {
            std::fprintf(stderr, "a run did not reach the load event\n");
            return 1;
        }
        host.push_back(h.ms);
        page.push_back(p.ms);
        bare.push_back(b.ms);
        ratio.push_back(h.ms / p.ms);
        bare_ratio.push_back(h.ms / b.ms);
        blank_ratio.push_back(e.ms / b.ms);
        ui.push_back(h.ui);
        web.push_back(h.web);
        network.push_back(h.network);
        page_ui.push_back(p.ui);
        page_web.push_back(p.web);
        page_network.push_back(p.network);
        bare_ui.push_back(b.ui);
        bare_web.push_back(b.web);
        bare_network.push_back(b.network);
        memory_ratio.push_back(sum(h) / sum(p));
        bare_memory_ratio.push_back(sum(h) / sum(b));
        blank_ui.push_back(e.ui);
        blank_web.push_back(e.web);
    }
    using tarvo::bench::median;
    const auto mib = [](const std::vector<double>& kib) { return median(kib) / 1024; };
    std::printf("%d runs each, alternating; bare windows: 1440x900, pt-BR, ephemeral storage like the host's here\n", runs);
    std::printf("start to load event: host median %.0f ms, bare WebKitGTK with the same web build %.0f ms, "
                "ratio median %.2f (runs %.2f-%.2f; limit 1.10)\n",
                median(host), median(page), median(ratio), lowest(ratio), highest(ratio));
    std::printf("resident memory at load, all three processes: ratio median %.2f (runs %.2f-%.2f) against the "
                "same web build (limit 1.10)\n",
                median(memory_ratio), lowest(memory_ratio), highest(memory_ratio));
    std::printf("  host: UI %.0f MiB, web %.0f MiB, network %.0f MiB\n", mib(ui), mib(web), mib(network));
    std::printf("  bare, same web build: UI %.0f MiB, web %.0f MiB, network %.0f MiB\n", mib(page_ui), mib(page_web),
                mib(page_network));
    // What the application page itself weighs: the same host against a bare
    // window that shows one line and runs no script at all.
    std::printf("against a bare window with a one-line page (%.0f ms; UI %.0f MiB, web %.0f MiB, network %.0f MiB): "
                "start ratio median %.2f, memory ratio median %.2f\n",
                median(bare), mib(bare_ui), mib(bare_web), mib(bare_network), median(bare_ratio),
                median(bare_memory_ratio));
    // The host's own path with the bare window's one-line page: what the host
    // adds, apart from the application page.
    std::printf("host start-up with the one-line page: ratio median %.2f, resident memory UI %.0f MiB, web %.0f MiB\n",
                median(blank_ratio), mib(blank_ui), mib(blank_web));
    return 0;
}
