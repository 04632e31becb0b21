// Clients without an account (and signed-in ones saving stale documents)
// trying to exhaust the server's memory, connections or workers, against the
// real process on both backends: during each attack a signed-in client beside
// it is answered, the server's memory stays bounded, and afterwards it comes
// back near where it rested. Sizes are small; bench/server runs the full ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

#include "server_process.h"
#include "tls_client.h"

namespace tarvo::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const std::string kBinary = TARVO_SERVER_BINARY;

// Builds the state document as text with "revision" first. A dump of the json object alone would
// put its keys in sorted order, after "positions". Here the revision sits within the first bytes
// sent, which the stale-save attack relies on when it sends only the head and 200 body bytes. The
// one employee's name of `padding` bytes sets the size: padding 8 << 20 gives a document of a
// little over 8 MiB.
std::string state_doc(std::int64_t revision, std::size_t padding) {
    json doc = {{"employees", {{{"id", 1}, {"employee", std::string(padding, 'a')}}}},
                {"events", json::array()},
                {"occurrences", json::array()},
                {"stores", {"Loja Centro"}},
                {"positions", json::array()},
                {"unregisteredReasons", json::array()},
                {"settings", json::object()}};
    // substr(1) drops the dump's opening brace, so revision 5 yields text starting
    // {"revision":5,"employees":...
    return "{\"revision\":" + std::to_string(revision) + "," + doc.dump().substr(1);
}

// Passed to every attack: the running server and the administrator's session cookie taken from
// set-up.
struct Scene {
    const ServerProcess& server;
    std::string cookie;
    int port() const { return port_of(server.base()); }
    // The head ends with the empty line, so body bytes can follow it directly; each entry of
    // `fields` must carry its own trailing \r\n, since they are joined as given.
    std::string head(const std::string& request_line, const std::string& fields) const {
        return request_line + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port()) +
               "\r\nContent-Type: application/json\r\n" + fields + "\r\n";
    }
    // An Origin naming the server's own host and port, as a page served by it would send.
    std::string origin() const { return "Origin: https://127.0.0.1:" + std::to_string(port()) + "\r\n"; }
};

// What went wrong during an attack, said once per kind.
struct Faults {
    // Attack jobs run on many threads at once, so every add takes the lock; the search keeps 24
    // threads failing alike down to one reported failure.
    std::mutex mutex;
    std::vector<std::string> seen;
    void add(const std::string& what) {
        std::lock_guard lock(mutex);
        if (std::find(seen.begin(), seen.end(), what) == seen.end()) seen.push_back(what);
    }
};

// Sends `head`, then body bytes until the server answers; the answer must
// come before `most` bytes went out (the system's socket buffers take a few
// MiB the server never reads), with `status` (no 100 Continue first).
void refused_early(const Scene& s, const std::string& head, int status, std::size_t most, Faults& faults) {
    TlsClient conn(s.port(), s.server.ca_file());
    // A failed connection or head send counts as a fault and ends this attempt, since nothing can
    // be measured on it.
    if (!conn.ok() || !conn.send(head)) return faults.add("no connection");
    const std::string piece(64 * 1024, ' ');
    // Sends 64 KiB pieces until the server has something to read (checked without waiting), `most`
    // is reached, or a send fails. With most at 16 << 20 that is at most 256 pieces.
    std::size_t sent = 0;
    while (sent < most && !conn.readable(0ms) && conn.send(piece)) sent += piece.size();
    // Waits up to 5 s for one answer. A missing answer, a wrong status and reaching `most` are
    // separate faults, so one attempt can report more than one.
    const auto answers = conn.answers(1, 5s);
    if (answers.empty()) return faults.add("no answer after " + std::to_string(sent) + " bytes");
    if (answers[0].status != status) faults.add("answered " + std::to_string(answers[0].status));
    if (sent >= most) faults.add("the body was read: " + std::to_string(sent) + " bytes");
}

// Runs job(0) … job(count - 1), each on its own thread, and joins them all, so an attack's run
// returns only once every job has ended.
void in_parallel(int count, const std::function<void(int)>& job) {
    std::vector<std::thread> threads;
    for (int i = 0; i < count; ++i) threads.emplace_back(job, i);
    for (auto& t : threads) t.join();
}

// `flags` are extra server command-line arguments. `run` is called once on the test thread while a
// signed-in client polls beside it.
struct Attack {
    const char* what;
    std::vector<std::string> flags;
    long rss_bound_mib;  // above rest, while it runs
    std::function<void(const Scene&, Faults&)> run;
};

