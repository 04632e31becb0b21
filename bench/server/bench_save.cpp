// Cost of saving and reloading the group's state document (13 MiB) against
// what the storage underneath needs for the same bytes, in one run:
//   PUT "/api/state" (the first employee's name one letter longer or shorter
//   per save, as a real edit: every byte after it moves) vs
//   write+fsync of the bytes, one SQLite transaction (Debian's defaults with
//   the old server's WAL/FULL settings, and tuned), one plain PostgreSQL
//   UPDATE (default and lz4 column compression);
//   GET "/api/state" right after a save, alone and with 200 readers at once
//   (p50 and the server's peak memory), plain and with Accept-Encoding: br.
// TARVO_BENCH_SERVER runs another tarvo-server binary (an older build) with
// the same measurements.
#include <curl/curl.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "server_process.h"
#include "state_fixture.h"

namespace {

using json = nlohmann::json;
using Clock = std::chrono::steady_clock;
using tarvo::bench::EditableText;
using tarvo::testing::PostgresDatabase;
using tarvo::testing::ServerProcess;

constexpr int kSaves = 15;
// The server's own connection settings (db_sqlite.cpp).
constexpr const char* kServerPragmas =
    "PRAGMA page_size=65536; PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL; PRAGMA secure_delete=FAST; "
    "PRAGMA foreign_keys=ON";

double ms_since(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(v.size() * p))];
}

// Median of `runs` timings of `step(n)` after two untimed ones.
double timed(int runs, const std::function<void(long)>& step) {
    std::vector<double> ms;
    for (long n = 0; n < runs + 2; ++n) {
        const auto start = Clock::now();
        step(n);
        if (n >= 2) ms.push_back(ms_since(start));
    }
    return median(ms);
}

long proc_status_kib(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

// Minor page faults of the process so far (the 10th field of /proc/PID/stat).
long minor_faults(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 10; ++i) fields >> field;
    return std::stol(field);
}

// CPU time of the process so far, user and system (the 14th and 15th fields).
std::pair<double, double> cpu_ms(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::istringstream fields(all.substr(all.rfind(')') + 2));
    std::string field;
    for (int i = 3; i <= 13; ++i) fields >> field;
    double user = 0, system = 0;
    fields >> user >> system;
    const double tick_ms = 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
    return {user * tick_ms, system * tick_ms};
}

// Resets the peak resident size the kernel reports as VmHWM.
void reset_peak(pid_t pid) { std::ofstream("/proc/" + std::to_string(pid) + "/clear_refs") << "5"; }

std::size_t sink(char* data, std::size_t size, std::size_t count, void* user) {
    if (user) static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}
std::size_t header_sink(char* data, std::size_t size, std::size_t count, void* user) {
    std::string line(data, size * count);
    for (char& c : line) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (line.rfind("content-encoding:", 0) == 0) *static_cast<std::string*>(user) = line.substr(17);
    return size * count;
}

// One kept-alive connection.
struct Client {
    CURL* h = curl_easy_init();
    std::string base, cookie, ca;
    Client(const ServerProcess& server, std::string session) : base(server.base()), cookie(std::move(session)), ca(server.ca_file()) {}
    ~Client() { curl_easy_cleanup(h); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;
    struct Answer {
        long status = 0;
        std::string body, encoding;
    };
    // `close`: the connection ends with the answer, as a page that loads once.
    Answer call(const char* method, const std::string* body, const char* accept_encoding = nullptr, bool close = false) {
        Answer answer;
        curl_easy_reset(h);
        curl_slist* headers = curl_slist_append(nullptr, ("Origin: " + base).c_str());
        headers = curl_slist_append(headers, "Expect:");
        headers = curl_slist_append(headers, "Content-Type: application/json");
        // Sent as a header of its own, so the answer arrives as it was sent.
        if (accept_encoding) headers = curl_slist_append(headers, (std::string("Accept-Encoding: ") + accept_encoding).c_str());
        if (close) {
            headers = curl_slist_append(headers, "Connection: close");
            curl_easy_setopt(h, CURLOPT_FORBID_REUSE, 1L);
        }
        curl_easy_setopt(h, CURLOPT_URL, (base + "/api/state").c_str());
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method);
        if (body) {
            curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
            curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
        }
        curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(h, CURLOPT_COOKIE, cookie.c_str());
        curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(h, CURLOPT_TIMEOUT, 600L);
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &sink);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &answer.body);
        curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &header_sink);
        curl_easy_setopt(h, CURLOPT_HEADERDATA, &answer.encoding);
        if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &answer.status);
        curl_slist_free_all(headers);
        answer.encoding.erase(0, answer.encoding.find_first_not_of(' '));
        answer.encoding.erase(answer.encoding.find_last_not_of("\r\n ") + 1);
        return answer;
    }
};

