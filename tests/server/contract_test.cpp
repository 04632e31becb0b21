// The API contract against the real server process, on SQLite and on
// PostgreSQL (when TARVO_TEST_POSTGRES names a server; scripts/test-server.sh
// starts one), plus the faults an office server meets: a hard kill during
// saves, a full disk and a read-only database.
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <memory>
#include <thread>

#include "common/endpoints.h"
#include "server_process.h"

namespace tarvo::testing {
namespace {

using json = nlohmann::json;

// The server executable under test, fixed by the TARVO_SERVER_BINARY definition.
const std::string kBinary = TARVO_SERVER_BINARY;

// update is shallow: each top-level key of `extra` replaces the document's own. Extra
// {"revision":"2"} therefore turns the revision into text, and {"employees":[...]} replaces the
// whole list.
json state_doc(std::int64_t revision, json extra = json::object()) {
    json doc = {{"revision", revision},
                {"employees", json::array()},
                {"events", json::array()},
                {"occurrences", json::array()},
                {"stores", {"Loja Centro"}},
                {"positions", json::array()},
                {"unregisteredReasons", json::array()},
                {"settings", {{"advanceDays", 3}, {"companyCnpjs", json::object()}}}};
    doc.update(extra);
    return doc;
}

// Exact key lookup with "" when absent; callers here pass lower-case names.
std::string header(const Reply& r, const std::string& name) {
    const auto found = r.headers.find(name);
    return found == r.headers.end() ? "" : found->second;
}

// Every key of `part` is in `whole` with a value that contains it in turn.
bool contains(const json& whole, const json& part) {
    // Non-objects must match whole, so arrays match exactly: {"employees":[]} demands an empty
    // list, and a null part demands null. For objects only the listed keys count, so
    // {"user":{"role":"admin"}} is contained in
    // {"user":{"id":1,"username":"admin","role":"admin"}}.
    if (!part.is_object()) return whole == part;
    if (!whole.is_object()) return false;
    for (const auto& [key, value] : part.items())
        if (!whole.contains(key) || !contains(whole[key], value)) return false;
    return true;
}

// One server per test on the backend of the parameter, in a fresh data
// folder (and a fresh PostgreSQL database).
class Backend : public ::testing::TestWithParam<std::string> {
protected:
    // The data folder is made before the backend check, so a skipped postgres test still leaves
    // one; TearDown runs after a skip in SetUp and removes it, with server_ still null.
    void SetUp() override {
        dir_ = make_temp_dir("tarvo-server-test");
        const auto database = backend_database(GetParam(), pg_);
        if (!database) GTEST_SKIP() << kNoTestPostgres;
        database_ = *database;
        server_ = make_server();
        ASSERT_TRUE(server_->start());
    }
    // The server stops before its PostgreSQL database is dropped and before its folder goes.
    void TearDown() override {
        server_.reset();
        pg_.reset();
        remove_tree(dir_);
    }
    // Every Backend test uses the default of 0. Restarts reuse the same folder and database, so
    // data and sessions carry over.
    std::unique_ptr<ServerProcess> make_server(long file_size_limit = 0) {
        return std::make_unique<ServerProcess>(kBinary, dir_, database_, std::vector<std::string>{}, file_size_limit);
    }
    // A failed sign-in records a non-fatal failure and still returns whatever Set-Cookie came
    // back, possibly "".
    std::string sign_in(const std::string& user, const std::string& password) {
        const Reply r = server_->request("POST", "/api/auth/login", {},
                                         json{{"username", user}, {"password", password}}.dump());
        EXPECT_EQ(r.status, 200) << r.body;
        return r.set_cookie;
    }
    std::string set_up_admin() {
        const Reply r = server_->request("POST", "/api/auth/setup", {},
                                         R"({"username":"admin","password":"segredo-forte","fullName":"Ana Admin"})");
        EXPECT_EQ(r.status, 200) << r.body;
        return r.set_cookie;
    }

