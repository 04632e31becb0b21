// Attacks without an account at full size against the real server on SQLite
// and PostgreSQL, each beside a signed-in client that keeps working: its
// session and small-save latencies (median, 99th percentile) against the
// 200 ms bound, the server's memory at rest, at its peak and 10 s after
// against rest + 256 MiB, and whether the administrator still signs in.
//   bench_attack [RUNS [ATTACK]]   (ATTACK: a row's number from 1, all when
//   absent; PostgreSQL too when TARVO_TEST_POSTGRES is set;
//   TARVO_BENCH_SERVER runs another tarvo-server binary, an older build)
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server_process.h"
#include "tls_client.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;
using namespace tarvo::testing;

const std::string kBinary = std::getenv("TARVO_BENCH_SERVER") ? std::getenv("TARVO_BENCH_SERVER") : TARVO_SERVER_BINARY;
const std::string kPassword = "segredo-forte";
constexpr double kLatencyBound = 200;  // ms, the signed-in client's p99
constexpr long kMemoryBound = 256;     // MiB above rest, while it runs
// The clean address the administrator signs in from afterwards (through
// the trusted proxy, as a reverse proxy would pass it).
const std::string kCleanAddress = "X-Forwarded-For: 10.200.0.1";

std::string small_state(long revision, int edit) {
    json employees = json::array();
    for (int i = 0; i < 20; ++i)
        employees.push_back({{"id", 1700000000000LL + i}, {"employee", "Funcionário " + std::to_string(i)},
                             {"store", "Loja Centro"}, {"role", "Operador de caixa"}});
    employees[0]["phone"] = "(47) 9" + std::to_string(10000000 + edit);  // the edit
    return json{{"revision", revision},
                {"employees", employees},
                {"events", json::array()},
                {"occurrences", json::array()},
                {"stores", {"Loja Centro"}},
                {"positions", {"Operador de caixa"}},
                {"unregisteredReasons", json::array()},
                {"settings", json::object()}}
        .dump();
}

// What a run of one attack left behind.
struct Outcome {
    std::vector<double> session, save;  // ms
    long failed = 0;                    // signed-in requests not answered 2xx
    long rest = 0, peak = 0, after = 0;  // KiB
    bool admin_in = false;
    std::string note;  // what the attack itself saw
};

struct Scene {
    const ServerProcess& server;
    int port() const { return port_of(server.base()); }
    std::string head(const std::string& request_line, const std::string& fields) const {
        return request_line + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
               "\r\nContent-Type: application/json\r\nOrigin: https://127.0.0.1:" + std::to_string(port()) + "\r\n" +
               fields + "\r\n";
    }
};

// Statuses an attack saw, counted under a lock.
struct Tally {
    std::mutex mutex;
    std::map<std::string, long> counts;
    void add(const std::string& what, long n = 1) {
        std::lock_guard lock(mutex);
        counts[what] += n;
    }
    std::string text() {
        std::string out;
        for (const auto& [what, n] : counts) out += (out.empty() ? "" : " ") + what + "×" + std::to_string(n);
        return out;
    }
};

void in_parallel(int count, const std::function<void(int)>& job) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(job, i);
    for (auto& t : threads) t.join();
}

// 100 connections at a time from one address, each a save without a cookie
// of 20 MiB that sends its body until the server answers or closes; waves of
// them for 10 s.
void large_bodies(const Scene& s, bool expect, Tally& tally) {
    const auto end = Clock::now() + 10s;
    const std::string piece(256 * 1024, ' ');
    std::atomic<long> bytes{0};
    while (Clock::now() < end) {
        in_parallel(100, [&](int) {
            TlsClient conn(s.port(), s.server.ca_file(), "127.0.0.2");
            const std::string fields =
                std::string("Content-Length: 20971520\r\n") + (expect ? "Expect: 100-continue\r\n" : "");
            if (!conn.ok() || !conn.send(s.head("PUT /api/state", fields))) return tally.add("no connection");
            std::size_t sent = 0;
            while (sent < 20971520 && !conn.readable(0ms) && conn.send(piece)) sent += piece.size();
            bytes += static_cast<long>(sent);
            const auto answers = conn.answers(1, 5s);
            tally.add(answers.empty() ? "none" : std::to_string(answers[0].status));
        });
    }
    tally.add("MiB-sent", bytes / (1 << 20));
}

// 1,010 sign-in heads announcing 1,000 bytes, then one byte every 5 s, from
// eight addresses (so that no address's own limit stops them first); a
// connection the server cut is opened again at once.
void slow_sign_ins(const Scene& s, Tally& tally) {
    const auto open = [&](int i) {
        auto c = std::make_unique<TlsClient>(s.port(), s.server.ca_file(), "127.0.0." + std::to_string(2 + i % 8));
        if (c->ok()) c->send(s.head("POST /api/auth/login", "Content-Length: 1000\r\n"));
        return c;
    };
    std::vector<std::unique_ptr<TlsClient>> slow;
    for (int i = 0; i < 1010; ++i) slow.push_back(open(i));
    const auto end = Clock::now() + 30s;
    while (Clock::now() < end) {
        std::this_thread::sleep_for(5s);
        long cut = 0;
        for (std::size_t i = 0; i < slow.size(); ++i) {
            if (slow[i]->ok() && !slow[i]->readable(0ms) && slow[i]->send("{")) continue;
            ++cut;
            slow[i] = open(static_cast<int>(i));
        }
        tally.add("reopened", cut);
    }
}

