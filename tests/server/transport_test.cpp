// What a hostile or unlucky client does to the server's HTTPS layer, against
// the real process: every case must leave it answering everyone else.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>

#include "server_process.h"
#include "tls_client.h"

namespace tarvo::testing {
namespace {

using json = nlohmann::json;
using namespace std::chrono_literals;

// Path of the server executable, taken from the TARVO_SERVER_BINARY macro given at build time;
// every test starts this same binary.
const std::string kBinary = TARVO_SERVER_BINARY;

class Transport : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body runs, so no test body ever sees a server
    // that failed to start.
    void SetUp() override { ASSERT_TRUE(start()); }
    void TearDown() override {
        // The server process is stopped first, so its data directory is no longer in use when
        // remove_tree deletes it.
        server_.reset();
        remove_tree(dir_);
    }
    // Each call makes a fresh temporary data directory. Tests that need other flags first reset
    // server_ and remove dir_, then call start again with `extra`.
    bool start(std::vector<std::string> extra = {}) {
        dir_ = make_temp_dir("tarvo-transport");
        server_ = std::make_unique<ServerProcess>(kBinary, dir_, std::string{}, std::move(extra));
        return server_->start();
    }
    int port() const { return port_of(server_->base()); }
    // Each call opens a new TLS connection, trusting the server's own CA file; a null return is
    // not possible, but ok() tells whether the handshake worked.
    std::unique_ptr<TlsClient> client() const { return std::make_unique<TlsClient>(port(), server_->ca_file()); }
    // Raw requests add this Host line themselves, with the same host and port as the base URL.
    std::string host() const { return "Host: 127.0.0.1:" + std::to_string(port()) + "\r\n"; }
    bool healthy() const { return server_->request("GET", "/api/health").status == 200; }
    // Runs the first-time setup and keeps the session cookie it sets. On a fresh data directory
    // this is the first account, so each test calls it once at most.
    std::string admin_cookie() const {
        return server_->request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})")
            .set_cookie;
    }

    std::string dir_;
    std::unique_ptr<ServerProcess> server_;
};

TEST_F(Transport, MalformedOrAmbiguousHeadsAreRefusedWithASentence) {
    struct Case {
        const char* what;
        std::string head;  // after the request line
        int status;
    };
    // 150 short fields make a head the server must refuse as too large by field count, while each
    // line stays tiny.
    const std::string many_fields = [] {
        std::string h;
        for (int i = 0; i < 150; ++i) h += "X-Campo-" + std::to_string(i) + ": 1\r\n";
        return h;
    }();
    // Sign-in requests carry an Origin line; the length, encoding and size cases are all built on
    // this head so that only their framing differs.
    const std::string body_head = "POST /api/auth/login HTTP/1.1\r\nOrigin: x\r\n";
    const std::vector<Case> cases = {
        {"length and chunked", body_head + "Content-Length: 5\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nabcde\r\n0\r\n\r\n",
         400},
        {"chunked and length", body_head + "Transfer-Encoding: chunked\r\nContent-Length: 5\r\n\r\n", 400},
        {"two lengths", body_head + "Content-Length: 2\r\nContent-Length: 2\r\n\r\n{}", 400},
        {"a list of lengths", body_head + "Content-Length: 2, 2\r\n\r\n{}", 400},
        {"an encoding that is not chunked", body_head + "Transfer-Encoding: gzip\r\n\r\n", 400},
        {"a broken request line", "GET /api/health HTTP/9.9\r\n\r\n", 400},
        {"too many header fields", "GET /api/health HTTP/1.1\r\n" + many_fields + "\r\n", 431},
        {"one huge header", "GET /api/health HTTP/1.1\r\nX-Grande: " + std::string(40 * 1024, 'a') + "\r\n\r\n", 431},
        {"a very long address", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 414},
        {"a sign-in announcing 100 MB", body_head + "Content-Length: 104857600\r\n\r\n", 413},
        {"a file announcing a body", "GET /index.html HTTP/1.1\r\nContent-Length: 104857600\r\n\r\n", 413},
    };
    // Every case gets its own connection, because a refused request may close it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto conn = client();
        ASSERT_TRUE(conn->ok());
        // Host is spliced in right after the request line. For "GET /api/health HTTP/9.9\r\n\r\n",
        // find returns the index of the first CRLF; +2 keeps that CRLF, then Host, then the
        // remaining "\r\n" that ends the head.
        ASSERT_TRUE(conn->send(c.head.substr(0, c.head.find("\r\n") + 2) + host() + c.head.substr(c.head.find("\r\n") + 2)));
        // Exactly one answer is expected; a server that hung up without answering gives an empty
        // vector and fails here.
        const auto answers = conn->answers(1);
        ASSERT_EQ(answers.size(), 1u);
        EXPECT_EQ(answers[0].status, c.status) << answers[0].head;
        // Parsing with no callback and exceptions off yields a discarded value on bad JSON, so
        // is_object below is false instead of the test throwing.
        const json body = json::parse(answers[0].body, nullptr, false);
        EXPECT_TRUE(body.is_object() && body.contains("error") && !body["error"].get<std::string>().empty())
            << answers[0].body;
        // The refusal must be labelled as JSON in its head, not only shaped like it.
        EXPECT_NE(answers[0].head.find("application/json"), std::string::npos);
    }
    // After eleven refusals, an ordinary request on a new connection must still succeed.
    EXPECT_TRUE(healthy());
}