    std::string dir_, database_;
    std::unique_ptr<PostgresDatabase> pg_;
    std::unique_ptr<ServerProcess> server_;
};

// One row of the contract. `who` picks the cookie from the table below; "form" has no cookie and
// only switches the content type to a form body.
struct Step {
    const char* what;
    const char* method;
    const char* path;
    const char* who;  // "", "admin", "operator", "inactive-try"
    std::string body;
    const char* origin;  // "self", "" (none), or an origin
    long status;
    json expect;  // a subset of the answer; a string means {error: that string}; null: only {error} present
};

TEST_P(Backend, ContractTable) {
    // An empty object as `expect` is contained in any object, so such rows check only the status
    // and that the answer is a JSON object.
    const json kNoError = json::object();
    // Used both by the administrator's creation of bruno and by the operator's refused attempt at
    // the same body.
    const std::string operator_user =
        R"({"fullName":"Bruno Operador","username":"bruno","password":"senha-do-bruno","role":"operator",)"
        R"("active":true,"modules":["people","transit"],"storeAccess":["Loja Centro"]})";
    // Rows run in order against one server and build on each other. Set-up makes the administrator
    // with id 1 and "create operator" makes bruno with id 2; rows that edit users by id depend on
    // that order. A row that creates a user, moved earlier, shifts those ids.
    const std::vector<Step> steps = {
        {"status before set-up", "GET", "/api/auth/status", "", "", "self", 200, {{"needsSetup", true}}},
        {"state without session", "GET", "/api/state", "", "", "self", 401, nullptr},
        {"revision without session", "GET", "/api/state/revision", "", "", "self", 401, nullptr},
        {"set-up from another site", "POST", "/api/auth/setup", "", R"({"username":"x","password":"12345678"})",
         "https://evil.example", 403, "Solicitação recusada: a origem não é a deste sistema."},
        {"set-up without Origin", "POST", "/api/auth/setup", "", R"({"username":"x","password":"12345678"})", "", 403,
         nullptr},
        {"set-up short password", "POST", "/api/auth/setup", "", R"({"username":"admin","password":"curta"})",
         "self", 400, "A senha deve ter pelo menos 8 caracteres."},
        {"set-up", "POST", "/api/auth/setup", "",
         R"({"username":"admin","password":"segredo-forte","fullName":"Ana Admin"})", "self", 200,
         {{"user", {{"username", "admin"}, {"role", "admin"}}}}},
        {"second set-up refused", "POST", "/api/auth/setup", "",
         R"({"username":"outro","password":"segredo-forte"})", "self", 409, nullptr},
        {"status after set-up", "GET", "/api/auth/status", "", "", "self", 200, {{"needsSetup", false}}},
        {"session without cookie", "GET", "/api/auth/session", "", "", "self", 200, {{"user", nullptr}}},
        {"session of the administrator", "GET", "/api/auth/session", "admin", "", "self", 200,
         {{"user", {{"fullName", "Ana Admin"}, {"storeAccess", {"*"}}}}}},
        {"wrong password", "POST", "/api/auth/login", "", R"({"username":"admin","password":"errada123"})", "self",
         401, "Usuário ou senha inválidos."},
        {"unknown user", "POST", "/api/auth/login", "", R"({"username":"ninguem","password":"errada123"})", "self",
         401, "Usuário ou senha inválidos."},
        {"desktop origin accepted", "GET", "/api/users", "admin", "", "https://tarvo.localhost", 200, kNoError},
        {"create operator", "POST", "/api/users", "admin", operator_user, "https://tarvo.localhost", 201,
         {{"user", {{"username", "bruno"}, {"modules", {"people", "transit"}}}}}},
        {"user name taken (any case)", "POST", "/api/users", "admin",
         R"({"fullName":"B","username":"BRUNO","password":"12345678","role":"operator","modules":["people"]})", "self",
         409, "Já existe um usuário com este nome de usuário."},
        {"no module", "POST", "/api/users", "admin",
         R"({"fullName":"C","username":"carla","password":"12345678","role":"operator","modules":[]})", "self", 400,
         "Selecione pelo menos uma área para o usuário."},
        {"create inactive user", "POST", "/api/users", "admin",
         R"({"fullName":"Davi Inativo","username":"davi","password":"senha-do-davi","role":"operator","active":false,"modules":["people"]})",
         "self", 201, kNoError},
        {"inactive user cannot sign in", "POST", "/api/auth/login", "",
         R"({"username":"davi","password":"senha-do-davi"})", "self", 403,
         "Este usuário está desativado. Fale com um administrador."},
        {"operator lists users", "GET", "/api/users", "operator", "", "self", 403,
         "Apenas administradores podem gerenciar usuários."},
        {"operator creates a user", "POST", "/api/users", "operator", operator_user, "self", 403, nullptr},
        {"operator edits a user", "PUT", "/api/users", "operator",
         R"({"id":1,"fullName":"X","username":"admin","password":"","role":"operator","modules":["people"]})", "self",
         403, nullptr},
        {"last administrator demoted", "PUT", "/api/users", "admin",
         R"({"id":1,"fullName":"Ana Admin","username":"admin","password":"","role":"operator","active":true,"modules":["people"]})",
         "self", 409, nullptr},
        {"last administrator deactivated", "PUT", "/api/users", "admin",
         R"({"id":1,"fullName":"Ana Admin","username":"admin","password":"","role":"admin","active":false,"modules":["people"]})",
         "self", 409, nullptr},
        {"administrator record gains administrative", "PUT", "/api/users", "admin",
         R"({"id":1,"fullName":"Ana Admin","username":"admin","password":"","role":"admin","active":true,"modules":["people"]})",
         "self", 200, {{"user", {{"modules", {"people", "administrative"}}}}}},
        {"empty password keeps the password", "POST", "/api/auth/login", "",
         R"({"username":"admin","password":"segredo-forte"})", "self", 200, kNoError},
        {"state of revision 1 with all lists", "GET", "/api/state", "operator", "", "self", 200,
         {{"revision", 1}, {"employees", json::array()}, {"unregisteredReasons", json::array()}}},
        {"save on revision 1", "PUT", "/api/state", "admin",
         state_doc(1, {{"futureField", {{"kept", true}}}, {"employees", {{{"id", 7}, {"employee", "Eva"}, {"novo", 1}}}}})
             .dump(),
         "self", 200, {{"revision", 2}}},
        {"stale revision", "PUT", "/api/state", "admin", state_doc(1).dump(), "self", 409, nullptr},
        {"revision as text", "PUT", "/api/state", "admin", state_doc(2, {{"revision", "2"}}).dump(), "self", 400,
         nullptr},
        {"document without a list", "PUT", "/api/state", "admin",
         [] {
             // The same valid document with the "events" list removed, so only that list is
             // missing.
             json d = state_doc(2);
             d.erase("events");
             return d.dump();
         }(),
         "self", 400, "O documento enviado não tem a lista \"events\"."},
        {"malformed body", "PUT", "/api/state", "admin", "{\"revision\":2,", "self", 400,
         "O corpo da solicitação não é um JSON válido."},
        {"state from another site", "PUT", "/api/state", "admin", state_doc(2).dump(), "https://evil.example", 403,
         nullptr},
        {"unknown fields kept", "GET", "/api/state", "admin", "", "self", 200,
         {{"revision", 2},
          {"futureField", {{"kept", true}}},
          {"employees", {{{"id", 7}, {"employee", "Eva"}, {"novo", 1}}}}}},
        {"revision before the save", "GET", "/api/state/revision", "operator", "", "self", 200, {{"revision", 2}}},
        {"save on revision 2", "PUT", "/api/state", "admin", state_doc(2).dump(), "self", 200, {{"revision", 3}}},
        {"revision after the save", "GET", "/api/state/revision", "operator", "", "self", 200, {{"revision", 3}}},
        {"oversize text request", "POST", "/api/improve-text", "admin",
         json{{"text", std::string(70 * 1024, 'a')}, {"context", "warning_reason"}}.dump(), "self", 413,
         "A solicitação é grande demais."},
        {"improve text", "POST", "/api/improve-text", "admin",
         R"({"text":"  o funcionario chegou   atrasado ,sem avisar","context":"warning_reason"})", "self", 200,
         {{"text", "O funcionario chegou atrasado, sem avisar."}}},
        {"infer genders", "POST", "/api/infer-genders", "admin",
         R"({"people":[{"id":1,"name":"Maria José","role":"Gerente"},{"id":2,"name":"Kim","role":"Repositor"},{"id":3,"name":"Kim","role":"Gerente"}]})",
         "self", 200, {{"results", {{{"id", 1}, {"gender", "Feminino"}}, {{"id", 2}, {"gender", "Masculino"}}}}}},
        {"warning reason", "POST", "/api/warning-reason", "admin",
         R"({"description":"O funcionário não veio trabalhar e não avisou.","gender":"Feminino"})", "self", 200,
         {{"reason", "faltou ao trabalho sem aviso prévio"}}},
        {"text service without session", "POST", "/api/improve-text", "", R"({"text":"abc","context":""})", "self",
         401, nullptr},
        {"form body instead of JSON", "POST", "/api/auth/login", "form", "username=admin&password=x", "self", 415,
         nullptr},
        {"unknown endpoint", "GET", "/api/nada", "admin", "", "self", 404, nullptr},
        {"wrong method", "DELETE", "/api/state", "admin", "", "self", 405, nullptr},
        {"deactivate the operator", "PUT", "/api/users", "admin",
         R"({"id":2,"fullName":"Bruno Operador","username":"bruno","password":"","role":"operator","active":false,"modules":["people"],"storeAccess":["*"]})",
         "self", 200, kNoError},
        {"deactivation ended the operator's session", "GET", "/api/state", "operator", "", "self", 401, nullptr},
        {"sign-out", "POST", "/api/auth/logout", "admin", "", "self", 200, kNoError},
        {"signed out", "GET", "/api/auth/session", "admin", "", "self", 200, {{"user", nullptr}}},
    };

    // Cookies by `who`. Rows with "" or "form" find no entry and go without a cookie.
    std::map<std::string, std::string> cookies;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // The operator signs in once it exists, just before it is first needed.
        if (std::string(step.who) == "operator" && !cookies.count("operator"))
            cookies["operator"] = sign_in("bruno", "senha-do-bruno");
        // Looks the cookie up without inserting, so a missing "admin" cookie stays missing instead
        // of becoming "".
        const std::string cookie = cookies.count(step.who) ? cookies[step.who] : "";
        // An empty body means no body at all, as GET rows need. The origin string goes through as
        // written, and "self" and "" are left to request.
        const Reply r = server_->request(step.method, step.path, cookie,
                                         step.body.empty() ? std::nullopt : std::optional<std::string>(step.body),
                                         step.origin, std::string(step.who) == "form" ? "application/x-www-form-urlencoded"
                                                                                     : "application/json");
        EXPECT_EQ(r.status, step.status) << r.body;
        // Every answer, errors included, must be sent as JSON.
        EXPECT_NE(header(r, "content-type").find("application/json"), std::string::npos);
        const json answer = r.json();
        ASSERT_TRUE(answer.is_object()) << r.body;
        // Every error status must carry a non-empty "error" string. A string `expect` must equal
        // it exactly, and null checks only its presence.
        if (step.status >= 400) {
            ASSERT_TRUE(answer.contains("error") && answer["error"].is_string() && !answer["error"].get<std::string>().empty())
                << r.body;
            if (step.expect.is_string()) EXPECT_EQ(answer["error"], step.expect);
        } else if (step.expect.is_object()) {
            EXPECT_TRUE(contains(answer, step.expect)) << r.body << " should contain " << step.expect.dump();
        }
        // The admin cookie is taken by matching this row's name, so renaming the "set-up" row
        // leaves every later "admin" row without a session.
        if (std::string(step.what) == "set-up") {
            cookies["admin"] = r.set_cookie;
            EXPECT_NE(header(r, "set-cookie").find("HttpOnly; Secure; SameSite=Strict"), std::string::npos);
        }
    }
}

TEST_P(Backend, SessionsSurviveARestartAndPasswordsAreNotStoredInTheClear) {
    // The cookie from before the restart must still open the administrator's session on the new
    // process over the same data.
    const std::string cookie = set_up_admin();
    server_->stop();
    server_ = make_server();
    ASSERT_TRUE(server_->start());
    const Reply session = server_->request("GET", "/api/auth/session", cookie);
    EXPECT_EQ(session.json()["user"]["username"], "admin") << session.body;
    // An invented token of the same form opens nothing.
    if (GetParam() == "sqlite") {
        // Neither the password nor the session token is in the database file.
        std::string bytes;
        // Reads the database file and its write-ahead log as raw bytes. A log that does not exist
        // opens as a failed stream and adds nothing.
        for (const char* name : {"/tarvo.db", "/tarvo.db-wal"}) {
            std::ifstream file(dir_ + name, std::ios::binary);
            bytes.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        }
        // Without this, a wrong path would leave the searches below finding nothing and passing.
        EXPECT_FALSE(bytes.empty());
        EXPECT_EQ(bytes.find("segredo-forte"), std::string::npos);
        // The token is what follows '=' in "tarvo_session=…", searched for as plain text.
        EXPECT_EQ(bytes.find(cookie.substr(cookie.find('=') + 1)), std::string::npos);
    }
    const Reply forged = server_->request("GET", "/api/auth/session",
                                          "tarvo_session=AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA");
    // A token never issued must find no user rather than an error.
    EXPECT_TRUE(forged.json()["user"].is_null());
}

TEST_P(Backend, RepeatedFailuresForOneUserAreSlowedDown) {
    set_up_admin();
    // Five wrong passwords for admin, each answered 401, lead up to the slowdown.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(server_->request("POST", "/api/auth/login", {}, R"({"username":"admin","password":"errada00"})").status,
                  401);
    // Even the right password waits now; the answer says for how long.
    const Reply blocked =
        server_->request("POST", "/api/auth/login", {}, R"({"username":"ADMIN","password":"segredo-forte"})");
    // The right password under the name written ADMIN is held back too.
    EXPECT_EQ(blocked.status, 429);
    EXPECT_NE(blocked.json()["error"].get<std::string>().find("Aguarde"), std::string::npos) << blocked.body;
}