void die(const std::string& what) {
    std::fprintf(stderr, "bench_save: %s\n", what.c_str());
    std::exit(1);
}

// The bytes written over the same file (its blocks already allocated) and synced.
double write_fsync_ms(const std::string& dir, EditableText text) {
    const int fd = ::open((dir + "/bytes.json").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) die("cannot create the write+fsync file");
    const double ms = timed(kSaves, [&](long n) {
        tarvo::bench::edit(text, n);
        if (::pwrite(fd, text.text.data(), text.text.size(), 0) != static_cast<ssize_t>(text.text.size()) ||
            ::fsync(fd) != 0)
            die("write+fsync failed");
    });
    ::close(fd);
    return ms;
}

// One transaction per save on a fresh database with `pragmas`.
double sqlite_ms(const std::string& path, const char* pragmas, EditableText text) {
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) die("sqlite open");
    const auto run = [&](const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) die(std::string("sqlite: ") + message);
    };
    run(pragmas);
    run("CREATE TABLE state_document (id INTEGER PRIMARY KEY, revision INTEGER NOT NULL, document TEXT NOT NULL, "
        "updated_at INTEGER NOT NULL); INSERT INTO state_document VALUES (1, 1, '{}', 0)");
    sqlite3_stmt* update = nullptr;
    sqlite3_prepare_v2(db, "UPDATE state_document SET revision = revision + 1, document = ?, updated_at = ? WHERE id = 1",
                       -1, &update, nullptr);
    const double ms = timed(kSaves, [&](long n) {
        tarvo::bench::edit(text, n);
        run("BEGIN IMMEDIATE");
        sqlite3_bind_text64(update, 1, text.text.data(), text.text.size(), SQLITE_STATIC, SQLITE_UTF8);
        sqlite3_bind_int64(update, 2, n);
        if (sqlite3_step(update) != SQLITE_DONE) die("sqlite update");
        sqlite3_reset(update);
        run("COMMIT");
    });
    sqlite3_finalize(update);
    sqlite3_close(db);
    return ms;
}

// One plain UPDATE (its own transaction) per save, on a table like the server's.
double postgres_ms(const std::string& conninfo, const char* compression, EditableText text) {
    PGconn* conn = PQconnectdb(conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) die(PQerrorMessage(conn));
    const auto run = [&](const std::string& sql) {
        PGresult* r = PQexec(conn, sql.c_str());
        if (PQresultStatus(r) != PGRES_COMMAND_OK) die(PQerrorMessage(conn));
        PQclear(r);
    };
    run("DROP TABLE IF EXISTS bench_state");
    run(std::string("CREATE TABLE bench_state (id BIGINT PRIMARY KEY, revision BIGINT NOT NULL, document TEXT ") +
        compression + " NOT NULL, updated_at BIGINT NOT NULL)");
    run("INSERT INTO bench_state VALUES (1, 1, '{}', 0)");
    const double ms = timed(kSaves, [&](long n) {
        tarvo::bench::edit(text, n);
        const std::string at = std::to_string(n);
        const char* values[] = {text.text.data(), at.c_str()};
        const int lengths[] = {static_cast<int>(text.text.size()), static_cast<int>(at.size())};
        PGresult* r = PQexecParams(conn,
                                   "UPDATE bench_state SET revision = revision + 1, document = $1, updated_at = $2 "
                                   "WHERE id = 1",
                                   2, nullptr, values, lengths, nullptr, 0);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) die(PQerrorMessage(conn));
        PQclear(r);
    });
    run("DROP TABLE bench_state");
    PQfinish(conn);
    return ms;
}