TEST_F(Transport, PipelinedRequestsAreAllAnsweredInOrder) {
    auto conn = client();
    ASSERT_TRUE(conn->ok());
    const std::string h = host();
    // Four requests in one write. The logout sends an Origin matching the server and an empty
    // body, and status is asked before any setup. Each has a distinct answer, so the checks below
    // also prove the order.
    ASSERT_TRUE(conn->send("GET /api/health HTTP/1.1\r\n" + h + "\r\n" +
                           "POST /api/auth/logout HTTP/1.1\r\n" + h + "Origin: https://127.0.0.1:" +
                           std::to_string(port()) + "\r\nContent-Length: 0\r\n\r\n" +
                           "GET /api/auth/status HTTP/1.1\r\n" + h + "\r\n" + "GET /api/nada HTTP/1.1\r\n" + h + "\r\n"));
    // answers() splits the stream by Content-Length, so four answers means each was framed
    // exactly.
    const auto answers = conn->answers(4);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].status, 200);
    EXPECT_EQ(json::parse(answers[0].body)["status"], "ok");
    EXPECT_EQ(answers[1].status, 200);
    EXPECT_EQ(json::parse(answers[1].body)["ok"], true);
    EXPECT_EQ(answers[2].status, 200);
    // No setup has run on this fresh server, so status reports that setup is still needed.
    EXPECT_EQ(json::parse(answers[2].body)["needsSetup"], true);
    EXPECT_EQ(answers[3].status, 404);
}