TEST_P(Backend, HardKillDuringSavesKeepsTheLastAcknowledgedRevision) {
    const std::string cookie = set_up_admin();
    // Starts at 1, the revision before any save. The saver stores each acknowledged revision only
    // after reading it from a 200 answer.
    std::atomic<std::int64_t> acknowledged{1};
    std::atomic<bool> stop{false};
    std::atomic<int> saves{0};
    std::thread saver([&] {
        std::int64_t revision = 1;
        while (!stop) {
            const Reply r = server_->request("PUT", "/api/state", cookie,
                                             state_doc(revision, {{"positions", {"cargo " + std::to_string(revision)}}}).dump());
            // Any non-200, such as a dropped connection from the kill, ends the loop.
            if (r.status != 200) break;
            // Each document's positions name the revision it was based on: the save sent on
            // revision 26 holds "cargo 26".
            revision = r.json()["revision"].get<std::int64_t>();
            acknowledged = revision;
            ++saves;
        }
    });
    while (saves < 25) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    server_->kill_hard();
    stop = true;
    saver.join();

    server_ = make_server();
    ASSERT_TRUE(server_->start());
    const json state = server_->request("GET", "/api/state", cookie).json();
    const std::int64_t acked = acknowledged;
    const std::int64_t found = state["revision"].get<std::int64_t>();
    // The save in flight at the kill may have committed without its answer.
    EXPECT_TRUE(found == acked || found == acked + 1) << found << " vs " << acked;
    // The stored document was sent on the revision before it: found 27 means the save based on 26,
    // so positions must be exactly ["cargo 26"].
    EXPECT_EQ(state["positions"], json::array({"cargo " + std::to_string(found - 1)}));
}

