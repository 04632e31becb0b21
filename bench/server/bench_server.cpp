// Benchmark of tarvo-server with the group's size of data: a state document
// of 1,000 employees with 36 months of recharge events and payroll entries.
// GET and PUT "/api/state" latencies (median, 99th percentile) at 1, 20 and
// 200 concurrent clients on SQLite and PostgreSQL, GET "/api/state" against
// the same bytes served as a static file, the Argon2id cost of a sign-in, and
// the server's memory at rest and under the 200-client load.
#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "server/secrets.h"
#include "server_process.h"
#include "state_fixture.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using tarvo::testing::PostgresDatabase;
using tarvo::testing::ServerProcess;
using tarvo::bench::make_document;

std::size_t sink(char* data, std::size_t size, std::size_t count, void* user) {
    if (user) static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One client: one connection, kept alive between its requests.
struct Client {
    // The handle is made once per Client and only reset between calls, so libcurl keeps the open
    // connection and TLS session and each request after the first skips the handshake.
    CURL* h = curl_easy_init();
    std::string base, cookie, ca;
    ~Client() { curl_easy_cleanup(h); }
    // Returns the HTTP status, or 0 when the transfer itself failed (timeout, TLS or connection
    // error). Callers compare with 200 or 409, so a 0 counts as a failure.
    long call(const std::string& method, const std::string& path, const std::string* body, std::string* out) {
        // Clears every option of the previous call, so a PUT's body and size never carry over into
        // a following GET.
        curl_easy_reset(h);
        curl_slist* headers = curl_slist_append(nullptr, ("Origin: " + base).c_str());
        // An empty "Expect:" drops the "Expect: 100-continue" header that libcurl adds to large
        // bodies, so a multi-MiB PUT goes out without first waiting for an interim answer.
        headers = curl_slist_append(headers, "Expect:");
        headers = curl_slist_append(headers, "Content-Type: application/json");
        curl_easy_setopt(h, CURLOPT_URL, (base + path).c_str());
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (body) {
            // The size is given explicitly so libcurl never measures the body with strlen.
            // POSTFIELDS points at the caller's buffer without copying it, so `body` must outlive
            // curl_easy_perform.
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_COOKIE, cookie.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
        // Multithreaded libcurl use needs NOSIGNAL, so timeouts are not raised through signals
        // shared by every thread.
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, 600L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &sink);
        // `out` may be null; sink then discards the bytes instead of appending them.
        curl_easy_setopt(h, CURLOPT_WRITEDATA, out);
        long status = 0;
        if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
        // The header list is freed only after perform, because libcurl uses the list in place
        // rather than copying it.
        curl_slist_free_all(headers);
        return status;
    }
};

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Stats {
    double median = 0, p99 = 0;
    std::size_t count = 0, ok = 0;
};
// The vector is taken by value because it is sorted. With 80 samples the median is v[40] and the
// p99 index is min(79, 79) = 79. With 30 samples the p99 index is min(29, 29) = 29, the slowest
// sample. With one sample both values are that sample. Empty input leaves both at 0.
Stats stats_of(std::vector<double> v, std::size_t ok) {
    Stats s;
    s.count = v.size();
    s.ok = ok;
    if (v.empty()) return s;
    std::sort(v.begin(), v.end());
    s.median = v[v.size() / 2];
    s.p99 = v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * 0.99))];
    return s;
}

// Finds the line starting with `field`, for example "VmRSS:   51234 kB". std::stol skips the
// spaces and stops at " kB", giving KiB. The result is -1 when the field or the process is gone.
long status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// `clients` threads, each sending `per_client` requests made by `make`.
template <class Make>
Stats load(const ServerProcess& server, const std::string& cookie, int clients, int per_client, Make make) {
    // Each thread fills its own vector and merges it under the mutex only once at the end, so no
    // lock is taken inside the timed loop.
    std::vector<double> all;
    std::mutex m;
    std::atomic<std::size_t> ok{0};
    std::vector<std::thread> threads;
    // The lambda captures by reference, so `make`, `all` and `ok` are shared by every thread. This
    // holds only because all threads are joined before returning, and `make` must tolerate
    // concurrent calls.
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&] {
            // One Client per thread means one kept-alive connection per simulated client across
            // its `per_client` requests.
            Client client;
            client.base = server.base();
            client.cookie = cookie;
            client.ca = server.ca_file();
            std::vector<double> mine;
            for (int i = 0; i < per_client; ++i) {
                const auto start = Clock::now();
                // The time is recorded whether or not `make` succeeded, so failed requests enter
                // the percentiles too.
                if (make(client)) ++ok;
                mine.push_back(ms_since(start));
            }
            std::lock_guard lock(m);
            all.insert(all.end(), mine.begin(), mine.end());
        });
    for (auto& t : threads) t.join();
    return stats_of(std::move(all), ok);
}

