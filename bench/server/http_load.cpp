// Load on the server's HTTPS layer: GET "/api/auth/status" (a small answer)
// and GET "/api/state" (a document of the group's size, plain and as a browser
// asks for it, with Accept-Encoding: br) at 1, 20 and 200
// clients, each client one kept-alive connection sending as fast as it is
// answered, on SQLite and PostgreSQL; throughput, median and 99th
// percentile, and the server's memory at rest and at its peak. A 20-byte
// static file from nginx over the same TLS certificate is the reference for
// the small answer, nginx serving the server's own br answer as a file the
// reference for the compressed document.
//   http_load [SERVER_BINARY]   (default: the one built with it; TARVO_SERVER_BIN also works)
//   TARVO_LOAD_SECONDS: seconds per measurement (default 3)
#include <curl/curl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "server_process.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using tarvo::testing::PostgresDatabase;
using tarvo::testing::ServerProcess;

// Unset or empty gives 3 seconds. A non-numeric value gives 0 through atof, which leaves one
// request per client, because the load loop runs its body at least once.
double load_seconds() {
    const char* v = std::getenv("TARVO_LOAD_SECONDS");
    return v && *v ? std::atof(v) : 3.0;
}

// 1,000 employees with 36 months of recharges and payroll entries.
std::string make_document() {
    // 1,000 employees times 36 months gives 36,000 events and 36,000 financial entries.
    json employees = json::array(), events = json::array(), entries = json::array();
    for (int e = 0; e < 1000; ++e) {
        // Employee ids are 1700000000000 + e. The cpf suffix 10 + e % 90 always has two digits, 10
        // to 99.
        employees.push_back({{"id", 1700000000000LL + e}, {"employee", "Funcionário Número " + std::to_string(e)},
                             {"cpf", "123.456.789-" + std::to_string(10 + e % 90)}, {"role", "Operador de caixa"},
                             {"store", "Loja Centro"}, {"hiredAt", "2023-03-15"}, {"workDays", {1, 2, 3, 4, 5, 6}},
                             {"active", true}, {"amount", 272.8}});
        for (int m = 0; m < 36; ++m) {
            char month[8];
            // m / 12 steps the year and m % 12 + 1 the month, so the 36 months span three
            // consecutive years. The 8-byte buffer fits the 7 characters plus the terminator.
            std::snprintf(month, sizeof month, "%04d-%02d", 2024 + m / 12, m % 12 + 1);
            // Event ids are 1710000000000 + e * 36 + m, one per employee and month. The last one
            // is +35999.
            events.push_back({{"id", 1710000000000LL + e * 36 + m}, {"employeeId", 1700000000000LL + e},
                              {"month", month}, {"amount", 272.8}, {"days", 22}, {"status", "Recarregado"}});
            // Entry ids are strings joining the employee index and the month, so each one is
            // unique per pair.
            entries.push_back({{"id", std::to_string(e) + "-" + month}, {"employeeId", 1700000000000LL + e},
                               {"month", month}, {"salary", 2100.5}, {"advance", 840.2}, {"bonus", 150}});
        }
    }
    return json{{"revision", 1},
                {"employees", employees},
                {"events", events},
                {"occurrences", json::array()},
                {"stores", {"Loja Centro"}},
                {"positions", {"Operador de caixa"}},
                {"unregisteredReasons", json::array()},
                {"settings", {{"advanceDays", 3}, {"financialEntries", entries}, {"companyCnpjs", json::object()}}}}
        .dump();
}

// Drops every body. Returning the full count keeps libcurl from aborting the transfer.
std::size_t sink(char*, std::size_t size, std::size_t count, void*) { return size * count; }

struct Result {
    double per_second = 0, p50 = 0, p99 = 0;
    std::size_t requests = 0, failed = 0;
};