// The test parameter indexes this table. The Range(0, 4) in the instantiation must match its four
// entries.
const std::vector<Attack>& attacks() {
    static const std::vector<Attack> table = {
        {"large bodies without an account are refused from their head",
         {},
         64,
         [](const Scene& s, Faults& faults) {
             // With 24 jobs, i % 2 toggles Expect and i % 3 picks the refusal, so each of the six
             // combinations occurs four times.
             in_parallel(24, [&](int i) {
                 // Announces 20 MiB while refused_early gives up at 16 MiB, so a server that reads
                 // the whole body before answering is caught.
                 const std::string length = "Content-Length: 20971520\r\n";
                 const std::string expect = i % 2 ? "Expect: 100-continue\r\n" : "";
                 switch (i % 3) {
                     case 0:  // no Origin: 403
                         return refused_early(s, s.head("PUT /api/state", length + expect), 403, 16 << 20, faults);
                     case 1:  // no cookie: 401
                         return refused_early(s, s.head("PUT /api/state", length + expect + s.origin()), 401,
                                              16 << 20, faults);
                     default:  // a made-up session: 401 once it is looked up
                         return refused_early(
                             s, s.head("PUT /api/state", length + expect + s.origin() + "Cookie: tarvo_session=x\r\n"),
                             401, 16 << 20, faults);
                 }
             });
         }},
        {"trickled sign-in bodies at the connection cap give way to a signed-in user",
         {"--max-connections", "40", "--max-connections-per-address", "30"},
         64,
         [](const Scene& s, Faults& faults) {
             // Opens 60 connections, more than the 40 in all and 30 per address the flags allow.
             // Each sends a sign-in head promising 1000 body bytes; send results are ignored, so
             // connections the server turns away simply fail.
             std::vector<std::unique_ptr<TlsClient>> slow;
             for (int i = 0; i < 60; ++i) {
                 slow.push_back(std::make_unique<TlsClient>(s.port(), s.server.ca_file()));
                 slow.back()->send(s.head("POST /api/auth/login", "Content-Length: 1000\r\n" + s.origin()));
             }
             // Eight rounds 300 ms apart each send one byte per connection, about 2.4 s in which
             // no body gets near its 1000 bytes. This attack records no faults of its own: it is
             // judged only by the signed-in client beside it and by memory.
             for (int round = 0; round < 8; ++round) {
                 for (auto& c : slow) c->send("{");
                 std::this_thread::sleep_for(300ms);
             }
             (void)faults;
         }},
        {"parallel sign-ins with new names from one address",
         {},
         // Each password check holds 64 MiB while it runs: however many
         // cores the machine has, a flood stays inside the server's budget.
         256,
         [](const Scene& s, Faults& faults) {
             // Sends 64 concurrent sign-ins under the names nome0 … nome63, none of them an
             // existing user, each with a wrong password. Any answer other than 401, 429 or 503 is
             // a fault.
             in_parallel(64, [&](int i) {
                 const long status = s.server
                                         .request("POST", "/api/auth/login", {},
                                                  json{{"username", "nome" + std::to_string(i)},
                                                       {"password", "errada00"}}
                                                      .dump())
                                         .status;
                 if (status != 401 && status != 429 && status != 503)
                     faults.add("sign-in answered " + std::to_string(status));
             });
         }},
        {"stale saves are refused before their bodies are read",
         {},
         128,
         [](const Scene& s, Faults& faults) {
             // Reads the revision the document is on now. The stale document, one below it and
             // over 16 MiB, is built once and only read by the threads.
             const auto current = s.server.request("GET", "/api/state", s.cookie).json()["revision"].get<long>();
             const std::string stale = state_doc(current - 1, 16 << 20);
             in_parallel(12, [&](int i) {
                 // Job 0 makes a real 8 MiB save on the current revision; either 200 or 409 is
                 // accepted from it.
                 if (i == 0) {
                     const long status = s.server.request("PUT", "/api/state", s.cookie, state_doc(current, 8 << 20)).status;
                     if (status != 200 && status != 409) faults.add("the current save answered " + std::to_string(status));
                     return;
                 }
                 // The other eleven jobs send the full stale Content-Length and the first 200
                 // bytes, which hold the revision. The 15 << 20 limit lies below the body's size,
                 // so a 409 given only after reading everything is a fault.
                 refused_early(s,
                               s.head("PUT /api/state", "Content-Length: " + std::to_string(stale.size()) + "\r\n" +
                                                            s.origin() + "Cookie: " + s.cookie + "\r\n") +
                                   stale.substr(0, 200),
                               409, 15 << 20, faults);
             });
         }},
    };
    return table;
}