// A large body is read past the parser, straight from the socket: its first
// bytes may have come with the head, the rest in pieces of any size, on
// either protocol, and a request sent right behind it must still be read as
// the next one.
TEST_F(Transport, ALargeBodyIsReadWholeWhateverPiecesItComesInAndTheNextRequestAfterIt) {
    // Saving state needs a session, so setup runs once and its cookie goes into every raw request
    // below.
    const std::string cookie = admin_cookie();
    const std::string h =
        host() + "Cookie: " + cookie + "\r\nOrigin: https://127.0.0.1:" + std::to_string(port()) + "\r\n";
    struct Case {
        const char* what;
        std::size_t with_head;  // body bytes sent in the same write as the head
        std::size_t piece;      // then the rest in writes of this size
        // Cases that do not give a size send a name of 300,000 characters.
        std::size_t size = 300'000;
        int max_version = 0;
    };
    // SIZE_MAX in with_head makes `first` the whole body, so the loop below never runs and `piece`
    // is unused. SIZE_MAX in piece sends the whole remainder in one write.
    const std::vector<Case> cases = {
        {"all of it with the head", SIZE_MAX, 0},
        {"none with the head, then in small pieces", 0, 1000},
        {"a part with the head, then the rest at once", 70'000, SIZE_MAX},
        {"megabytes at once", 5'000, SIZE_MAX, 3'000'000},
        {"megabytes in uneven pieces over TLS 1.2", 100, 77'777, 2'000'000, TLS1_2_VERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Read again in every case, since each successful save raises the revision by one; a PUT
        // carrying an old revision would not be the case under test.
        const long long revision = server_->request("GET", "/api/state", cookie).json()["revision"];
        // Escapes and a text long enough to span many TLS records, in which a
        // piece lost, repeated or out of place shows.
        std::string filler(c.size, ' ');
        // Characters cycle a..w; for i = 0, 23, 46 the byte is 'a'. A piece lost, doubled or moved
        // therefore shifts the pattern and fails the comparison at the end.
        for (std::size_t i = 0; i < filler.size(); ++i) filler[i] = static_cast<char>('a' + i % 23);
        const std::string name = filler + "\\u00e9\\\"" + c.what;
        const std::string body = "{\"revision\":" + std::to_string(revision) + R"(,"employees":[{"id":1,"name":")" +
                                 name + R"("}],"events":[],"occurrences":[],"stores":[],"positions":[],)" +
                                 R"("unregisteredReasons":[]})";
        // Content-Length counts the body exactly as sent, escape text included.
        const std::string head = "PUT /api/state HTTP/1.1\r\n" + h +
                                 "Content-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) +
                                 "\r\n\r\n";
        // The follow-up read of state that must be parsed as a new request right after the body.
        const std::string next = "GET /api/state HTTP/1.1\r\n" + h + "\r\n";
        // The TLS version cap comes from the case; 0 leaves the newest version.
        auto conn = std::make_unique<TlsClient>(port(), server_->ca_file(), std::string{},
                                                ClientTuning{.max_version = c.max_version});
        ASSERT_TRUE(conn->ok());
        // With `with_head` = 70,000, `first` is 70,000 and the loop sends the rest. With SIZE_MAX,
        // min caps `first` at body.size().
        const std::size_t first = std::min(c.with_head, body.size());
        // `next` goes in the same write as the last body byte, wherever that falls, so the server
        // sees the next request glued to the body's end.
        ASSERT_TRUE(conn->send(head + body.substr(0, first) + (first == body.size() ? next : "")));
        // For "none with the head, then in small pieces", `at` starts at 0 and steps by 1000; the
        // last write is shorter and carries `next`.
        for (std::size_t at = first, n = 0; at < body.size(); at += n) {
            n = std::min(c.piece, body.size() - at);
            ASSERT_TRUE(conn->send(body.substr(at, n) + (at + n == body.size() ? next : "")));
        }
        // One answer for the PUT and one for the GET behind it.
        const auto answers = conn->answers(2);
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_EQ(answers[0].status, 200) << answers[0].body;
        EXPECT_EQ(answers[1].status, 200);
        const json stored = json::parse(answers[1].body, nullptr, false);
        ASSERT_TRUE(stored.is_object());
        // The save took effect once: exactly one more than the revision read before it.
        EXPECT_EQ(stored["revision"], revision + 1);
        EXPECT_EQ(stored["employees"][0]["name"], filler + "\u00e9\"" + c.what);
    }
    // A large body cut short: nothing is saved and the server serves on.
    const long long revision = server_->request("GET", "/api/state", cookie).json()["revision"];
    {
        // The connection is closed when this block ends, after only about 200,000 of the 500,000
        // announced body bytes were sent.
        auto conn = client();
        // The truncated JSON is never complete, so a save from it would show as a raised revision
        // below.
        ASSERT_TRUE(conn->send("PUT /api/state HTTP/1.1\r\n" + h + "Content-Length: 500000\r\n\r\n{\"revision\":" +
                               std::to_string(revision) + ",\"employees\":[" + std::string(200'000, ' ')));
    }
    // Unchanged revision: the body cut short was not saved.
    EXPECT_EQ(server_->request("GET", "/api/state", cookie).json()["revision"], revision);
    // Large bodies announced and barely begun hold memory for what came,
    // not for what was announced.
    {
        // Resident memory is read in KiB from the server's process status before any of the slow
        // uploads start.
        const long before = server_memory_kib(server_->pid(), "VmRSS:");
        std::vector<std::unique_ptr<TlsClient>> slow;
        // 20 clients announce 19,000,000 bytes each, 380 MB in all, but send only about 100 KB
        // each, about 2 MB in all.
        for (int i = 0; i < 20; ++i) {
            slow.push_back(client());
            ASSERT_TRUE(slow.back()->send("PUT /api/state HTTP/1.1\r\n" + h + "Content-Length: 19000000\r\n\r\n" +
                                          "{\"revision\":" + std::to_string(revision) + ",\"employees\":[" +
                                          std::string(100'000, ' ')));
        }
        // Gives the server time to read what was sent before memory is measured.
        std::this_thread::sleep_for(500ms);
        // 64 * 1024 KiB is 64 MiB; growth stays far below the 380 MB announced. The clients stay
        // open until the block ends, so their buffers are counted.
        EXPECT_LT(server_memory_kib(server_->pid(), "VmRSS:") - before, 64 * 1024);
    }
    EXPECT_TRUE(healthy());
}

// A large answer leaves in records of its own making: each must arrive whole
// and exact, framed by its length, with the connection kept or closed as
// the request's version asks.
TEST_F(Transport, LargeAnswersArriveWholeOnKeptAndClosingConnections) {
    // The state is made large once through the helper's own requests; the raw connections below
    // only read it.
    const std::string cookie = admin_cookie();
    const std::string h =
        host() + "Cookie: " + cookie + "\r\nOrigin: https://127.0.0.1:" + std::to_string(port()) + "\r\n";
    const long long revision = server_->request("GET", "/api/state", cookie).json()["revision"];
    // Not a multiple of a record, nor of anything else.
    const std::string name = std::string(250'001, 'b') + "fim";
    const auto saved = server_->request(
        "PUT", "/api/state", cookie,
        "{\"revision\":" + std::to_string(revision) + R"(,"employees":[{"id":1,"name":")" + name +
            R"("}],"events":[],"occurrences":[],"stores":[],"positions":[],"unregisteredReasons":[]})");
    ASSERT_EQ(saved.status, 200);
    // The reference body every large raw answer must equal byte for byte.
    const std::string expected = server_->request("GET", "/api/state", cookie).body;
    // Confirms the answer really is large before judging how it travels.
    ASSERT_GT(expected.size(), 250'000u);

    struct Case {
        const char* what;
        std::string requests;
        std::size_t answers;
        bool closes;
    };
    // One read of state over HTTP/1.1 with nothing asking to close.
    const std::string get = "GET /api/state HTTP/1.1\r\n" + h + "\r\n";
    const std::vector<Case> cases = {
        {"one kept-alive request", get, 1, false},
        {"three pipelined behind each other", get + get + get, 3, false},
        {"a large answer and a small one behind it", get + "GET /api/health HTTP/1.1\r\n" + h + "\r\n", 2, false},
        {"HTTP/1.0 without keep-alive", "GET /api/state HTTP/1.0\r\n" + h + "\r\n", 1, true},
        {"HTTP/1.1 asking to close", "GET /api/state HTTP/1.1\r\n" + h + "Connection: close\r\n\r\n", 1, true},
    };
    // Every case runs under both protocols, ten runs in all.
    for (const auto& [protocol, version] : {std::pair{"TLS 1.3", TLS1_3_VERSION}, {"TLS 1.2", TLS1_2_VERSION}})
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(protocol) + ": " + c.what);
        // An empty source string connects from the default address.
        auto conn = std::make_unique<TlsClient>(port(), server_->ca_file(), "", ClientTuning{.max_version = version});
        ASSERT_TRUE(conn->ok());
        // Checks that the cap was honored and that TLS 1.3 was actually available, so each run
        // really tests the protocol it names.
        ASSERT_EQ(conn->version(), version);
        ASSERT_TRUE(conn->send(c.requests));
        const auto answers = conn->answers(c.answers);
        ASSERT_EQ(answers.size(), c.answers);
        for (const auto& answer : answers) {
            EXPECT_EQ(answer.status, 200);
            // Only state answers are over 1000 bytes; the health answer in the third case is small
            // and only its status is checked.
            if (answer.body.size() > 1000) {
                EXPECT_EQ(answer.body, expected);
                // Checks the framing, not only the bytes: the head must announce the exact length
                // of the large answer.
                EXPECT_NE(answer.head.find("Content-Length: " + std::to_string(expected.size())), std::string::npos);
                EXPECT_NE(answer.head.find("Cache-Control: no-store"), std::string::npos);
            }
        }
        // A closing connection must become readable (the close) within 5 s, and a further read
        // must find no answer at all.
        if (c.closes) {
            EXPECT_TRUE(conn->readable(5s));
            EXPECT_TRUE(conn->answers(1, 1s).empty());
        } else {
            // A kept connection must still take and answer a new request after its large answers.
            ASSERT_TRUE(conn->send("GET /api/health HTTP/1.1\r\n" + h + "\r\n"));
            ASSERT_EQ(conn->answers(1).size(), 1u);
        }
    }
}

// The server's open sockets: its listener and one per connection.
int open_sockets(int pid) {
    // Counts entries under /proc/<pid>/fd whose link target begins with "socket:"; rfind at
    // position 0 is a prefix test.
    int n = 0;
    // Errors go into ec instead of throwing: an unreadable directory yields no entries, and a
    // failed read_symlink yields an empty path that does not match.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec))
        if (std::filesystem::read_symlink(entry.path(), ec).string().rfind("socket:", 0) == 0) ++n;
    return n;
}

// An answer of several MiB outgrows the socket's buffers: the server waits
// for a client that reads slowly or not at all, holding no copy of the
// answer and no thread, goes on where it stopped, and lets a client that
// leaves mid-answer go without a trace.
TEST_F(Transport, ALargeAnswerWaitsForASlowReaderAndEndsCleanlyWhenTheClientLeaves) {
    // As above, a session and a stored large name make GET /api/state a large answer.
    const std::string cookie = admin_cookie();
    const std::string h =
        host() + "Cookie: " + cookie + "\r\nOrigin: https://127.0.0.1:" + std::to_string(port()) + "\r\n";
    const long long revision = server_->request("GET", "/api/state", cookie).json()["revision"];
    // 6,000,004 characters, so the answer is several megabytes and outgrows the socket buffers on
    // both sides.
    const std::string name = std::string(6'000'001, 'c') + "fim";
    ASSERT_EQ(server_
                  ->request("PUT", "/api/state", cookie,
                            "{\"revision\":" + std::to_string(revision) + R"(,"employees":[{"id":1,"name":")" + name +
                                R"("}],"events":[],"occurrences":[],"stores":[],"positions":[],"unregisteredReasons":[]})")
                  .status,
              200);
    const std::string expected = server_->request("GET", "/api/state", cookie).body;
    ASSERT_GT(expected.size(), 6'000'000u);
    const std::string get = "GET /api/state HTTP/1.1\r\n" + h + "\r\n";

    struct Case {
        const char* what;
        ClientTuning tuning;
        // Each read asks for up to 16 KiB, then sleeps this long.
        std::chrono::milliseconds pause;  // between reads of 16 KiB
        std::size_t stall_after;          // bytes read before a long pause
        std::size_t leave_after;          // bytes read before the client goes away
    };
    // kNever for stall_after means no stall; for leave_after it means the client reads to the end.
    constexpr std::size_t kNever = SIZE_MAX;
    // 8192-byte receive buffers keep the client's window small, so the server's sends fill up and
    // must wait.
    const std::vector<Case> cases = {
        {"reads slowly through a small window", {.receive_buffer = 8192}, 1ms, kNever, kNever},
        {"the same over TLS 1.2", {.max_version = TLS1_2_VERSION, .receive_buffer = 8192}, 1ms, kNever, kNever},
        {"stops reading for a while, then reads on", {}, 0ms, 64 * 1024, kNever},
        {"goes away in the middle of the answer", {.receive_buffer = 8192}, 0ms, kNever, 100'000},
        {"goes away before reading anything", {}, 0ms, kNever, 0},
    };
    // Each case opens its own connection with its own tuning.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto conn = std::make_unique<TlsClient>(port(), server_->ca_file(), "", c.tuning);
        ASSERT_TRUE(conn->ok());
        ASSERT_TRUE(conn->send(get));
        // `read` counts answer bytes in order, head included, so the loop can stop with some body
        // still unread; answers() then reads the rest.
        std::size_t read = 0;
        bool stalled = false;
        // With leave_after 0, the loop never runs and the client goes away right after sending.
        while (read < c.leave_after && read < expected.size()) {
            if (read >= c.stall_after && !stalled) {
                stalled = true;
                // A one-second pause once 64 KiB have been read leaves the server's send blocked
                // for a while.
                std::this_thread::sleep_for(1s);
                EXPECT_TRUE(healthy());  // the waiting answer holds nobody else up
            }
            const std::size_t got = conn->receive(16 * 1024);
            // receive returns 0 on close or after 10 s with nothing, so a stalled answer fails
            // here with the count so far.
            ASSERT_GT(got, 0u) << "after " << read;
            read += got;
            std::this_thread::sleep_for(c.pause);
        }
        if (c.leave_after != kNever) {
            // Closing here drops the client while the server may still be sending; the server must
            // go on answering others.
            conn.reset();
            EXPECT_TRUE(healthy());
            continue;
        }
        // Takes the bytes already kept by receive plus the rest, and parses them into one answer.
        const auto answers = conn->answers(1);
        ASSERT_EQ(answers.size(), 1u);
        // Compared with == so a mismatch prints only sizes, not megabytes of text.
        EXPECT_TRUE(answers[0].body == expected) << answers[0].body.size() << " bytes of " << expected.size();
        // The connection serves on: a small answer and a large one behind it.
        ASSERT_TRUE(conn->send("GET /api/health HTTP/1.1\r\n" + h + "\r\n" + get));
        const auto more = conn->answers(2);
        ASSERT_EQ(more.size(), 2u);
        EXPECT_EQ(more[0].status, 200);
        EXPECT_TRUE(more[1].body == expected);
    }
    // Every connection above has ended on the server too: the listener is left.
    for (int i = 0; i < 100 && open_sockets(server_->pid()) > 1; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(open_sockets(server_->pid()), 1);

    // Many clients that stop reading cost the server no copy of the answer.
    const long before = server_memory_kib(server_->pid(), "VmRSS:");
    std::vector<std::unique_ptr<TlsClient>> stalled;
    for (int i = 0; i < 20; ++i) {
        // Small receive windows make each of these answers stop early in the server's send.
        stalled.push_back(std::make_unique<TlsClient>(port(), server_->ca_file(), "", ClientTuning{.receive_buffer = 8192}));
        ASSERT_TRUE(stalled.back()->send(get));
        // Each client reads one piece and then stops, so its answer stays in progress.
        ASSERT_GT(stalled.back()->receive(16 * 1024), 0u);
    }
    // With 20 answers stuck, the server must still serve another client.
    EXPECT_TRUE(healthy());
    // 20 full copies of a 6 MB answer would be about 120 MB; growth must stay under 32 MiB.
    EXPECT_LT(server_memory_kib(server_->pid(), "VmRSS:") - before, 32 * 1024);
}

