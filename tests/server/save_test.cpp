// Saves against the real server process on SQLite and PostgreSQL: bodies
// that used to crash it or break the page for everyone, texts a browser
// sends, and the compressed answer of GET "/api/state".
#include <brotli/decode.h>
#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <algorithm>
#include <memory>
#include <thread>

#include "server_process.h"

namespace tarvo::testing {
namespace {

using json = nlohmann::json;

// Builds a minimal document that passes the reader. update() replaces top-level keys whole, so an
// `extra` holding "settings" drops advanceDays and companyCnpjs.
std::string state_doc(std::int64_t revision, json extra = json::object()) {
    json doc = {{"employees", json::array()},
                {"events", json::array()},
                {"occurrences", json::array()},
                {"stores", {"Loja Centro"}},
                {"positions", json::array()},
                {"unregisteredReasons", json::array()},
                {"settings", {{"advanceDays", 3}, {"companyCnpjs", json::object()}}}};
    // Dropping dump()'s leading "{" and prefixing the revision gives, for state_doc(1), the text
    // {"revision":1,"employees":[],...}.
    doc.update(extra);
    // The page writes the revision first.
    return "{\"revision\":" + std::to_string(revision) + "," + doc.dump().substr(1);
}

// nested(3) is "[[[]]]": `levels` openings followed by as many closings.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

class Saves : public ::testing::TestWithParam<std::string> {
protected:
    // Each test gets its own directory, database and server process. Without a reachable
    // PostgreSQL, backend_database returns nothing and the test is skipped. The first admin is
    // created through setup, and its cookie authenticates every later request.
    void SetUp() override {
        dir_ = make_temp_dir("tarvo-save-test");
        const auto database = backend_database(GetParam(), pg_);
        if (!database) GTEST_SKIP() << kNoTestPostgres;
        database_ = *database;
        server_ = std::make_unique<ServerProcess>(TARVO_SERVER_BINARY, dir_, database_);
        ASSERT_TRUE(server_->start());
        const Reply setup = server_->request("POST", "/api/auth/setup", {},
                                             R"({"username":"admin","password":"segredo-forte"})");
        ASSERT_EQ(setup.status, 200) << setup.body;
        cookie_ = setup.set_cookie;
    }
    // The server goes first, so it no longer holds the database or files when they are removed.
    void TearDown() override {
        server_.reset();
        pg_.reset();
        remove_tree(dir_);
    }
    json state() const { return server_->request("GET", "/api/state", cookie_).json(); }
    Reply put(const std::string& body) const { return server_->request("PUT", "/api/state", cookie_, body); }