// `clients` threads, each on its own kept-alive connection, for the set time.
Result load(const std::string& url, const std::string& ca, const std::string& cookie, int clients,
            const char* accept_encoding = nullptr) {
    std::vector<double> all;
    std::mutex m;
    std::atomic<std::size_t> failed{0};
    // One shared deadline is fixed before the threads start, so all of them stop together. `start`
    // times the whole run, including thread startup and the last requests that finish after the
    // deadline.
    const auto until = Clock::now() + std::chrono::duration<double>(load_seconds());
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // The handle is reused unchanged across the loop, so libcurl keeps its connection
            // alive between requests.
            CURL* h = curl_easy_init();
            curl_easy_setopt(h, CURLOPT_URL, url.c_str());
            curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
            if (!cookie.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, cookie.c_str());
            curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
            curl_easy_setopt(h, CURLOPT_TIMEOUT, 120L);
            curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &sink);
            // As a browser asks; the body is timed as it arrives, not decoded.
            curl_slist* headers = nullptr;
            if (accept_encoding) {
                headers = curl_slist_append(headers, (std::string("Accept-Encoding: ") + accept_encoding).c_str());
                curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
            }
            std::vector<double> mine;
            // At least one request each, also when one takes longer than the set time.
            do {
                const auto t = Clock::now();
                long status = 0;
                if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
                // A transport failure leaves `status` at 0, so it is counted with non-200 answers.
                // Its time still enters the percentiles.
                if (status != 200) ++failed;
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t).count());
            } while (Clock::now() < until);
            curl_easy_cleanup(h);
            // The list is freed only after the handle is cleaned up, since the handle points at it
            // until then. With no Accept-Encoding the list is null and freeing it does nothing.
            curl_slist_free_all(headers);
            std::lock_guard lock(m);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Result r;
    std::sort(all.begin(), all.end());
    r.requests = all.size();
    r.failed = failed;
    // For example, 6,000 requests in 3.02 s give about 1,987 req/s. With 6,000 sorted samples, p50
    // is all[3000] and p99 is all[min(5999, 5940)].
    r.per_second = all.size() / seconds;
    if (!all.empty()) {
        r.p50 = all[all.size() / 2];
        r.p99 = all[std::min(all.size() - 1, static_cast<std::size_t>(all.size() * 0.99))];
    }
    return r;
}

void print(const char* what, int clients, const Result& r) {
    // The "failed" note is appended only when at least one request failed.
    std::printf("   %-22s %4d clients: %9.0f req/s   p50 %8.3f ms   p99 %8.3f ms%s\n", what, clients, r.per_second, r.p50,
                r.p99, r.failed ? ("   (" + std::to_string(r.failed) + " failed)").c_str() : "");
}

// Returns the KiB value of a /proc status field, such as "VmHWM:", or -1 when the field or the
// process is missing.
long memory_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// The zero-initialised address has port 0, so bind lets the kernel choose a free loopback port,
// which getsockname reads back. The socket is closed before nginx binds that port.
int free_port() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t n = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &n);
    ::close(fd);
    return ntohs(a.sin_port);
}

// nginx serving a 20-byte file with the server's certificate; none when
// nginx is not installed.
struct Nginx {
    // -1 means nginx was never started, and the destructor then does nothing.
    pid_t pid = -1;
    std::string url;
    ~Nginx() {
        // SIGQUIT asks nginx to shut down gracefully, and waitpid reaps the child so no zombie is
        // left.
        if (pid > 0) {
            ::kill(pid, SIGQUIT);
            waitpid(pid, nullptr, 0);
        }
    }
};