// Sends `head`, then `piece` over and over until the server answers; the
// answer must come long before everything was sent, and the server's memory
// must not grow with what the client sends.
void expect_early_refusal(const ServerProcess& server, const std::string& head, const std::string& piece,
                          int status) {
    // A fresh connection per call, so a refusal that closes it affects only this check.
    TlsClient conn(port_of(server.base()), server.ca_file());
    ASSERT_TRUE(conn.ok());
    // VmHWM is the peak resident size, so a short spike during the flood shows even if memory is
    // later freed.
    const long peak_before = server_memory_kib(server.pid(), "VmHWM:");
    ASSERT_TRUE(conn.send(head));
    std::size_t sent = head.size();
    // 256 MiB is a ceiling on sending, not a goal: the refusal is expected long before it.
    const std::size_t planned = 256u * 1024 * 1024;
    while (sent < planned && !conn.readable(0ms) && conn.send(piece)) sent += piece.size();
    const auto answers = conn.answers(1);
    // The refusal must still arrive as a whole answer; the failure message shows how much was
    // sent.
    ASSERT_EQ(answers.size(), 1u) << "sent " << sent;
    EXPECT_EQ(answers[0].status, status);
    // The refusal must come before a quarter of the ceiling, 64 MiB, was sent.
    EXPECT_LT(sent, planned / 4);
    // 64 * 1024 KiB: the peak may rise by under 64 MiB however much was sent.
    EXPECT_LT(server_memory_kib(server.pid(), "VmHWM:") - peak_before, 64 * 1024);
}