// Parameter: backend name and index into attacks().
class Abuse : public ::testing::TestWithParam<std::tuple<std::string, std::size_t>> {};

TEST_P(Abuse, TheSignedInClientIsServedAndMemoryStaysBounded) {
    const auto& [backend, index] = GetParam();
    const Attack& attack = attacks().at(index);
    SCOPED_TRACE(attack.what);
    // pg owns any PostgreSQL database made for the postgres backend. An empty result means no test
    // PostgreSQL is configured, and the test is skipped.
    std::unique_ptr<PostgresDatabase> pg;
    const auto database = backend_database(backend, pg);
    if (!database) GTEST_SKIP() << kNoTestPostgres;
    const std::string dir = make_temp_dir("tarvo-abuse");
    {
        // The server lives in this inner scope so it has stopped before its data folder is removed
        // below.
        ServerProcess server(kBinary, dir, *database, attack.flags);
        ASSERT_TRUE(server.start());
        const Reply setup =
            server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})");
        ASSERT_EQ(setup.status, 200);
        Scene scene{server, setup.set_cookie};
        // At rest with a document as large as the saves below.
        const auto first = server.request("GET", "/api/state", scene.cookie).json()["revision"].get<long>();
        ASSERT_EQ(server.request("PUT", "/api/state", scene.cookie, state_doc(first, 8 << 20)).status, 200);
        ASSERT_EQ(server.request("GET", "/api/state", scene.cookie).status, 200);
        // Rest is measured after the 8 MiB save and a read back, so that document's memory counts
        // as the baseline and not against an attack's bound.
        const long rest = server_memory_kib(server.pid(), "VmRSS:");

        // waits, peak and unanswered are written only by the beside thread and read after join,
        // which orders them. done alone is shared while both run, hence atomic.
        std::atomic<bool> done{false};
        std::vector<double> waits;
        long peak = rest, unanswered = 0;
        std::thread beside([&] {
            while (!done) {
                const auto start = Clock::now();
                // Every 20 ms makes a session check with the admin cookie; any status but 200
                // counts as unanswered. The same loop samples RSS in KiB for the peak.
                const long status = server.request("GET", "/api/auth/session", scene.cookie).status;
                waits.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
                if (status != 200) ++unanswered;
                peak = std::max(peak, server_memory_kib(server.pid(), "VmRSS:"));
                std::this_thread::sleep_for(20ms);
            }
        });
        Faults faults;
        attack.run(scene, faults);
        done = true;
        beside.join();
        for (const std::string& fault : faults.seen) ADD_FAILURE() << fault;

        ASSERT_FALSE(waits.empty());
        std::sort(waits.begin(), waits.end());
        // p99 index: 250 waits give 250 * 99 / 100 = 247. One wait gives 0, and the min keeps the
        // index in range.
        const double p99 = waits[std::min(waits.size() - 1, waits.size() * 99 / 100)];
        std::printf("[ %s | %s ] signed-in p99 %.0f ms over %zu requests, peak %+ld MiB\n", backend.c_str(),
                    attack.what, p99, waits.size(), (peak - rest) / 1024);
        // Answered at all, never refused or dropped; how fast is bench/server/attack.sh's figure (no
        // duration is asserted here, so a loaded machine cannot fail the test).
        EXPECT_EQ(unanswered, 0);
        // peak and rest are in KiB, so dividing by 1024 compares whole MiB with the attack's
        // bound.
        EXPECT_LT((peak - rest) / 1024, attack.rss_bound_mib);
        // Back near rest soon after.
        long after = 0;
        // Polls up to 50 times, 100 ms apart (about 5 s), for RSS to fall within 48 MiB of rest.
        // `after` keeps the last sample for the expectation below.
        for (int i = 0; i < 50; ++i) {
            after = server_memory_kib(server.pid(), "VmRSS:");
            if (after - rest < 48 * 1024) break;
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_LT((after - rest) / 1024, 48) << "rest " << rest / 1024 << " MiB";
        // After everything, the administrator's session still answers.
        EXPECT_EQ(server.request("GET", "/api/auth/session", scene.cookie).status, 200);
    }
    remove_tree(dir);
}

// Two backends times four attacks make eight tests, named like sqlite_0 … postgres_3.
INSTANTIATE_TEST_SUITE_P(Attacks, Abuse,
                         ::testing::Combine(::testing::Values("sqlite", "postgres"),
                                            ::testing::Range<std::size_t>(0, 4)),
                         [](const auto& info) {
                             return std::get<0>(info.param) + "_" + std::to_string(std::get<1>(info.param));
                         });

}  // namespace
}  // namespace tarvo::testing