// Many workers, so that the saves measured wait on the server's work alone.
std::vector<std::string> bench_server_flags() {
    return {"--threads", std::to_string(std::max(32u, 4 * std::thread::hardware_concurrency()))};
}

// Starts the server and creates its administrator; answers the sign-in.
tarvo::testing::Reply start_with_admin(ServerProcess& server, const std::string& binary) {
    if (!server.start()) die("server did not start: " + binary);
    auto setup = server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})");
    if (setup.status != 200) die("setup: " + setup.body);
    return setup;
}

struct ServerSaves {
    double put_ms = 0, faulted_mib = 0, get_after_ms = 0, get_after_br_ms = 0;
    double user_ms = 0, system_ms = 0;  // the server's CPU per save
    std::size_t br_bytes = 0;
    std::string br_encoding;
    double readers_p50 = 0, readers_p99 = 0, readers_peak_mib = 0;
    double readers_br_p50 = 0, readers_br_p99 = 0, readers_br_peak_mib = 0;
    double rest_mib = 0;
};

// `puts_only`: the saves alone, for a quick series of the save's row.
ServerSaves measure_server(const std::string& binary, const std::string& dir, const std::string& database,
                           EditableText text, bool puts_only = false) {
    ServerSaves out;
    ServerProcess server(binary, dir + "/data", database, bench_server_flags());
    const auto setup = start_with_admin(server, binary);
    Client client(server, setup.set_cookie);
    long long revision = 1;
    long edits = 0;
    const auto save = [&] {
        tarvo::bench::edit(text, ++edits);
        const std::string body = tarvo::bench::put_body(text, revision);
        const auto start = Clock::now();
        const auto answer = client.call("PUT", &body);
        const double ms = ms_since(start);
        if (answer.status != 200) die("PUT " + std::to_string(answer.status) + ": " + answer.body.substr(0, 300));
        revision = json::parse(answer.body)["revision"].get<long long>();
        return ms;
    };
    const pid_t pid = server.pid();

    std::vector<double> puts;
    const long faults_before = minor_faults(pid);
    const auto cpu_before = cpu_ms(pid);
    for (int i = 0; i < kSaves + 2; ++i) {
        const double ms = save();
        if (i >= 2) puts.push_back(ms);
    }
    out.put_ms = median(puts);
    out.faulted_mib = (minor_faults(pid) - faults_before) * (sysconf(_SC_PAGESIZE) / 1048576.0) / (kSaves + 2);
    const auto cpu_after = cpu_ms(pid);
    out.user_ms = (cpu_after.first - cpu_before.first) / (kSaves + 2);
    out.system_ms = (cpu_after.second - cpu_before.second) / (kSaves + 2);
    if (puts_only) {
        server.stop();
        return out;
    }

    std::vector<double> plain, br;
    for (int i = 0; i < 7; ++i) {
        save();
        auto start = Clock::now();
        if (client.call("GET", nullptr).status != 200) die("GET after save");
        plain.push_back(ms_since(start));
        save();
        start = Clock::now();
        const auto answer = client.call("GET", nullptr, "gzip, deflate, br");
        br.push_back(ms_since(start));
        out.br_bytes = answer.body.size();
        out.br_encoding = answer.encoding.empty() ? "identity" : answer.encoding;
    }
    out.get_after_ms = median(plain);
    out.get_after_br_ms = median(br);

    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    out.rest_mib = proc_status_kib(pid, "VmRSS:") / 1024.0;
    // 200 readers at once, each with a connection of its own, right after a save.
    const auto readers = [&](const char* encoding, double& p50, double& p99, double& peak) {
        std::vector<std::unique_ptr<Client>> clients;
        for (int i = 0; i < 200; ++i) clients.push_back(std::make_unique<Client>(server, setup.set_cookie));
        save();
        reset_peak(pid);
        std::vector<double> ms(clients.size());
        std::atomic<int> failed{0};
        std::vector<std::thread> threads;
        const auto start = Clock::now();
        for (std::size_t i = 0; i < clients.size(); ++i)
            threads.emplace_back([&, i] {
                if (clients[i]->call("GET", nullptr, encoding, true).status != 200) ++failed;
                ms[i] = ms_since(start);
            });
        for (auto& t : threads) t.join();
        if (failed) std::printf("   (%d of 200 readers failed)\n", failed.load());
        p50 = percentile(ms, 0.5);
        p99 = percentile(ms, 0.99);
        peak = proc_status_kib(pid, "VmHWM:") / 1024.0;
    };
    readers(nullptr, out.readers_p50, out.readers_p99, out.readers_peak_mib);
    readers("gzip, deflate, br", out.readers_br_p50, out.readers_br_p99, out.readers_br_peak_mib);
    server.stop();
    return out;
}