TEST_F(Transport, EndlessHeadsAndChunkedBodiesAreRefusedBeforeTheyEnd) {
    const std::string h = host();
    std::string fields;
    while (fields.size() < 64 * 1024) fields += "X-A: 1\r\n";
    // The same 64 KiB of fields is sent over and over until the server refuses the head as too
    // large.
    expect_early_refusal(*server_, "GET /api/health HTTP/1.1\r\n" + h, fields, 431);
    // 64 KiB is a sign-in's limit; a chunked body has no length to refuse early.
    std::string chunk = "4000\r\n" + std::string(0x4000, 'a') + "\r\n";
    // With this system's Origin: another one is refused from the head alone.
    const std::string origin = "Origin: https://127.0.0.1:" + std::to_string(port()) + "\r\n";
    // The Origin line is included so the sign-in is judged by its body; each chunk announces
    // 0x4000 = 16,384 bytes, and the chunked stream never ends.
    expect_early_refusal(*server_,
                         "POST /api/auth/login HTTP/1.1\r\n" + h + origin + "Transfer-Encoding: chunked\r\n\r\n",
                         chunk, 413);
    // A signed-in save is refused the same way, however large its own limit is.
    const std::string cookie = admin_cookie();
    expect_early_refusal(*server_,
                         "PUT /api/state HTTP/1.1\r\n" + h + "Cookie: " + cookie + "\r\n" + origin +
                             "Transfer-Encoding: chunked\r\n\r\n",
                         chunk, 413);
    // Three floods later, an ordinary request still succeeds.
    EXPECT_TRUE(healthy());
}