bool start_nginx(Nginx& nginx, const std::string& dir, const std::string& cert, const std::string& key,
                 const std::string& brotli_state) {
    const char* binary = "/usr/sbin/nginx";
    // Returns false when no executable exists at that path, so the run goes on without a
    // reference.
    if (access(binary, X_OK) != 0) return false;
    std::filesystem::create_directories(dir + "/www");
    std::filesystem::create_directories(dir + "/tmp");
    std::ofstream(dir + "/www/small.json") << "{\"needsSetup\":false}";  // 20 bytes
    // Binary mode writes the compressed bytes unchanged. nginx serves them as a plain file,
    // without a Content-Encoding header of its own.
    std::ofstream(dir + "/www/state.br", std::ios::binary) << brotli_state;
    const int port = free_port();
    // "user root" appears only when running as root, so the workers keep that user. "daemon off"
    // keeps nginx in the foreground, so the forked pid is the master that the destructor signals.
    // All pid, log and temp paths lie under `dir`.
    std::ofstream(dir + "/nginx.conf")
        << (getuid() == 0 ? "user root;\n" : "") << "worker_processes auto;\ndaemon off;\npid " << dir
        << "/nginx.pid;\nerror_log " << dir << "/error.log;\nevents { worker_connections 4096; }\n"
        << "http { access_log off; client_body_temp_path " << dir << "/tmp; proxy_temp_path " << dir
        << "/tmp; fastcgi_temp_path " << dir << "/tmp; uwsgi_temp_path " << dir << "/tmp; scgi_temp_path " << dir
        << "/tmp;\n  server { listen 127.0.0.1:" << port << " ssl; ssl_certificate " << cert << "; ssl_certificate_key "
        << key << "; ssl_protocols TLSv1.2 TLSv1.3; root " << dir << "/www; default_type application/json; } }\n";
    nginx.pid = fork();
    // In the child, exec replaces the process. If exec fails, `_exit(127)` ends the child without
    // running the parent's destructors or atexit handlers.
    if (nginx.pid == 0) {
        execl(binary, binary, "-p", dir.c_str(), "-c", (dir + "/nginx.conf").c_str(), nullptr);
        _exit(127);
    }
    // The URL is set before the readiness check, and `pid` stays set even if the check fails, so
    // the destructor still stops the child.
    nginx.url = "https://127.0.0.1:" + std::to_string(port) + "/small.json";
    // Polls up to 100 times, 50 ms apart (about 5 s), for the port to accept a plain TCP
    // connection. No TLS handshake is made.
    for (int i = 0; i < 100; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool up = ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        ::close(fd);
        if (up) return true;
    }
    return false;
}

