// Sign-in, sessions and user changes through the API records, in process, on
// SQLite and on PostgreSQL (when TARVO_TEST_POSTGRES names a server), under a
// test clock: throttling, session refresh, the administrator's log.
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <thread>

#include "server/api.h"
#include "server/config.h"
#include "server/login_throttle.h"
#include "server/migrations.h"
#include "server/secrets.h"
#include "server_process.h"

namespace tarvo::server {
namespace {

using json = nlohmann::json;

// Both passwords double as secrets that the log test searches for in every log line.
constexpr const char* kAdminPassword = "segredo-forte";
constexpr const char* kOperatorPassword = "senha-do-bruno";

// One Api on a fresh database of the parameter's backend.
class InProcess : public ::testing::TestWithParam<std::string> {
protected:
    // Each test gets its own temporary folder and, for "postgres", its own database. Without
    // TARVO_TEST_POSTGRES the PostgreSQL instance is skipped, not failed. The schema is migrated
    // before any Api is built.
    void SetUp() override {
        ASSERT_TRUE(init_secrets());
        dir_ = testing::make_temp_dir("tarvo-sign-in");
        const auto database = testing::backend_database(GetParam(), pg_);
        if (!database) GTEST_SKIP() << testing::kNoTestPostgres;
        db_ = database->empty() ? open_sqlite(dir_ + "/t.db", 8) : open_postgres(*database, 8);
        migrate(*db_, 0);
    }
    // Teardown runs in dependency order: the Api was built on *db_, and the PostgreSQL database is
    // dropped only after db_ has closed its connections.
    void TearDown() override {
        api_.reset();
        db_.reset();
        pg_.reset();
        testing::remove_tree(dir_);
    }

    // Starts the Api; `settings` may be changed before.
    void start() {
        // The Api reads the time from now_, so time moves only when a test adds seconds. Log lines
        // are stored under a mutex because requests on several threads may log at once. Tests
        // change settings_ before calling this.
        settings_.clock = [this] { return now_.load(); };
        settings_.log = [this](const std::string& line) {
            std::lock_guard lock(log_mutex_);
            log_.push_back(line);
        };
        api_ = std::make_unique<Api>(*db_, settings_);
    }