TEST_F(Transport, AChunkedBodyWithinItsLimitIsRead) {
    // 47 bytes of JSON: the first chunk takes 37 and the second takes the last 10.
    const std::string body = R"({"username":"admin","password":"segredo-forte"})";
    char size[16];
    // %zx writes the chunk size in hex; 37 becomes "25", and the 10-byte second chunk is announced
    // as "a" below.
    std::snprintf(size, sizeof size, "%zx", body.size() - 10);
    auto conn = client();
    // The Expect line goes with the body in the same write; the client sends everything without
    // waiting for an interim answer.
    ASSERT_TRUE(conn->send("POST /api/auth/setup HTTP/1.1\r\n" + host() + "Origin: https://127.0.0.1:" +
                           std::to_string(port()) + "\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n"
                           "Expect: 100-continue\r\n\r\n" + size + "\r\n" + body.substr(0, body.size() - 10) +
                           "\r\na\r\n" + body.substr(body.size() - 10) + "\r\n0\r\n\r\n"));
    const auto answers = conn->answers(1);
    ASSERT_EQ(answers.size(), 1u);
    // 200 means the two chunks were rejoined into valid JSON and the setup on this fresh server
    // succeeded.
    EXPECT_EQ(answers[0].status, 200) << answers[0].body;
}

