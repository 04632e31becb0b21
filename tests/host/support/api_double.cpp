/*
 * Starts the double as a child process, with node running the given script, and waits for its
 * address. Its stdout is piped, and the parent reads until a first line "LISTENING <url>" arrives
 * or 20 seconds pass. The object keeps the pid, the URL and the CA. Every control call is a fresh
 * libcurl request that trusts that CA alone. reset, set_switch and log are thin wrappers over
 * control, and the destructor stops and reaps the child.
 */
#include "api_double.h"

#include <curl/curl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

// Passed to posix_spawn so the child inherits this process's environment.
extern char** environ;

namespace tarvo::testing {

std::unique_ptr<ApiDouble> ApiDouble::start(const std::string& node, const std::string& cli, const std::string& cert,
                                            const std::string& key, const std::string& ca_pem) {
    // A null result here makes the test suite skip, not fail.
    if (node.empty() || !std::filesystem::exists(cli)) {
        std::fprintf(stderr, "API double not available (%s)\n", cli.c_str());
        return nullptr;
    }
    int out[2];
    if (pipe(out) != 0) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, stdout becomes the pipe's write end and the read end is closed.
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    // Port 0 lets the double choose a free port, which it reports in its first line.
    std::vector<std::string> args = {node, cli, "--port", "0", "--host", "127.0.0.1", "--https", "--cert", cert, "--key", key};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, node.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With its own write end closed, the parent's read returns 0 if the child exits without
    // printing.
    close(out[1]);
    if (spawned != 0) {
        close(out[0]);
        return nullptr;
    }
    std::string line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        pollfd p{out[0], POLLIN, 0};
        // The 200 ms poll keeps the loop checking the deadline when the child is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(out[0], buffer, sizeof buffer);
        if (n <= 0) break;
        line.append(buffer, static_cast<std::size_t>(n));
    }
    close(out[0]);
    const std::string prefix = "LISTENING ";
    // rfind at position 0 is a starts-with test. Any other first line kills and reaps the child
    // before giving up.
    if (line.rfind(prefix, 0) != 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "API double did not start: %s\n", line.c_str());
        return nullptr;
    }
    // Takes the text between the prefix and the first newline: "LISTENING X\n" yields X.
    std::string url = line.substr(prefix.size(), line.find('\n') - prefix.size());
    return std::unique_ptr<ApiDouble>(new ApiDouble(pid, std::move(url), ca_pem));
}

ApiDouble::~ApiDouble() {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

std::string ApiDouble::control(const char* method, const std::string& path, const std::string& body) {
    CURL* easy = curl_easy_init();
    std::string answer;
    const std::string target = url_ + path;
    curl_slist* headers = curl_slist_append(nullptr, "Content-Type: application/json");
    // CURL_BLOB_COPY makes libcurl keep its own copy of the PEM.
    curl_blob ca{const_cast<char*>(ca_pem_.data()), ca_pem_.size(), CURL_BLOB_COPY};
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method);
    curl_easy_setopt(easy, CURLOPT_CAINFO_BLOB, &ca);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT, 10L);
    // The JSON header and the body are sent only when there is a body, so log's GET goes out bare.
    if (!body.empty()) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
    }
    // The unary plus turns the capture-less lambda into a plain function pointer, which the
    // variadic setopt call needs. It appends every chunk to answer.
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, +[](char* d, size_t s, size_t n, void* u) {
        static_cast<std::string*>(u)->append(d, s * n);
        return s * n;
    });
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &answer);
    const CURLcode code = curl_easy_perform(easy);
    curl_slist_free_all(headers);
    curl_easy_cleanup(easy);
    // Handles are freed first, then any transport error is thrown, so a dead double fails the
    // calling test loudly.
    if (code != CURLE_OK) throw std::runtime_error(std::string("control call failed: ") + curl_easy_strerror(code));
    return answer;
}

void ApiDouble::reset() { control("POST", "/__double/reset", "{}"); }
void ApiDouble::set_switch(const nlohmann::json& rule) { control("POST", "/__double/switch", rule.dump()); }
nlohmann::json ApiDouble::log() { return nlohmann::json::parse(control("GET", "/__double/log", "")); }

}  // namespace tarvo::testing
