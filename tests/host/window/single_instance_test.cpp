// The real program started twice by one user: the second start ends and
// leaves the first running, on the session bus and without one.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// Declared here so start_program can walk the test's own environment and copy it into the child's.
extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A scratch home named after this test process's id, created when constructed and removed with all
// its contents when destroyed; the error_code overload keeps removal from throwing out of the
// destructor.
struct Home {
    fs::path root = fs::temp_directory_path() / ("tarvo-instance-" + std::to_string(getpid()));
    Home() { fs::create_directories(root); }
    ~Home() {
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }
};

// The program with its own home; `no_bus` points the session bus nowhere.
pid_t start_program(const Home& home, bool no_bus) {
    // Copies every variable except HOME and the three XDG folders, which are replaced below so
    // that both starts share one scratch home; with no_bus the session bus address is dropped as
    // well.
    std::vector<std::string> env;
    for (char** at = environ; *at; ++at) {
        const std::string entry = *at;
        for (const char* name : {"HOME=", "XDG_DATA_HOME=", "XDG_CACHE_HOME=", "XDG_CONFIG_HOME="})
            if (entry.rfind(name, 0) == 0) goto skip;
        if (no_bus && entry.rfind("DBUS_SESSION_BUS_ADDRESS=", 0) == 0) continue;
        env.push_back(entry);
    skip:;
    }
    env.push_back("HOME=" + home.root.string());
    env.push_back("XDG_DATA_HOME=" + (home.root / "data").string());
    env.push_back("XDG_CACHE_HOME=" + (home.root / "cache").string());
    env.push_back("XDG_CONFIG_HOME=" + (home.root / "config").string());
    // The replacement address names a socket under a folder that does not exist, so the program
    // runs without a reachable session bus.
    if (no_bus) env.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/tarvo-bus");
    // envp points into the strings held by env, so env must stay alive and unchanged until
    // posix_spawn returns.
    std::vector<char*> envp;
    for (auto& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::string program = TARVO_PROGRAM;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    // A failed spawn returns -1, which the callers' ASSERT_GT(…, 0) reports.
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    return pid;
}

// The exit status once the process has ended within `limit`; none while it runs.
std::optional<int> wait_exit(pid_t pid, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    do {
        int status = 0;
        // A process ended by a signal is reported as 128, never as 0, so it cannot pass as the
        // clean exit that second_start_ends expects.
        if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    return std::nullopt;
}

void second_start_ends(bool no_bus) {
    Home home;
    const pid_t first = start_program(home, no_bus);
    ASSERT_GT(first, 0);
    // The web view's folder exists once the first has its window.
    const fs::path webview = home.root / "data" / TARVO_IDENTIFIER / "webview";
    // Waits up to 400 × 50 ms = 20 s, so that the second start meets a first one that already has
    // its window.
    for (int i = 0; i < 400 && !fs::exists(webview); ++i) std::this_thread::sleep_for(50ms);
    EXPECT_TRUE(fs::exists(webview));

    const pid_t second = start_program(home, no_bus);
    ASSERT_GT(second, 0);
    const std::optional<int> ended = wait_exit(second, 15s);
    // A second start still running after 15 s is killed and reaped, so the test does not leave it
    // behind.
    if (!ended) kill(second, SIGKILL), waitpid(second, nullptr, 0);
    EXPECT_EQ(ended, std::optional<int>(0)) << "the second start ends";
    // Only 200 ms: the first must not have exited, and here that short look is enough.
    EXPECT_FALSE(wait_exit(first, 200ms)) << "the first keeps running";
    kill(first, SIGTERM);
    // The first is asked to end with SIGTERM and is force-killed and reaped if it has not exited
    // after 10 s.
    if (!wait_exit(first, 10s)) kill(first, SIGKILL), waitpid(first, nullptr, 0);
}

TEST(SingleInstance, ASecondStartOnTheSessionBusEnds) {
    // Skipped when the test itself runs without a session bus address.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS")) GTEST_SKIP() << "no session bus";
    second_start_ends(false);
}

TEST(SingleInstance, ASecondStartWithoutABusEnds) { second_start_ends(true); }

}  // namespace