// 64 sign-ins at a time from one address, each with a new random name,
// for 20 s.
void sign_in_flood(const Scene& s, Tally& tally) {
    const auto end = Clock::now() + 20s;
    in_parallel(64, [&](int i) {
        std::mt19937_64 random(static_cast<unsigned long>(i) * 7919 + 1);
        while (Clock::now() < end) {
            const std::string body =
                json{{"username", "n" + std::to_string(random())}, {"password", "errada00"}}.dump();
            TlsClient conn(s.port(), s.server.ca_file(), "127.0.0.3");
            if (!conn.ok() ||
                !conn.send(s.head("POST /api/auth/login", "Connection: close\r\nContent-Length: " +
                                                              std::to_string(body.size()) + "\r\n") +
                           body)) {
                tally.add("no connection");
                continue;
            }
            const auto answers = conn.answers(1, 30s);
            tally.add(answers.empty() ? "none" : std::to_string(answers[0].status));
        }
    });
}

// 21 addresses × 5 wrong passwords for the administrator.
void admin_guesses(const Scene& s, Tally& tally) {
    in_parallel(21, [&](int i) {
        for (int k = 0; k < 5; ++k) {
            const Reply r = s.server.request("POST", "/api/auth/login", {},
                                             json{{"username", "admin"}, {"password", "errada" + std::to_string(k)}}.dump(),
                                             "self", "application/json",
                                             {"X-Forwarded-For: 10.4.0." + std::to_string(i + 1)});
            tally.add(std::to_string(r.status));
        }
    });
}

struct Attack {
    const char* name;
    std::vector<std::string> flags;
    std::function<void(const Scene&, Tally&)> run;
};

const std::vector<Attack>& attacks() {
    static const std::vector<Attack> table = {
        {"100 x 20 MiB PUT, no cookie", {}, [](const Scene& s, Tally& t) { large_bodies(s, false, t); }},
        {"100 x 20 MiB PUT, Expect", {}, [](const Scene& s, Tally& t) { large_bodies(s, true, t); }},
        {"1,010 slow sign-ins", {}, slow_sign_ins},
        {"64 sign-ins, new names", {}, sign_in_flood},
        {"21 x 5 wrong for admin", {}, admin_guesses},
    };
    return table;
}

long rss(const ServerProcess& server) { return server_memory_kib(server.pid(), "VmRSS:"); }

Outcome run_attack(const Attack& attack, const std::string& database) {
    Outcome out;
    const std::string dir = make_temp_dir("tarvo-attack");
    {
        std::vector<std::string> flags{"--threads", std::to_string(std::max(32u, 4 * std::thread::hardware_concurrency())),
                                       "--trusted-proxy", "127.0.0.1"};
        flags.insert(flags.end(), attack.flags.begin(), attack.flags.end());
        ServerProcess server(kBinary, dir, database, flags);
        if (!server.start()) {
            out.note = "the server did not start";
            return out;
        }
        const Reply setup = server.request("POST", "/api/auth/setup", {},
                                           json{{"username", "admin"}, {"password", kPassword}}.dump());
        const std::string cookie = setup.set_cookie;
        long revision = server.request("GET", "/api/state", cookie).json().value("revision", 0L);
        int edit = 0;
        // One round of the signed-in client: its session, then a small save.
        const auto round = [&](bool measured) {
            auto start = Clock::now();
            const long session = server.request("GET", "/api/auth/session", cookie).status;
            const double session_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            start = Clock::now();
            const Reply saved = server.request("PUT", "/api/state", cookie, small_state(revision, ++edit));
            const double save_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            if (saved.status == 200) revision = saved.json().value("revision", revision);
            if (!measured) return;
            out.session.push_back(session_ms);
            out.save.push_back(save_ms);
            out.failed += (session != 200) + (saved.status != 200);
        };
        for (int i = 0; i < 5; ++i) round(false);
        std::this_thread::sleep_for(1s);
        out.rest = rss(server);
        // The peak is the kernel's high-water mark from here on (sampled too,
        // in case the reset is not allowed).
        { std::ofstream("/proc/" + std::to_string(server.pid()) + "/clear_refs") << "5"; }

        std::atomic<bool> done{false};
        std::atomic<long> sampled{out.rest};
        std::thread sampler([&] {
            while (!done) {
                sampled = std::max(sampled.load(), rss(server));
                std::this_thread::sleep_for(10ms);
            }
        });
        std::thread beside([&] {
            while (!done) {
                round(true);
                std::this_thread::sleep_for(20ms);
            }
        });
        Tally tally;
        // The attackers would be other machines: here their work (TLS, the
        // bodies) runs at the lowest priority, in threads of its own, so that
        // the signed-in client measures the server rather than them.
        std::thread([&] {
            setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
            attack.run(Scene{server}, tally);
        }).join();
        done = true;
        beside.join();
        sampler.join();
        out.peak = std::max(sampled.load(), server_memory_kib(server.pid(), "VmHWM:"));
        out.note = tally.text();

        const Reply admin = server.request("POST", "/api/auth/login", {},
                                           json{{"username", "admin"}, {"password", kPassword}}.dump(), "self",
                                           "application/json", {kCleanAddress});
        out.admin_in = admin.status == 200;
        if (!out.admin_in) out.note += " admin:" + std::to_string(admin.status);
        std::this_thread::sleep_for(10s);
        out.after = rss(server);
    }
    remove_tree(dir);
    return out;
}