    std::string dir_, database_, cookie_;
    std::unique_ptr<PostgresDatabase> pg_;
    std::unique_ptr<ServerProcess> server_;
};

// Each 100,000-deep body must be refused with the depth sentence. The health check after it proves
// the process survived and keeps serving.
TEST_P(Saves, BodiesThatCrashedTheServerAreRefusedAndItKeepsServing) {
    const std::string deep = "O JSON enviado tem níveis demais uns dentro dos outros (mais de 512).";
    struct Case {
        const char* what;
        const char* method;
        const char* path;
        std::string body;
        long status;
        std::string error;
    };
    const Case cases[] = {
        {"state with an array 100,000 deep", "PUT", "/api/state",
         [] {
             std::string body = state_doc(1, {{"x", 0}});
             // find gives the start of "x":0, and +4 lands on the 0, which is replaced by the deep
             // array.
             return body.replace(body.find("\"x\":0") + 4, 1, nested(100000));
         }(),
         400, deep},
        {"state that is only deep arrays", "PUT", "/api/state", nested(100000), 400, deep},
        {"a person's id 100,000 deep", "POST", "/api/infer-genders",
         R"({"people":[{"id":)" + nested(100000) + R"(,"name":"Ana","role":"Gerente"}]})", 400, deep},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Reply r = server_->request(c.method, c.path, cookie_, c.body);
        EXPECT_EQ(r.status, c.status) << r.body.substr(0, 300);
        EXPECT_EQ(r.json().value("error", ""), c.error);
        EXPECT_EQ(server_->request("GET", "/api/health").status, 200);
    }
    // Revision 1 is the initial one. None of the refused bodies advanced it.
    EXPECT_EQ(state()["revision"], 1);
}

TEST_P(Saves, AMalformedDocumentIsRefusedWithNothingStored) {
    // This save makes the revision 2, so each bad body below carries the current revision and can
    // be refused only for its content.
    ASSERT_EQ(put(state_doc(1, {{"employees", {{{"id", 1}, {"employee", "Eva"}}}}})).status, 200);
    const json before = state();
    const std::pair<std::string, std::string> cases[] = {
        {state_doc(2, {{"employees", {nullptr}}}),
         R"(O documento enviado tem um item inválido na lista "employees": cada item deve ser um registro.)"},
        {state_doc(2, {{"positions", {"Gerente", 3}}}),
         R"(O documento enviado tem um item inválido na lista "positions": cada item deve ser um texto.)"},
        {state_doc(2, {{"settings", {{"financialEntries", {"x"}}}}}),
         R"(O documento enviado tem um item inválido na lista "financialEntries": cada item deve ser um registro.)"},
        {state_doc(2, {{"employees", {{{"id", 1}, {"employee", std::string("Eva\0Ana", 7)}}}}}),
         "Um texto do documento contém o caractere nulo (\\u0000), que não pode ser guardado. Apague-o e salve de "
         "novo."},
    };
    for (const auto& [body, sentence] : cases) {
        const Reply r = put(body);
        EXPECT_EQ(r.status, 400) << r.body;
        EXPECT_EQ(r.json().value("error", ""), sentence);
    }
    // Nothing from the refused saves reached storage.
    EXPECT_EQ(state(), before);
}

TEST_P(Saves, ALoneSurrogateIsStoredAsAReplacementCharacter) {
    // JSON.stringify of a name whose emoji was cut in half.
    std::string body = state_doc(1, {{"employees", {{{"id", 1}, {"employee", "JOAO"}, {"novo", {{"a", 1}}}}}}});
    body.replace(body.find("JOAO"), 4, "Jo\\u00e3o \\ud83d");
    const Reply saved = put(body);
    ASSERT_EQ(saved.status, 200) << saved.body;
    const json loaded = state();
    EXPECT_EQ(loaded["employees"][0]["employee"], "João \xEF\xBF\xBD");
    EXPECT_EQ(loaded["employees"][0]["novo"], json({{"a", 1}}));
    EXPECT_EQ(loaded["revision"], 2);
    // The next save must name revision 2, which shows this save was counted.
    EXPECT_EQ(put(state_doc(2)).status, 200);
}

TEST_P(Saves, OfConcurrentSavesOfOneRevisionExactlyOneIsStored) {
    std::vector<std::thread> savers;
    std::vector<long> status(12);
    for (std::size_t i = 0; i < status.size(); ++i)
        savers.emplace_back([&, i] {
            // All twelve threads send revision 1, so only one can match the stored revision. The
            // others get 409.
            status[i] = put(state_doc(1, {{"positions", {"cargo " + std::to_string(i)}}})).status;
        });
    for (auto& t : savers) t.join();
    EXPECT_EQ(std::count(status.begin(), status.end(), 200), 1);
    EXPECT_EQ(std::count(status.begin(), status.end(), 409), static_cast<long>(status.size()) - 1);
    // The winner's index is the position of the single 200, and its "cargo i" is the one stored.
    const std::size_t winner = static_cast<std::size_t>(std::find(status.begin(), status.end(), 200) - status.begin());
    const json loaded = state();
    EXPECT_EQ(loaded["revision"], 2);
    EXPECT_EQ(loaded["positions"], json::array({"cargo " + std::to_string(winner)}));
}

// Decodes into a 64 MiB buffer. `size` goes in as the capacity and comes out as the decoded
// length. On failure it returns a marker text, so the comparison fails with a readable value.
std::string unbrotli(const std::string& bytes) {
    std::string out(64 * 1024 * 1024, '\0');
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return "(not brotli)";
    out.resize(size);
    return out;
}

TEST_P(Saves, TheDocumentIsSentCompressedToWhoAcceptsBrotli) {
    const std::string body = state_doc(1, {{"positions", json::array({std::string(100000, 'x')})}});
    ASSERT_EQ(put(body).status, 200);
    // The first comma follows the revision, because it is written first. Swapping revision 1 for 2
    // gives the stored document the server should send.
    const std::string expected = "{\"revision\":2," + body.substr(body.find(',') + 1);
    const Reply plain = server_->request("GET", "/api/state", cookie_);
    EXPECT_EQ(plain.body, expected);
    // Without Accept-Encoding the answer must be the plain text.
    EXPECT_EQ(plain.headers.count("content-encoding"), 0u);
    const Reply packed = server_->request("GET", "/api/state", cookie_, std::nullopt, "self", "application/json",
                                          {"Accept-Encoding: gzip, deflate, br"});
    EXPECT_EQ(packed.headers.at("content-encoding"), "br");
    EXPECT_EQ(packed.headers.at("vary"), "Accept-Encoding");
    // The 100,000 repeated x's compress far below 2000 bytes, so this proves the body really was
    // compressed.
    EXPECT_LT(packed.body.size(), 2000u);
    EXPECT_EQ(unbrotli(packed.body), expected);
}

// PostgreSQL keeps the document compressed with lz4 (Debian's server has it).
TEST_P(Saves, PostgresStoresTheDocumentWithLz4) {
    // PostgreSQL's catalog shows column compression in attcompression, where "l" means lz4.
    if (GetParam() != "postgres") GTEST_SKIP();
    PGconn* conn = PQconnectdb(database_.c_str());
    ASSERT_EQ(PQstatus(conn), CONNECTION_OK) << PQerrorMessage(conn);
    PGresult* r = PQexec(conn,
                         "SELECT attcompression FROM pg_attribute WHERE attrelid = 'state_document'::regclass AND "
                         "attname = 'document'");
    ASSERT_EQ(PQresultStatus(r), PGRES_TUPLES_OK) << PQerrorMessage(conn);
    EXPECT_STREQ(PQgetvalue(r, 0, 0), "l");
    PQclear(r);
    PQfinish(conn);
}

// The backend name becomes the test-name suffix, so "sqlite" and "postgres" runs are told apart in
// reports.
INSTANTIATE_TEST_SUITE_P(Backends, Saves, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

}  // namespace
}  // namespace tarvo::testing