// The server routes the endpoint table and nothing else, and holds each
// endpoint to its body limit; the API double's test runs the same checks
// over the table's JSON copy.
TEST_P(Backend, RoutesExactlyTheEndpointTable) {
    std::string cookie = set_up_admin();
    for (const Endpoint& e : kEndpoints) {
        // The sign-out above ended the session: a signed-in route's body is
        // weighed only once its session was found.
        if (server_->request("GET", "/api/auth/session", cookie).json()["user"].is_null())
            cookie = server_->request("POST", "/api/auth/login", {}, R"({"username":"admin","password":"segredo-forte"})")
                         .set_cookie;
        // After any sign-in has been redone, GET routes are called without a body and all others
        // with "{}".
        const std::string method(e.method), path(e.path);
        const Reply r = server_->request(method, path, cookie, method == "GET" ? std::nullopt
                                                                                : std::optional<std::string>("{}"));
        // Any status is allowed except the router's two refusals, so an endpoint's own errors
        // still count as routed.
        EXPECT_EQ(r.body.find("Endpoint não encontrado"), std::string::npos) << method << " " << path;
        EXPECT_EQ(r.body.find("Método não permitido"), std::string::npos) << method << " " << path;
        // DELETE on every path must be 405, as though no endpoint in the table uses it.
        EXPECT_EQ(server_->request("DELETE", path, cookie).status, 405) << "DELETE " << path;
        if (method != "GET") {
            // A body one byte over the endpoint's limit must be 413. This is checked after the
            // session is restored, since signed-in routes weigh the body only once the session is
            // found.
            const Reply big = server_->request(method, path, cookie, std::string(e.body_limit + 1, ' '));
            EXPECT_EQ(big.status, 413) << method << " " << path;
        }
    }
    EXPECT_EQ(server_->request("GET", "/api/nowhere", cookie).status, 404);
    // A path the table does not hold is no endpoint, however close to one
    // it comes and whatever its body asks for: 404, never a text helper's answer.
    const std::string warning = R"({"description":"O funcionário não veio trabalhar e não avisou.","gender":"Feminino"})";
    for (const char* path : {"/api/warning-reason/", "/api/warning", "/api/Warning-reason", "/api/", "/api",
                             "/api/state/x", "/api/state/revision/", "/api/users/1", "/api/auth", "/api/text"}) {
        // Posts a valid warning-reason body to each near miss, so an answer from the text helper
        // would show the route matched loosely.
        const Reply r = server_->request("POST", path, cookie, warning);
        EXPECT_EQ(r.status, 404) << path << " " << r.body;
        EXPECT_EQ(r.json()["error"], "Endpoint não encontrado.") << path;
    }
}