double percentile(std::vector<double> v, int p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, v.size() * static_cast<std::size_t>(p) / 100)];
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Figures {
    double session50, session99, save50, save99, rest, peak, after;
    bool admin_in;
    long failed;
    double p99() const { return std::max(session99, save99); }
};

Figures figures_of(const Outcome& o) {
    return {percentile(o.session, 50), percentile(o.session, 99), percentile(o.save, 50), percentile(o.save, 99),
            o.rest / 1024.0, o.peak / 1024.0, o.after / 1024.0, o.admin_in, o.failed};
}

void print_header() {
    std::printf("%-28s %-8s %15s %15s %9s %20s %11s %5s %6s\n", "attack", "backend", "session p50/99",
                "save p50/99", "p99/200", "RSS rest/peak/after", "+peak/256", "admin", "failed");
}

void print_row(const std::string& attack, const std::string& backend, const Figures& f, const std::string& admin,
               const std::string& note) {
    std::printf("%-28s %-8s %7.1f/%-7.1f %7.1f/%-7.1f %9.2f %6.0f/%5.0f/%-7.0f %11.2f %5s %6ld %s\n", attack.c_str(),
                backend.c_str(), f.session50, f.session99, f.save50, f.save99, f.p99() / kLatencyBound, f.rest, f.peak,
                f.after, (f.peak - f.rest) / kMemoryBound, admin.c_str(), f.failed, note.c_str());
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
    const std::size_t only = argc > 2 ? static_cast<std::size_t>(std::atoi(argv[2])) : 0;
    std::vector<std::string> backends{"sqlite"};
    if (PostgresDatabase::base()) backends.push_back("postgres");
    else std::fprintf(stderr, "%s: only SQLite\n", kNoTestPostgres);

    std::map<std::pair<std::size_t, std::string>, std::vector<Figures>> all;
    std::printf("Each run (ms; MiB; the machine may be shared):\n");
    print_header();
    for (int run = 0; run < runs; ++run) {
        for (std::size_t a = 0; a < attacks().size(); ++a) {
            if (only && a + 1 != only) continue;
            // Backends interleaved, so that load from elsewhere hits both alike.
            for (const std::string& backend : backends) {
                std::unique_ptr<PostgresDatabase> pg;
                const auto database = backend_database(backend, pg);
                const Outcome o = run_attack(attacks()[a], database.value_or(""));
                const Figures f = figures_of(o);
                all[{a, backend}].push_back(f);
                print_row(attacks()[a].name, backend, f, f.admin_in ? "yes" : "NO", o.note);
            }
        }
    }

    std::printf("\nMedians of %d runs (%u cores; bounds: signed-in p99 < %.0f ms, peak < rest + %ld MiB):\n", runs,
                std::thread::hardware_concurrency(), kLatencyBound, kMemoryBound);
    print_header();
    bool within = true;
    for (std::size_t a = 0; a < attacks().size(); ++a) {
        if (only && a + 1 != only) continue;
        for (const std::string& backend : backends) {
            const auto& list = all[{a, backend}];
            const auto pick = [&](double Figures::*field) {
                std::vector<double> v;
                for (const Figures& f : list) v.push_back(f.*field);
                return median(v);
            };
            Figures m{pick(&Figures::session50), pick(&Figures::session99), pick(&Figures::save50),
                      pick(&Figures::save99),    pick(&Figures::rest),      pick(&Figures::peak),
                      pick(&Figures::after),     true,                      0};
            long in = 0;
            for (const Figures& f : list) {
                in += f.admin_in;
                m.failed += f.failed;
            }
            print_row(attacks()[a].name, backend, m, std::to_string(in) + "/" + std::to_string(list.size()), "");
            within = within && m.p99() < kLatencyBound && m.peak - m.rest < kMemoryBound &&
                     in == static_cast<long>(list.size());
        }
    }
    std::printf("%s\n", within ? "All within the bounds." : "A bound was broken (see above).");
    return within ? 0 : 1;
}