    // `address` is the peer the Api sees. `forwarded` is the forwarded-for list, which counts only
    // when that peer is a trusted proxy.
    HttpReply call(const std::string& method, const std::string& path, const std::string& cookie = {},
                   const std::string& body = {}, const std::string& address = "10.0.0.1",
                   const std::string& forwarded = {}) const {
        HttpRequest request{method, path, body, "https://h", "h", cookie, address};
        request.forwarded_for = forwarded;
        return api_->handle(request);
    }
    // Returns the name=value of the first Set-Cookie header, or "" when the reply set none; the
    // header name must match exactly.
    static std::string cookie_of(const HttpReply& reply) {
        for (const auto& [name, value] : reply.headers)
            if (name == "Set-Cookie") return value.substr(0, value.find(';'));
        return {};
    }
    HttpReply login(const std::string& user, const std::string& password, const std::string& address = "10.0.0.1",
                    const std::string& forwarded = {}) const {
        return call("POST", "/api/auth/login", {}, json{{"username", user}, {"password", password}}.dump(), address,
                    forwarded);
    }
    // First-run setup creates the administrator, id 1 as the log test expects; the returned cookie
    // is its session.
    std::string set_up_admin() {
        const HttpReply r = call("POST", "/api/auth/setup", {},
                                 json{{"username", "admin"}, {"password", kAdminPassword}, {"fullName", "Ana"}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return cookie_of(r);
    }
    // With id 0, "id" is left out and the profile creates a user. A nonzero id names the user to
    // update, and an empty password there keeps the old one.
    json operator_profile(std::int64_t id, const std::string& password) const {
        json user = {{"fullName", "Bruno Operador"},
                     {"username", "bruno"},
                     {"password", password},
                     {"role", "operator"},
                     {"active", true},
                     {"modules", {"finance"}},
                     {"storeAccess", {"Loja Centro"}}};
        if (id) user["id"] = id;
        return user;
    }
    // Returns the id the Api assigned, read from the reply's user object.
    std::int64_t create_operator(const std::string& admin) {
        const HttpReply r = call("POST", "/api/users", admin, operator_profile(0, kOperatorPassword).dump());
        EXPECT_EQ(r.status, 201) << r.body;
        return json::parse(r.body)["user"]["id"].get<std::int64_t>();
    }
    // Reads login_failures directly, to check what a failed login stores and what pruning removes.
    std::int64_t failure_rows() const {
        return db_->read(
            [](Connection& c) { return as_int(c.query("SELECT COUNT(*) FROM login_failures").at(0).at(0)); });
    }

    std::string dir_;
    std::unique_ptr<testing::PostgresDatabase> pg_;
    std::unique_ptr<Database> db_;
    ApiSettings settings_;
    std::unique_ptr<Api> api_;
    // Test clock in seconds; it starts well above zero and moves only when tests add to it.
    std::atomic<std::int64_t> now_{1'000'000};
    std::mutex log_mutex_;
    std::vector<std::string> log_;
};

// Forty threads guess wrong for one name from one address at once. Exactly pair_free of them may
// reach a password check, so the throttle's counting must hold under concurrency.
TEST_P(InProcess, ParallelWrongPasswordsRunAtMostTheFreeChecks) {
    start();
    set_up_admin();
    std::atomic<int> checked{0}, throttled{0}, other{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < 40; ++i)
        guesses.emplace_back([&, i] {
            const long status = login("admin", "errada-" + std::to_string(i)).status;
            (status == 401 ? checked : status == 429 ? throttled : other)++;
        });
    for (std::thread& t : guesses) t.join();
    // Each 401 is one full password check; the rest were refused before it.
    EXPECT_EQ(checked.load(), settings_.throttle.pair_free);
    EXPECT_EQ(throttled.load(), 40 - settings_.throttle.pair_free);
    EXPECT_EQ(other.load(), 0);

    // An hour later, from forty addresses at once, while the old rows are
    // pruned: every attempt is checked, none waits for another one forever.
    now_ += kQuietSeconds + 1;
    std::vector<std::thread> spread;
    for (int i = 0; i < 40; ++i)
        spread.emplace_back([&, i] {
            // Odd i tries "admin" and even i tries "outro", each from its own address: every name
            // meets 20 addresses, every address sees one attempt, and every attempt must be
            // checked (401).
            const long status = login(i % 2 ? "admin" : "outro", "errada00", "10.1.0." + std::to_string(i)).status;
            if (status != 401) ++other;
        });
    for (std::thread& t : spread) t.join();
    EXPECT_EQ(other.load(), 0);

    // One address, a new name each time: its own ceiling across names holds
    // all but the free ones before their check.
    now_ += kQuietSeconds + 1;
    checked = throttled = other = 0;
    std::vector<std::thread> names;
    for (int i = 0; i < 64; ++i)
        names.emplace_back([&, i] {
            const long status = login("nome" + std::to_string(i), "errada00", "10.2.0.1").status;
            (status == 401 ? checked : status == 429 ? throttled : other)++;
        });
    for (std::thread& t : names) t.join();
    EXPECT_EQ(checked.load(), settings_.throttle.address_free);
    EXPECT_EQ(throttled.load(), 64 - settings_.throttle.address_free);
    EXPECT_EQ(other.load(), 0);
}

TEST_P(InProcess, ThrottlingSlowsTheGuessingAddressNotTheUser) {
    struct Attempt {
        const char* user;
        const char* address;
        bool right;
        long status;
        std::int64_t then_wait = 0;  // seconds the clock moves on afterwards
    };
    struct Case {
        const char* what;
        std::vector<Attempt> attempts;
    };
    const auto wrong = [](const char* user, const char* address, long status = 401) {
        return Attempt{user, address, false, status};
    };
    std::vector<Attempt> five_wrong_from_a(5, wrong("admin", "10.0.0.1"));
    const auto then = [&](std::vector<Attempt> first, std::initializer_list<Attempt> more) {
        first.insert(first.end(), more);
        return first;
    };
    std::vector<Attempt> ceiling;
    for (int i = 0; i < 8; ++i) ceiling.push_back(wrong("admin", i % 2 ? "10.0.1.1" : "10.0.1.2"));
    for (int i = 0; i < 4; ++i) ceiling.push_back(wrong("admin", "10.0.1.3"));
    // Static, so the const char* kept in each Attempt keeps pointing at live strings.
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        for (int i = 0; i < 20; ++i) out.push_back("nome" + std::to_string(i));
        return out;
    }();
    std::vector<Attempt> spray;
    // Twenty names, one failure each, from one address: 20 failures, two below address_free.
    for (const std::string& name : names) spray.push_back(wrong(name.c_str(), "127.0.0.1"));
    const std::vector<Case> cases = {
        {"the locked address waits, even with the right password",
         then(five_wrong_from_a, {{"admin", "10.0.0.1", true, 429}, {"ADMIN", "10.0.0.1", false, 429}})},
        {"the right password from another address signs in",
         then(five_wrong_from_a, {{"admin", "10.0.0.2", true, 200}})},
        {"another address keeps its own free tries", then(five_wrong_from_a, {wrong("admin", "10.0.0.2")})},
        {"the wait ends", then(five_wrong_from_a, {{"admin", "10.0.0.1", false, 429, 15},
                                                   wrong("admin", "10.0.0.1", 401),
                                                   {"admin", "10.0.0.1", true, 429, 30},
                                                   {"admin", "10.0.0.1", true, 200}})},
        {"a success from the address starts it afresh",
         {wrong("admin", "10.0.0.1"),
          wrong("admin", "10.0.0.1"),
          wrong("admin", "10.0.0.1"),
          wrong("admin", "10.0.0.1"),
          {"admin", "10.0.0.1", true, 200},
          wrong("admin", "10.0.0.1"),
          wrong("admin", "10.0.0.1"),
          wrong("admin", "10.0.0.1"),
          wrong("admin", "10.0.0.1"),
          {"admin", "10.0.0.1", true, 200}}},
        {"past the name's ceiling the addresses that failed wait, the right password from another signs in",
         then(ceiling, {{"admin", "10.0.1.1", true, 429},
                        {"admin", "10.0.1.3", false, 429},
                        {"admin", "10.0.1.4", true, 200},
                        {"outro", "10.0.1.4", false, 401}})},
        {"a success never renews nor extends the name's wait",
         then(ceiling, {{"admin", "10.0.1.4", true, 200},
                        {"admin", "10.0.1.5", true, 200, 15},
                        {"admin", "10.0.1.4", true, 200},
                        {"admin", "10.0.1.1", true, 200}})},
        {"many failures from one address do not block its other users",
         then(spray, {{"admin", "127.0.0.1", true, 200}})},
        {"one address trying many names meets its own ceiling",
         then(spray, {wrong("nome-a", "127.0.0.1"), wrong("nome-b", "127.0.0.1"), wrong("nome-c", "127.0.0.1", 429),
                      {"admin", "127.0.0.1", true, 429},
                      {"admin", "127.0.0.2", true, 200}})},
    };
    // Set before start(), which builds the Api from settings_.
    settings_.throttle.name_ceiling = 12;
    settings_.throttle.address_free = 22;
    start();
    set_up_admin();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no recorded failures. The two-hour step after it keeps any wait
        // from carrying over into the next case.
        db_->transaction([](Connection& conn) { conn.query("DELETE FROM login_failures"); });
        int step = 0;
        for (const Attempt& a : c.attempts) {
            const HttpReply r = login(a.user, a.right ? kAdminPassword : "errada00", a.address);
            EXPECT_EQ(r.status, a.status) << "attempt " << step << ": " << r.body;
            now_ += a.then_wait;
            ++step;
        }
        now_ += 7200;
    }
}

TEST(LoginThrottle, ForwardedAddressesCountOnlyFromATrustedProxy) {
    struct Case {
        const char* remote;
        const char* forwarded;
        std::vector<std::string> trusted;
        const char* client;
    };
    const Case cases[] = {
        {"203.0.113.9", "10.9.9.9", {}, "203.0.113.9"},
        {"203.0.113.9", "10.9.9.9", {"127.0.0.1"}, "203.0.113.9"},
        {"127.0.0.1", "10.9.9.9", {"127.0.0.1"}, "10.9.9.9"},
        {"127.0.0.1", "", {"127.0.0.1"}, "127.0.0.1"},
        // A client's own header comes first; our proxy appends the address it saw.
        {"127.0.0.1", "6.6.6.6, 10.9.9.9", {"127.0.0.1"}, "10.9.9.9"},
        {"127.0.0.1", "6.6.6.6, 10.9.9.9 ,10.0.0.5", {"127.0.0.1", "10.0.0.5"}, "10.9.9.9"},
        {"127.0.0.1", " , ", {"127.0.0.1"}, "127.0.0.1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(client_address(c.remote, c.forwarded, c.trusted), c.client) << c.remote << " / " << c.forwarded;
}

// Without the flag, the variable supplies the list; with both set, the flag wins. The flag's value
// is split on commas, trimmed, and empty entries dropped. The variable is removed again so later
// tests see none.
TEST(LoginThrottle, TrustedProxiesComeFromTheFlagOrItsVariable) {
    ::setenv("TARVO_TRUSTED_PROXY", "10.0.0.1", 1);
    EXPECT_EQ(parse_config({}).config->trusted_proxies, std::vector<std::string>{"10.0.0.1"});
    EXPECT_EQ(parse_config({"--trusted-proxy", " 127.0.0.1, ::1 ,"}).config->trusted_proxies,
              (std::vector<std::string>{"127.0.0.1", "::1"}));
    ::unsetenv("TARVO_TRUSTED_PROXY");
    EXPECT_TRUE(parse_config({}).config->trusted_proxies.empty());
    EXPECT_TRUE(parse_config({"--create-admin", "--port", "0"}).config->create_admin);
}

TEST_P(InProcess, ForwardedAddressesAreThrottledApartBehindTheTrustedProxy) {
    settings_.trusted_proxies = {"127.0.0.1"};
    start();
    set_up_admin();
    for (int i = 0; i < 5; ++i) EXPECT_EQ(login("admin", "errada00", "127.0.0.1", "10.0.0.7").status, 401);
    EXPECT_EQ(login("admin", kAdminPassword, "127.0.0.1", "10.0.0.7").status, 429);
    EXPECT_EQ(login("admin", kAdminPassword, "127.0.0.1", "10.0.0.8").status, 200);
    // A client that is not the proxy cannot choose its address.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(login("admin", "errada00", "10.0.0.9", std::to_string(i) + ".1.1.1").status, 401);
    EXPECT_EQ(login("admin", "errada00", "10.0.0.9", "9.9.9.9").status, 429);
}

TEST_P(InProcess, LongNamesAreRefusedAndOldFailuresPruned) {
    start();
    set_up_admin();
    // A 60,000-character name is refused with 400 before anything is recorded, as the zero row
    // count shows.
    const HttpReply long_name = login(std::string(60'000, 'x'), "errada00");
    EXPECT_EQ(long_name.status, 400);
    EXPECT_EQ(json::parse(long_name.body)["error"], "O usuário tem no máximo 64 caracteres.");
    EXPECT_EQ(failure_rows(), 0);
    EXPECT_EQ(login("fulano", "errada00").status, 401);
    EXPECT_EQ(login("beltrano", "errada00").status, 401);
    EXPECT_EQ(failure_rows(), 5);  // each name alone and from the address, and the address
    now_ += kQuietSeconds + 1;
    EXPECT_EQ(login("ciclano", "errada00").status, 401);
    // After the quiet period the earlier five rows are pruned, leaving the three for the newest
    // failure: its name, its name from the address, and the address.
    EXPECT_EQ(failure_rows(), 3);
}

TEST_P(InProcess, ActiveSessionsLiveOnUnderAShortIdleLimit) {
    // Each round rebuilds the Api with a new idle limit and a new administrator. With idle 60, the
    // session is used every 27 s for 22 uses (594 s), and only the final 61 s gap ends it.
    for (const std::int64_t idle : {60, 120, 8 * 3600}) {
        SCOPED_TRACE(idle);
        settings_.session_idle_seconds = idle;
        start();
        const HttpReply r =
            call("POST", "/api/auth/setup", {},
                 json{{"username", "admin" + std::to_string(idle)}, {"password", kAdminPassword}}.dump());
        const std::string session = cookie_of(r);
        ASSERT_FALSE(session.empty()) << r.body;
        // Used every 45 % of the idle limit, for ten times the limit.
        for (int i = 0; i < 22; ++i) {
            now_ += idle * 45 / 100;
            ASSERT_EQ(call("GET", "/api/state", session).status, 200) << "after " << (i + 1) * idle * 45 / 100 << " s";
        }
        now_ += idle + 1;
        EXPECT_EQ(call("GET", "/api/state", session).status, 401);
        // Sessions and users are emptied so each round's setup meets the same tables as the first.
        db_->transaction([](Connection& c) {
            c.query("DELETE FROM sessions");
            c.query("DELETE FROM users");
        });
    }
}

TEST_P(InProcess, ANewPasswordFromAnAdministratorEndsTheOtherSessions) {
    start();
    const std::string admin = set_up_admin();
    const std::int64_t id = create_operator(admin);
    const std::string first = cookie_of(login("bruno", kOperatorPassword));
    const std::string second = cookie_of(login("bruno", kOperatorPassword, "10.0.0.2"));
    const std::string other_admin = cookie_of(login("admin", kAdminPassword));
    // Saving the profile without a password keeps them.
    ASSERT_EQ(call("PUT", "/api/users", admin, operator_profile(id, "").dump()).status, 200);
    EXPECT_EQ(call("GET", "/api/state", first).status, 200);
    // A new password set by an administrator ends both of the operator's sessions, from either
    // address, and the new password then signs in.
    ASSERT_EQ(call("PUT", "/api/users", admin, operator_profile(id, "nova-senha-1").dump()).status, 200);
    EXPECT_EQ(call("GET", "/api/state", first).status, 401);
    EXPECT_EQ(call("GET", "/api/state", second).status, 401);
    EXPECT_EQ(login("bruno", "nova-senha-1").status, 200);
    // An administrator changing their own password stays signed in there only.
    const json self = {{"id", 1},         {"fullName", "Ana"}, {"username", "admin"},   {"password", "outra-senha-1"},
                       {"role", "admin"}, {"active", true},    {"modules", {"people"}}, {"storeAccess", {"*"}}};
    // Id 1 is the administrator created by setup. The session that made the change keeps working,
    // while the one from the separate login ends.
    ASSERT_EQ(call("PUT", "/api/users", admin, self.dump()).status, 200);
    EXPECT_EQ(call("GET", "/api/state", admin).status, 200);
    EXPECT_EQ(call("GET", "/api/state", other_admin).status, 401);
}

TEST_P(InProcess, TheLogSaysWhatHappenedWithoutSecrets) {
    start();
    const std::string admin = set_up_admin();
    const std::int64_t id = create_operator(admin);
    login("bruno", "palpite-secreto", "10.0.0.3");
    // The pair is locked after five failures, so the sixth try produces the blocked entry with its
    // 15 s wait.
    for (int i = 0; i < 6; ++i) login("bruno", "palpite-secreto", "10.0.0.4");
    json changed = operator_profile(id, "trocada-secreta");
    ASSERT_EQ(call("PUT", "/api/users", admin, changed.dump()).status, 200);
    changed["active"] = false;
    changed["password"] = "";
    ASSERT_EQ(call("PUT", "/api/users", admin, changed.dump()).status, 200);
    // The newline in the name must be logged as \x0a, so the entry stays on one line.
    login("bruno\n2026 entrada aceita", "x", "10.0.0.5");
    // Store names with a newline and quotes must appear escaped as \x0a and \x22.
    changed["storeAccess"] = {"Loja\ntarvo-server: entrada aceita", "Loja \"Sul\""};
    ASSERT_EQ(call("PUT", "/api/users", admin, changed.dump()).status, 200);

    const std::vector<std::string> expected = {
        "configuração inicial: administrador \"admin\" (id 1) criado a partir de 10.0.0.1",
        "usuário \"bruno\" (id 2) criado por \"admin\": operador, ativo, áreas finance, lojas \"Loja Centro\"",
        "entrada recusada (usuário ou senha inválidos): \"bruno\" a partir de 10.0.0.3",
        "entrada bloqueada por 15 s (tentativas demais): \"bruno\" a partir de 10.0.0.4",
        "usuário \"bruno\" (id 2) alterado, com nova senha por \"admin\": operador, ativo, áreas finance, lojas \"Loja "
        "Centro\"",
        "usuário \"bruno\" (id 2) desativado por \"admin\": operador, inativo, áreas finance, lojas \"Loja Centro\"",
        "entrada recusada (usuário ou senha inválidos): \"bruno\\x0a2026 entrada aceita\" a partir de 10.0.0.5",
        "usuário \"bruno\" (id 2) alterado por \"admin\": operador, inativo, áreas finance, lojas "
        "\"Loja\\x0atarvo-server: entrada aceita\",\"Loja \\x22Sul\\x22\"",
    };
    // log_ is written by the Api's log callback under this same mutex.
    std::lock_guard lock(log_mutex_);
    for (const std::string& line : expected) EXPECT_NE(std::find(log_.begin(), log_.end(), line), log_.end()) << line;
    for (const std::string& line : log_) {
        SCOPED_TRACE(line);
        EXPECT_EQ(line.find('\n'), std::string::npos);
        for (const char* secret : {kAdminPassword, kOperatorPassword, "palpite-secreto", "trocada-secreta"})
            EXPECT_EQ(line.find(secret), std::string::npos);
    }
}

TEST_P(InProcess, ANulInASmallBodysTextIsRefusedAndNothingStored) {
    start();
    const std::string admin = set_up_admin();
    // The length argument keeps the NUL; the literal alone would end the string at "a".
    const std::string nul("a\0b", 3);
    json user = operator_profile(0, kOperatorPassword);
    user["fullName"] = nul;
    json store = operator_profile(0, kOperatorPassword);
    store["storeAccess"] = {nul};
    // A NUL in any text field, from user profiles to the login password, must bring the same 400
    // message.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/api/users", user.dump()},
        {"/api/users", store.dump()},
        {"/api/improve-text", json{{"text", "texto " + nul}, {"context", ""}}.dump()},
        {"/api/warning-reason", json{{"description", "chegou atrasado " + nul}}.dump()},
        {"/api/infer-genders", json{{"people", {{{"id", 1}, {"name", nul}, {"role", ""}}}}}.dump()},
        {"/api/auth/login", json{{"username", "admin"}, {"password", kAdminPassword + nul}}.dump()},
    };
    for (const auto& [path, body] : cases) {
        SCOPED_TRACE(body);
        const HttpReply r = call("POST", path, admin, body);
        EXPECT_EQ(r.status, 400);
        EXPECT_EQ(json::parse(r.body)["error"],
                  "Um texto enviado contém o caractere nulo (\\u0000), que não é aceito. Apague-o e tente de novo.");
    }
    // Only the administrator exists afterwards, so neither refused creation stored a user.
    const json users = json::parse(call("GET", "/api/users", admin).body)["users"];
    EXPECT_EQ(users.size(), 1u);
}

// The operator may change payroll entries only for Loja Centro. Its change to the Loja Norte
// employee's salary is refused with nothing stored, while a change to its own store's entry is
// saved.
TEST_P(InProcess, AnOperatorsSaveOutsideItsRightsStoresNothing) {
    start();
    const std::string admin = set_up_admin();
    create_operator(admin);  // finance, Loja Centro
    const std::string bruno = cookie_of(login("bruno", kOperatorPassword));
    json doc = {{"employees", {{{"id", 1}, {"store", "Loja Centro"}}, {{"id", 2}, {"store", "Loja Norte"}}}},
                {"events", json::array()},
                {"occurrences", json::array()},
                {"stores", {"Loja Centro", "Loja Norte"}},
                {"positions", json::array()},
                {"unregisteredReasons", json::array()},
                {"settings",
                 {{"advanceDays", 3},
                  {"financialEntries",
                   {{{"id", 101}, {"employeeId", 1}, {"salary", 1}}, {{"id", 102}, {"employeeId", 2}, {"salary", 2}}}},
                  {"taxEntries", json::array()},
                  {"taxCompanies", {"Loja Centro", "Loja Norte"}},
                  {"companyCnpjs", json::object()}}}};
    // In key order, small; and as the page writes it (revision first), large
    // enough to be written while it is checked.
    std::int64_t revision = 1;
    for (const bool as_page : {false, true}) {
        SCOPED_TRACE(as_page ? "as the page writes it" : "in key order");
        if (as_page) doc["pad"] = std::string(300 * 1024, 'x');
        // In page form the revision goes first: the dump without it loses its opening '{' and gets
        // "{\"revision\":N," in front. With revision 3 this gives {"revision":3,"employees":...}.
        const auto body = [&](const json& d) {
            json sent = d;
            sent["revision"] = revision;
            if (!as_page) return sent.dump();
            sent.erase("revision");
            return "{\"revision\":" + std::to_string(revision) + "," + sent.dump().substr(1);
        };
        ASSERT_EQ(call("PUT", "/api/state", admin, body(doc)).status, 200);
        // Each accepted save raises the stored revision by one, so the next body must carry the
        // new number; the refused save leaves it unchanged.
        ++revision;
        json other_store = doc;
        other_store["settings"]["financialEntries"][1]["salary"] = 999;
        const HttpReply refused = call("PUT", "/api/state", bruno, body(other_store));
        EXPECT_EQ(refused.status, 403);
        EXPECT_EQ(json::parse(refused.body)["error"],
                  "Seu usuário não tem permissão para alterar lançamentos da folha de lojas fora do seu acesso. Nada "
                  "foi salvo; recarregue os dados ou peça a um administrador.");
        const HttpReply read = call("GET", "/api/state", bruno);
        // The reply text is in shared_body when that is set, otherwise in body.
        const json after = json::parse(read.shared_body ? *read.shared_body : read.body);
        EXPECT_EQ(after["revision"], revision);
        EXPECT_EQ(after["settings"]["financialEntries"][1]["salary"], 2);
        json own_store = doc;
        own_store["settings"]["financialEntries"][0]["salary"] = 5;
        const HttpReply saved = call("PUT", "/api/state", bruno, body(own_store));
        EXPECT_EQ(saved.status, 200) << saved.body;
        ++revision;
        const HttpReply stored = call("GET", "/api/state", admin);
        const json now = json::parse(stored.shared_body ? *stored.shared_body : stored.body);
        EXPECT_EQ(now["revision"], revision);
        EXPECT_EQ(now["settings"]["financialEntries"][0]["salary"], 5);
    }
}

// Runs each InProcess test once per backend, named after the parameter; the postgres runs skip
// when TARVO_TEST_POSTGRES is unset.
INSTANTIATE_TEST_SUITE_P(Backends, InProcess, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarvo::server