// An operator's save against an administrator's save of the same edit, on one
// server, interleaved: a payroll entry of the operator's store rewritten with
// a new salary and moved to the end of the list, as the page writes it.
struct RightsSaves {
    double admin_ms = 0, operator_ms = 0;
};

RightsSaves measure_rights(const std::string& binary, const std::string& dir, const std::string& database,
                           json doc) {
    ServerProcess server(binary, dir + "/data", database, bench_server_flags());
    const auto setup = start_with_admin(server, binary);
    const auto made = server.request("POST", "/api/users", setup.set_cookie,
                                     R"({"username":"caixa","fullName":"Caixa","password":"segredo-forte",)"
                                     R"("role":"operator","modules":["finance"],"storeAccess":["Loja Centro"]})");
    if (made.status / 100 != 2) die("operator: " + made.body);
    const auto login =
        server.request("POST", "/api/auth/login", {}, R"({"username":"caixa","password":"segredo-forte"})");
    if (login.status != 200) die("operator login: " + login.body);
    Client admin(server, setup.set_cookie), op(server, login.set_cookie);
    long long revision = 1;
    doc.erase("revision");
    json& entries = doc["settings"]["financialEntries"];
    const json owner = doc["employees"][0]["id"];  // of "Loja Centro"
    long edits = 0;
    const auto save = [&](Client& who) {
        const auto it = std::find_if(entries.begin(), entries.end(), [&](const json& e) { return e["employeeId"] == owner; });
        json entry = *it;
        entries.erase(it);
        entry["salary"] = 2000 + static_cast<double>(++edits) / 4;
        entries.push_back(std::move(entry));
        // As the page writes it: `revision` first.
        const std::string body = "{\"revision\":" + std::to_string(revision) + "," + doc.dump().substr(1);
        const auto start = Clock::now();
        const auto answer = who.call("PUT", &body);
        const double ms = ms_since(start);
        if (answer.status != 200) die("PUT " + std::to_string(answer.status) + ": " + answer.body.substr(0, 300));
        revision = json::parse(answer.body)["revision"].get<long long>();
        return ms;
    };
    std::vector<double> admins, operators;
    for (int i = 0; i < kSaves + 2; ++i) {
        const double a = save(admin), o = save(op);
        if (i >= 2) admins.push_back(a), operators.push_back(o);
    }
    server.stop();
    return {median(admins), median(operators)};
}

void report(const ServerSaves& s, const std::vector<std::pair<std::string, double>>& references) {
    std::printf("   PUT /api/state median %.1f ms (%.1f MiB faulted in, server CPU %.1f ms user + %.1f ms system "
                "per save)\n",
                s.put_ms, s.faulted_mib, s.user_ms, s.system_ms);
    for (const auto& [name, ms] : references)
        std::printf("     vs %-52s %8.1f ms: ratio %.2f\n", name.c_str(), ms, s.put_ms / ms);
    std::printf("   GET /api/state right after a save: %.1f ms plain, %.1f ms with Accept-Encoding br (%s, %.1f KiB)\n",
                s.get_after_ms, s.get_after_br_ms, s.br_encoding.c_str(), s.br_bytes / 1024.0);
    std::printf("   200 readers right after a save: plain p50 %.0f ms / p99 %.0f ms, peak %.0f MiB; br p50 %.0f ms / "
                "p99 %.0f ms, peak %.0f MiB (at rest %.0f MiB)\n",
                s.readers_p50, s.readers_p99, s.readers_peak_mib, s.readers_br_p50, s.readers_br_p99,
                s.readers_br_peak_mib, s.rest_mib);
}

}  // namespace