void run_backend(const std::string& name, const std::string& database, const json& doc) {
    const std::string dir = tarvo::testing::make_temp_dir("tarvo-bench");
    const std::string site = dir + "/site";
    std::filesystem::create_directories(site);
    // The stored form has no revision; the line below splices revision 2 in front by replacing the
    // opening brace. For example, "{\"a\":1}" becomes "{\"revision\":2,\"a\":1}".
    json stored = doc;
    stored.erase("revision");
    const std::string put_body = doc.dump();
    const auto editable = tarvo::bench::editable_text(doc);
    // Counts PUT attempts across every thread and every round; its parity decides which saves get
    // the extra letter.
    std::atomic<long> saves{0};
    // The bytes GET "/api/state" answers at revision 2, as a static file.
    const std::string get_bytes = "{\"revision\":2," + stored.dump().substr(1);
    std::ofstream(site + "/index.html") << "<!doctype html><div id=root></div>";
    std::ofstream(site + "/state.json") << get_bytes;

    // The default thread count of this machine (four per processor, at least 32).
    const std::string threads = std::to_string(std::max(32u, 4 * std::thread::hardware_concurrency()));
    ServerProcess server(TARVO_SERVER_BINARY, dir + "/data", database, {"--static", site, "--threads", threads});
    if (!server.start()) {
        std::printf("%s: server did not start\n", name.c_str());
        return;
    }
    // The Set-Cookie of the account setup is the session used by every later authenticated
    // request.
    const auto setup = server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})");
    const std::string cookie = setup.set_cookie;
    const auto first = server.request("PUT", "/api/state", cookie, put_body);
    // A failed first PUT is only printed, and the run continues.
    if (first.status != 200) std::printf("%s: first PUT %ld %s\n", name.c_str(), first.status, first.body.c_str());
    (void)server.request("GET", "/api/state", cookie);
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const pid_t pid = server.pid();
    std::printf("\n== %s: document %.1f MiB; server memory at rest %.1f MiB (RSS)\n", name.c_str(),
                put_body.size() / 1048576.0, status_kib(pid, "VmRSS:") / 1024.0);

    std::string got;
    // With a single client there is no race on `got`, which ends up holding the body of the last
    // of the 30 answers.
    const Stats api_get = load(server, cookie, 1, 30, [&](Client& c) {
        std::string body;
        const bool ok = c.call("GET", "/api/state", nullptr, &body) == 200;
        got = std::move(body);
        return ok;
    });
    // The comparison is byte for byte, and a mismatch is only reported.
    if (got != get_bytes) std::printf("   (GET answer differs from the static copy: %zu vs %zu bytes)\n", got.size(), get_bytes.size());
    // An empty cookie: the static copy is fetched without a session.
    const Stats file_get = load(server, "", 1, 30, [&](Client& c) { return c.call("GET", "/state.json", nullptr, nullptr) == 200; });
    std::printf("   1 client: GET /api/state median %.1f ms vs the same bytes as /state.json %.1f ms: ratio %.2f\n",
                api_get.median, file_get.median, api_get.median / file_get.median);

    // Seeds the shared revision from the last GET answer, or with 2 when that body was empty. All
    // PUT threads read it to build their bodies.
    std::atomic<std::int64_t> revision{json::parse(got.empty() ? "{\"revision\":2}" : got)["revision"].get<std::int64_t>()};
    std::printf("   %-8s %-28s %-40s\n", "clients", "GET median / p99 (ms)", "PUT median / p99 (ms), saved / 409");
    long peak = 0;
    for (const int clients : {1, 20, 200}) {
        // 1 client sends 20 requests, 20 clients send 4 each (80), and 200 clients send 2 each
        // (400).
        const int per_client = clients == 1 ? 20 : clients == 20 ? 4 : 2;
        const Stats get = load(server, cookie, clients, per_client,
                               [&](Client& c) { return c.call("GET", "/api/state", nullptr, nullptr) == 200; });
        // Concurrent PUTs often carry the same revision, so the losers get 409. These count as not
        // ok and are not printed.
        const Stats put = load(server, cookie, clients, per_client, [&](Client& c) {
            // The document text with the revision spliced in front (a copy of
            // the parsed document per client would cost more than the
            // server), a name one letter longer on every other save, as a
            // real edit.
            std::string text = tarvo::bench::put_body(editable, revision.load());
            // Odd values of the counter (1st, 3rd, … save) get a '+'. The offset is counted from
            // the end of `text`, so the length of the spliced revision prefix, which grows with
            // its digits, does not shift the position. This holds as long as `text` ends with
            // `editable.text`.
            if (++saves % 2) text.insert(text.size() - editable.text.size() + editable.edit_at, 1, '+');
            std::string answer;
            const long status = c.call("PUT", "/api/state", &text, &answer);
            if (status != 200) {
                if (status != 409) std::printf("   PUT answered %ld: %.200s\n", status, answer.c_str());
                return false;
            }
            // The revision the server assigned to this save, taken from its answer.
            const std::int64_t next = json::parse(answer)["revision"].get<std::int64_t>();
            std::int64_t seen = revision.load();
            // Only ever raises the shared revision. If another thread already stored a higher one,
            // `seen >= next` ends the loop. A failed or spurious compare_exchange_weak reloads
            // `seen` and retries.
            while (seen < next && !revision.compare_exchange_weak(seen, next)) {
            }
            return true;
        });
        // VmHWM is the peak RSS since the process started, so it is read after each round and the
        // largest reading is kept.
        peak = std::max(peak, status_kib(pid, "VmHWM:"));
        // `put.count - put.ok` counts every non-200 PUT: mostly 409s, but also other statuses and
        // transport failures.
        std::printf("   %-8d %8.1f / %-17.1f %8.1f / %-10.1f %zu / %zu\n", clients, get.median, get.p99, put.median,
                    put.p99, put.ok, put.count - put.ok);
    }
    std::printf("   server memory: peak %.1f MiB (VmHWM, through the 200-client load), now %.1f MiB\n", peak / 1024.0,
                status_kib(pid, "VmRSS:") / 1024.0);

    // The sign-ins are sequential, so each time is one password verification plus the request
    // itself.
    std::vector<double> logins;
    for (int i = 0; i < 10; ++i) {
        const auto start = Clock::now();
        (void)server.request("POST", "/api/auth/login", {}, R"({"username":"admin","password":"segredo-forte"})");
        logins.push_back(ms_since(start));
    }
    std::printf("   POST /api/auth/login median %.1f ms (10 sign-ins)\n", stats_of(logins, 0).median);
    // The temporary directory holds both the data directory and the static site, so everything is
    // removed together.
    server.stop();
    tarvo::testing::remove_tree(dir);
}

}  // namespace