TEST_F(Transport, SlowAndSilentClientsLeaveTheServerToOthersAndDoNotDelayItsStop) {
    // All from one address here: its own limit is another case.
    server_.reset();
    remove_tree(dir_);
    ASSERT_TRUE(start({"--max-connections-per-address", "0"}));
    std::vector<std::unique_ptr<SilentConnection>> silent;
    // 200 TCP connections that never send a byte.
    for (int i = 0; i < 200; ++i) silent.push_back(std::make_unique<SilentConnection>(port()));
    std::vector<std::unique_ptr<TlsClient>> slow;
    // 64 TLS clients whose heads will never finish.
    for (int i = 0; i < 64; ++i) {
        slow.push_back(client());
        ASSERT_TRUE(slow.back()->ok());
    }
    // Each slow client sends its head one byte at a time.
    std::atomic<bool> done{false};
    // One byte per client every 200 ms: the head of 1000+ bytes would take over 200 s, so the
    // `done` flag ends the thread instead.
    std::thread feeder([&] {
        const std::string head = "GET /api/health HTTP/1.1\r\nX-Lento: " + std::string(1000, 'a');
        for (std::size_t i = 0; i < head.size() && !done; ++i) {
            // Send results are ignored here; a client the server has dropped would show in the
            // checks on the main thread.
            for (auto& c : slow) c->send(head.substr(i, 1));
            std::this_thread::sleep_for(200ms);
        }
    });
    // While all those connections are held open, five ordinary requests still succeed.
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(healthy());
    const std::string cookie = admin_cookie();
    EXPECT_EQ(server_->request("GET", "/api/state", cookie).status, 200);
    // They were all still there while the others were served.
    EXPECT_FALSE(silent.front()->closed_by_server(0ms));
    EXPECT_FALSE(slow.front()->readable(0ms));
    // The server must stop within 5 s even with hundreds of connections still open.
    EXPECT_TRUE(server_->stop_within(5s));
    // The feeder still uses `slow` by reference, so it is told to stop and joined before that
    // vector is destroyed.
    done = true;
    feeder.join();
}

TEST_F(Transport, AtTheConnectionCapTheLongestWaitingClientGivesWay) {
    server_.reset();
    remove_tree(dir_);
    // The server is started again with room for only 20 connections.
    ASSERT_TRUE(start({"--max-connections", "20"}));
    std::vector<std::unique_ptr<SilentConnection>> silent;
    for (int i = 0; i < 30; ++i) {
        silent.push_back(std::make_unique<SilentConnection>(port()));
        // A 5 ms gap between connections gives them a clear order of age.
        std::this_thread::sleep_for(5ms);
    }
    // Even with the cap filled by silent clients, a new ordinary request is served.
    EXPECT_TRUE(healthy());
    // The oldest silent connection is the one closed to make room.
    EXPECT_TRUE(silent.front()->closed_by_server(2s));
    // The newest silent connection is still open.
    EXPECT_FALSE(silent.back()->closed_by_server(0ms));
}

TEST_F(Transport, ASecondServerOnATakenPortRefusesToStart) {
    const std::string other = make_temp_dir("tarvo-transport-second");
    // Starts a second server on the port the first already holds, with its own data directory;
    // 2>&1 gathers stderr into the captured text.
    const std::string command = kBinary + " --data " + other + " --port " + std::to_string(port()) + " 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_NE(out, nullptr);
    std::string text;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, out)) text += buffer;
    // pclose waits for the process and returns its exit status, which must be nonzero.
    const int status = pclose(out);
    EXPECT_NE(status, 0) << text;
    // The output must contain the server's port-in-use message, and must not contain LISTENING, so
    // it never claimed to listen.
    EXPECT_NE(text.find("já está em uso"), std::string::npos) << text;
    EXPECT_EQ(text.find("LISTENING"), std::string::npos) << text;
    // The first server is unaffected.
    EXPECT_TRUE(healthy());
    remove_tree(other);
}