// The backend name is the test's name suffix.
INSTANTIATE_TEST_SUITE_P(Backends, Backend, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

TEST(Faults, AFullDiskAnswers503AndTheServerKeepsRunning) {
    const std::string dir = make_temp_dir("tarvo-server-full");
    {
        // First start writes the certificate and the schema without a limit.
        ServerProcess first(kBinary, dir);
        ASSERT_TRUE(first.start());
    }
    // Starts on the same folder with a 2 MiB file size limit, under which the state document below
    // cannot be written.
    ServerProcess server(kBinary, dir, {}, {}, 2 * 1024 * 1024);
    ASSERT_TRUE(server.start());
    const Reply setup =
        server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})");
    ASSERT_EQ(setup.status, 200) << setup.body;
    // A single 3 MiB position makes the save exceed the 2 MiB limit.
    const json big = state_doc(1, {{"positions", json::array({std::string(3 * 1024 * 1024, 'x')})}});
    const Reply refused = server.request("PUT", "/api/state", setup.set_cookie, big.dump());
    EXPECT_EQ(refused.status, 503) << refused.body;
    // The error text must name the database ("banco de dados").
    EXPECT_NE(refused.json().value("error", "").find("banco de dados"), std::string::npos) << refused.body;
    EXPECT_EQ(server.request("GET", "/api/health").status, 200);
    // A small save on revision 1 still succeeds, so the refused save did not advance the revision.
    const Reply small = server.request("PUT", "/api/state", setup.set_cookie, state_doc(1).dump());
    EXPECT_EQ(small.status, 200) << small.body;
    server.stop();
    remove_tree(dir);
}