// Sections: "rights", "sqlite", "postgres"; all when none is named.
// "sqlite-put": the SQLite save's row alone, without the reads after it.
int main(int argc, char** argv) {
    const auto wanted = [&](const char* section) {
        if (argc < 2) return true;
        for (int i = 1; i < argc; ++i)
            if (std::string(argv[i]) == section) return true;
        return false;
    };
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    const char* other = std::getenv("TARVO_BENCH_SERVER");
    const std::string binary = other && *other ? other : TARVO_SERVER_BINARY;
    const EditableText text = tarvo::bench::editable_text(tarvo::bench::make_document());
    const std::string dir = tarvo::testing::make_temp_dir("tarvo-bench-save");
    std::printf("Save of the state document: %.1f MiB, one byte added or removed per save, medians of %d (server %s)\n",
                text.text.size() / 1048576.0, kSaves, binary.c_str());

    if (wanted("rights")) {
        std::printf("\n== Operator's save vs administrator's save of the same edit (SQLite, interleaved)\n");
        const RightsSaves r = measure_rights(binary, dir + "/rights", "", tarvo::bench::make_document());
        std::printf("   administrator PUT median %.1f ms, operator PUT median %.1f ms: ratio %.2f (limit 1.30)\n",
                    r.admin_ms, r.operator_ms, r.operator_ms / r.admin_ms);
    }

    const double fsync_ms = write_fsync_ms(dir, text);
    if (wanted("sqlite-put")) {
        const double sqlite_server = sqlite_ms(dir + "/server-put.db", kServerPragmas, text);
        const ServerSaves lite = measure_server(binary, dir + "/sqlite-put", "", text, true);
        std::printf("\n== SQLite save alone\n   PUT /api/state median %.1f ms (%.1f MiB faulted in, server CPU %.1f ms "
                    "user + %.1f ms system per save) vs one SQLite transaction with the server's pragmas %.1f ms: "
                    "ratio %.2f (limit 2.00)\n",
                    lite.put_ms, lite.faulted_mib, lite.user_ms, lite.system_ms, sqlite_server,
                    lite.put_ms / sqlite_server);
    }
    if (wanted("sqlite")) {
        const double sqlite_default =
            sqlite_ms(dir + "/default.db", "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL", text);
        const double sqlite_server = sqlite_ms(dir + "/server.db", kServerPragmas, text);
        std::printf("\n== SQLite\n");
        const ServerSaves lite = measure_server(binary, dir + "/sqlite", "", text);
        report(lite,
               {{"one SQLite transaction, Debian defaults + WAL/FULL", sqlite_default},
                {"one SQLite transaction, the server's pragmas", sqlite_server},
                {"write+fsync of the bytes", fsync_ms}});
        std::printf("   PUT vs one SQLite transaction with the server's pragmas: ratio %.2f (limit 2.00)\n",
                    lite.put_ms / sqlite_server);
    }

    if (const auto base = PostgresDatabase::base(); base && wanted("postgres")) {
        PostgresDatabase pg(*base);
        const double plain = postgres_ms(pg.conninfo(), "", text);
        const double lz4 = postgres_ms(pg.conninfo(), "COMPRESSION lz4", text);
        std::printf("\n== PostgreSQL\n");
        PostgresDatabase server_db(*base);
        const ServerSaves post = measure_server(binary, dir + "/postgres", server_db.conninfo(), text);
        report(post,
               {{"one plain UPDATE (default compression)", plain},
                {"one plain UPDATE (lz4 column)", lz4},
                {"write+fsync of the bytes", fsync_ms}});
    } else if (wanted("postgres")) {
        std::printf("\nPostgreSQL: TARVO_TEST_POSTGRES not set (bench/server/run.sh starts one)\n");
    }
    tarvo::testing::remove_tree(dir);
    return 0;
}