TEST_F(Transport, TheTextHelpersWorstInputsAreRefusedAndTheServerServesOn) {
    const std::string cookie = admin_cookie();
    struct Case {
        const char* what;
        const char* path;
        json body;
    };
    std::string names;
    // 5000 copies of a 12-character piece: one word of 60,000 characters with no spaces.
    for (int i = 0; i < 5000; ++i) names += "funcionario_";
    const std::vector<Case> cases = {
        {"32,000 commas to improve", "/api/improve-text", {{"text", std::string(32000, ',')}, {"context", ""}}},
        {"60,000 commas to a warning", "/api/warning-reason", {{"description", std::string(60000, ',')}}},
        {"one long word to a warning", "/api/warning-reason", {{"description", names}}},
        {"a job title of blanks", "/api/infer-genders",
         {{"people", {{{"id", 1}, {"name", "Ana"}, {"role", "aux" + std::string(30000, ' ')}}}}}},
    };
    // Each input is over the 5,000-character limit, and each refusal must name that limit in its
    // message.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = server_->request("POST", c.path, cookie, c.body.dump());
        EXPECT_EQ(r.status, 413) << r.body;
        EXPECT_NE(r.json().value("error", "").find("5.000 caracteres"), std::string::npos) << r.body;
        // Checked after each case, so the input that stalled or crashed the server is the one
        // traced.
        EXPECT_TRUE(healthy());
    }
    // A normal role, double space included, is still processed and gets an inferred result.
    const Reply fine = server_->request("POST", "/api/infer-genders", cookie,
                                        R"({"people":[{"id":1,"name":"Ana","role":"aux  servicos gerais"}]})");
    EXPECT_EQ(fine.json()["results"][0]["gender"], "Feminino") << fine.body;
}

// After the database restarts, the pooled connections are dead: each is
// replaced on its first use and no request fails for it.
TEST(Postgres, ARestartedDatabaseCostsNoRequest) {
    // base is empty when no test database is configured; restart is the shell command that
    // restarts it.
    const auto base = PostgresDatabase::base();
    const char* restart = std::getenv("TARVO_TEST_POSTGRES_RESTART");
    // Without both variables the test is skipped rather than failed.
    if (!base || !restart) GTEST_SKIP() << "TARVO_TEST_POSTGRES(_RESTART) não definidos (scripts/test-server.sh)";
    const std::string dir = make_temp_dir("tarvo-transport-pg");
    {
        // The database and the server live in this block, so both are gone before the data
        // directory is removed.
        PostgresDatabase pg(*base);
        ServerProcess server(kBinary, dir, pg.conninfo());
        ASSERT_TRUE(server.start());
        const std::string cookie =
            server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})")
                .set_cookie;
        // Several requests at once leave several connections in the pool.
        std::vector<std::thread> readers;
        // Eight threads doing five reads each at the same time make the server open several pooled
        // database connections.
        for (int i = 0; i < 8; ++i)
            readers.emplace_back([&] {
                for (int k = 0; k < 5; ++k) (void)server.request("GET", "/api/state", cookie);
            });
        for (auto& t : readers) t.join();
        // The restart command must succeed, or every pooled connection would still be alive and
        // the test would prove nothing.
        ASSERT_EQ(std::system(restart), 0);
        // A database with no saves starts at revision 1; each successful save below moves it to
        // the returned value.
        std::int64_t revision = 1;
        // Twelve rounds of a read and a save, more than the pool holds, so every dead connection
        // is used at least once.
        for (int i = 0; i < 12; ++i) {
            SCOPED_TRACE(i);
            const Reply state = server.request("GET", "/api/state", cookie);
            EXPECT_EQ(state.status, 200) << state.body;
            const Reply saved = server.request(
                "PUT", "/api/state", cookie,
                json{{"revision", revision}, {"employees", json::array()}, {"events", json::array()},
                     {"occurrences", json::array()}, {"stores", json::array()}, {"positions", json::array()},
                     {"unregisteredReasons", json::array()}}
                    .dump());
            EXPECT_EQ(saved.status, 200) << saved.body;
            // After a failed save the revision is kept, so the next round retries with the same
            // value instead of cascading failures.
            if (saved.status == 200) revision = saved.json()["revision"].get<std::int64_t>();
        }
        // The server is stopped explicitly while its database still exists.
        server.stop();
    }
    remove_tree(dir);
}

}  // namespace
}  // namespace tarvo::testing