TEST(Faults, AReadOnlyDatabaseAnswers503AndReadsGoOn) {
    // Needs a configured PostgreSQL server; otherwise the test is skipped.
    const auto base = PostgresDatabase::base();
    if (!base) GTEST_SKIP() << "TARVO_TEST_POSTGRES não definido";
    const std::string dir = make_temp_dir("tarvo-server-ro");
    PostgresDatabase pg(*base);
    ServerProcess server(kBinary, dir, pg.conninfo());
    ASSERT_TRUE(server.start());
    const Reply setup =
        server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})");
    ASSERT_EQ(setup.status, 200) << setup.body;
    // Ends every session on the test database. In PostgreSQL, an ALTER DATABASE … SET default
    // applies only to sessions opened afterwards, so the server's pooled connections must
    // reconnect to see it.
    const auto drop_connections = [&] {
        pg.admin("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE datname = '" + pg.name() + "'");
    };
    ASSERT_TRUE(pg.admin("ALTER DATABASE " + pg.name() + " SET default_transaction_read_only = on"));
    drop_connections();
    // The first request after the cut may meet a dead connection: also 503.
    Reply refused;
    // Tries three times and keeps only the last answer.
    for (int i = 0; i < 3; ++i) refused = server.request("PUT", "/api/state", setup.set_cookie, state_doc(1).dump());
    EXPECT_EQ(refused.status, 503) << refused.body;
    // Reads still answer 200 while writes are refused.
    EXPECT_EQ(server.request("GET", "/api/state", setup.set_cookie).status, 200);

    ASSERT_TRUE(pg.admin("ALTER DATABASE " + pg.name() + " SET default_transaction_read_only = off"));
    drop_connections();
    Reply saved;
    // Retries up to three times, stopping at the first 200, since the first request after the cut
    // may again meet a dead connection.
    for (int i = 0; i < 3 && saved.status != 200; ++i)
        saved = server.request("PUT", "/api/state", setup.set_cookie, state_doc(1).dump());
    EXPECT_EQ(saved.status, 200) << saved.body;
    server.stop();
    remove_tree(dir);
}

}  // namespace
}  // namespace tarvo::testing