int main() {
    // Line buffering shows each result as soon as it is printed, even when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // libcurl's global initialisation must run once, before any thread creates a handle.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    // The secrets are initialised before any password call below.
    tarvo::server::init_secrets();
    const auto cost = tarvo::server::password_cost();
    std::vector<double> hash_ms, verify_ms;
    std::string hash;
    // Five rounds, each timing the hash and the verification separately. Each verification checks
    // the hash made in the same round.
    for (int i = 0; i < 5; ++i) {
        auto start = Clock::now();
        hash = *tarvo::server::hash_password("segredo-forte");
        hash_ms.push_back(ms_since(start));
        start = Clock::now();
        (void)tarvo::server::verify_password(hash, "segredo-forte");
        verify_ms.push_back(ms_since(start));
    }
    // `memlimit` is in bytes, so integer division by 1048576 prints whole MiB.
    std::printf("Argon2id (libsodium crypto_pwhash, interactive): opslimit %llu, memlimit %zu MiB, 1 lane: hash median "
                "%.1f ms, verify median %.1f ms\n",
                cost.opslimit, cost.memlimit / 1048576, stats_of(hash_ms, 0).median, stats_of(verify_ms, 0).median);

    // One document is built once and used for both backends.
    const json doc = make_document();
    // An empty database string is passed for the SQLite run.
    run_backend("SQLite", "", doc);
    if (const auto base = PostgresDatabase::base()) {
        // `pg` lives until the PostgreSQL run has finished.
        PostgresDatabase pg(*base);
        run_backend("PostgreSQL", pg.conninfo(), doc);
    } else {
        std::printf("\nPostgreSQL: TARVO_TEST_POSTGRES not set (bench/server/run.sh starts one)\n");
    }
    return 0;
}