void run_backend(const std::string& binary, const std::string& name, const std::string& database,
                 const std::string& document) {
    const std::string dir = tarvo::testing::make_temp_dir("tarvo-http-load");
    const std::string threads = std::to_string(std::max(32u, 4 * std::thread::hardware_concurrency()));
    ServerProcess server(binary, dir + "/data", database, {"--threads", threads});
    if (!server.start()) {
        std::printf("%s: the server did not start\n", name.c_str());
        return;
    }
    // The session cookie comes from the account setup; the small status endpoint below is loaded
    // without it.
    const std::string cookie =
        server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})").set_cookie;
    const auto saved = server.request("PUT", "/api/state", cookie, document);
    if (saved.status != 200) std::printf("   first PUT answered %ld\n", saved.status);
    (void)server.request("GET", "/api/state", cookie);
    // The bytes the server answers with br, for nginx to serve as a file.
    const auto brotli = server.request("GET", "/api/state", cookie, std::nullopt, "self", "application/json",
                                       {"Accept-Encoding: br"});
    // A missing or different Content-Encoding is only reported, and the body is still used as
    // nginx's .br file.
    if (brotli.headers.count("content-encoding") == 0 || brotli.headers.at("content-encoding") != "br")
        std::printf("   GET /api/state with br came without Content-Encoding: br\n");
    // One second of quiet before reading the at-rest RSS.
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("\n== %s (%s): document %.1f MiB; server memory at rest %.1f MiB\n", name.c_str(), binary.c_str(),
                document.size() / 1048576.0, memory_kib(server.pid(), "VmRSS:") / 1024.0);

    Nginx nginx;
    // The reference runs only on the SQLite pass. Short-circuiting skips start_nginx for
    // PostgreSQL, leaving `nginx` unstarted. nginx uses the certificate and key at data/tls, the
    // same ones the clients verify with server.ca_file().
    const bool reference = name == "SQLite" && start_nginx(nginx, dir + "/nginx", dir + "/data/tls/server.crt",
                                                           dir + "/data/tls/server.key", brotli.body);
    // Each measurement of the server is followed by its reference's, so a
    // change of the machine's load hits both alike.
    const auto versus = [](const char* what, int clients, const Result& ours, const Result& file, double limit) {
        // Prints our req/s divided by nginx's, for example 8,000 / 10,000 = 0.80, or 0 when nginx
        // recorded no rate. The limit is printed next to it and is not checked.
        std::printf("   %-22s %4d clients: %.2f× nginx's req/s (limit ≥ %.2f)\n", what, clients,
                    file.per_second > 0 ? ours.per_second / file.per_second : 0.0, limit);
    };
    double small_p50 = 0, file_p50 = 0;
    for (const int clients : {1, 20, 200}) {
        const Result status = load(server.base() + "/api/auth/status", server.ca_file(), {}, clients);
        print("GET /api/auth/status", clients, status);
        if (reference) {
            const Result file = load(nginx.url, server.ca_file(), {}, clients);
            print("nginx 20-byte file", clients, file);
            versus("GET /api/auth/status", clients, status, file, 0.7);
            // The comma operator stores both medians; only the 1-client round is kept for the
            // closing ratio.
            if (clients == 1) small_p50 = status.p50, file_p50 = file.p50;
        }
    }
    // Without Accept-Encoding, these requests measure the uncompressed document.
    for (const int clients : {1, 20, 200})
        print("GET /api/state", clients, load(server.base() + "/api/state", server.ca_file(), cookie, clients));
    // Replaces everything after the last '/' of the small file's URL, for example ".../small.json"
    // becomes ".../state.br". Without a reference the URL is empty, this yields just "/state.br",
    // and it is never loaded.
    const std::string brotli_file = nginx.url.substr(0, nginx.url.rfind('/')) + "/state.br";
    for (const int clients : {1, 20, 200}) {
        const Result ours =
            load(server.base() + "/api/state", server.ca_file(), cookie, clients, "gzip, deflate, br");
        print("GET /api/state (br)", clients, ours);
        if (reference) {
            const Result file = load(brotli_file, server.ca_file(), {}, clients, "gzip, deflate, br");
            print("nginx, the same .br file", clients, file);
            // Only the 200-client round is compared against nginx for the compressed document.
            if (clients == 200) versus("GET /api/state (br)", clients, ours, file, 0.8);
        }
    }
    // VmHWM read here covers every round since the server started.
    std::printf("   server memory: peak %.1f MiB (VmHWM), now %.1f MiB\n", memory_kib(server.pid(), "VmHWM:") / 1024.0,
                memory_kib(server.pid(), "VmRSS:") / 1024.0);
    // The ratio is printed only when the reference ran and its 1-client p50 was positive.
    if (reference && file_p50 > 0)
        std::printf("   small answer vs nginx's static file at 1 client: p50 ratio %.2f\n", small_p50 / file_p50);
    server.stop();
    tarvo::testing::remove_tree(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    std::string binary = TARVO_SERVER_BINARY;
    if (const char* env = std::getenv("TARVO_SERVER_BIN"); env && *env) binary = env;
    // Precedence is the command-line argument first, then TARVO_SERVER_BIN, then the compiled-in
    // path.
    if (argc > 1) binary = argv[1];
    // The document is built once and sent to both backends.
    const std::string document = make_document();
    run_backend(binary, "SQLite", "", document);
    if (const auto base = PostgresDatabase::base()) {
        // `pg` lives until the PostgreSQL run has finished.
        PostgresDatabase pg(*base);
        run_backend(binary, "PostgreSQL", pg.conninfo(), document);
    } else {
        std::printf("\nPostgreSQL: TARVO_TEST_POSTGRES not set (bench/server/run.sh starts one)\n");
    }
    return 0;
}
