// The state document of a save as the server reads it without a tree: what
// it stores of the text the page sent, what it refuses, and the answers of
// GET "/api/state" that the saves fill.
#include <brotli/decode.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "api_calls.h"
#include "read_described.h"
#include "server/api.h"
#include "server/bodies.h"
#include "server/migrations.h"
#include "server/queries.h"
#include "server/secrets.h"
#include "server/state_answer.h"
#include "server/state_text.h"
#include "server_process.h"

namespace tarvo::server {
namespace {

using json = nlohmann::json;

const std::string kLists =
    R"("employees":[{"id":7,"employee":"Eva"}],"events":[],"occurrences":[],"stores":["Loja Centro"],)"
    R"("positions":[],"unregisteredReasons":[])";

std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

TEST(StateText, StoresTheSentTextWithoutItsRevision) {
    struct Case {
        const char* what;
        std::string body;
        std::int64_t revision;
        std::string stored;
    };
    const Case cases[] = {
        {"revision first, as the page sends it", "{\"revision\":3," + kLists + R"(,"futuro":{"b":1,"a":2.50}})", 3,
         "{" + kLists + R"(,"futuro":{"b":1,"a":2.50}})"},
        {"revision last", "{" + kLists + ",\"revision\":4}", 4, "{" + kLists + "}"},
        {"revision between members, blanks kept inside them", "{ \"x\" : [1, 2] ,\"revision\" : 5 , " + kLists + " }",
         5, "{\"x\" : [1, 2]," + kLists + "}"},
        {"revision twice: the last counts, both go", "{\"revision\":3," + kLists + ",\"revision\":7}", 7,
         "{" + kLists + "}"},
        {"escaped key", "{\"revisio\\u006e\":6," + kLists + "}", 6, "{" + kLists + "}"},
        {"byte order mark and blanks around", "\xEF\xBB\xBF \n{\"revision\":3," + kLists + "}\n", 3,
         "{" + kLists + "}"},
        {"lone high surrogate of a cut emoji", "{\"revision\":3," + kLists + R"(,"n":"João \ud83d"})", 3,
         "{" + kLists + R"(,"n":"João \ufffd"})"},
        {"lone low surrogate, and a high one before another high",
         "{\"revision\":3," + kLists + R"(,"n":["\uDE00x","\ud83d\ud83d\ude00"]})", 3,
         "{" + kLists + R"(,"n":["\ufffdx","\ufffd\ud83d\ude00"]})"},
        {"a whole pair and an escaped backslash stay", "{\"revision\":3," + kLists + R"(,"n":"\ud83d\ude00 \\ud83d"})",
         3, "{" + kLists + R"(,"n":"\ud83d\ude00 \\ud83d"})"},
        {"integers beyond 64 bits are numbers", "{\"revision\":3," + kLists + R"(,"n":[123456789012345678901234, 1]})",
         3, "{" + kLists + R"(,"n":[123456789012345678901234, 1]})"},
        {"a revision beyond any saved one is stale", "{\"revision\":99999999999999999999," + kLists + "}", -1,
         "{" + kLists + "}"},
        {"512 levels", "{\"revision\":3," + kLists + ",\"n\":" + nested(511) + "}", 3,
         "{" + kLists + ",\"n\":" + nested(511) + "}"},
        {"other lists of settings may be absent or not lists",
         "{\"revision\":3," + kLists + R"(,"settings":{"financialEntries":{},"taxCompanies":["A"]}})", 3,
         "{" + kLists + R"(,"settings":{"financialEntries":{},"taxCompanies":["A"]}})"},
    };
    // A body is read from a view (copied) or in its own string, taken over,
    // with or without room past its end; the answer's revision may have as
    // many digits as the sent one or more.
    enum class From { View, String, RoomyString };
    // Also with every list taken out as a part of its own (as in a large one).
    StateReader whole, split(0);
    for (StateReader* reader : {&whole, &split})
    for (const Case& c : cases)
        for (const From from : {From::View, From::String, From::RoomyString})
            for (const std::int64_t saved : {std::int64_t{4}, std::int64_t{123456}}) {
                SCOPED_TRACE(std::string(c.what) + ", read from " + std::to_string(static_cast<int>(from)) +
                             ", answered at " + std::to_string(saved));
                std::string owned;
                if (from == From::RoomyString) owned.reserve(c.body.size() + 64);
                owned.assign(c.body);
                auto text =
                    from == From::View ? reader->read(std::string_view(c.body)) : reader->read(std::move(owned));
                ASSERT_TRUE(text.ok()) << text.error;
                EXPECT_EQ(text.value->revision(), c.revision);
                EXPECT_EQ(text.value->document(), c.stored);
                const std::string answer = std::move(*text.value).into_answer(saved);
                EXPECT_EQ(answer, "{\"revision\":" + std::to_string(saved) + "," + c.stored.substr(1));
            }
}

TEST(StateText, RefusesWhatWouldBreakThePageOrTheServer) {
    const std::string not_json = "O corpo da solicitação não é um JSON válido.";
    const std::string too_deep = "O JSON enviado tem níveis demais uns dentro dos outros (mais de 512).";
    const std::string nul =
        "Um texto do documento contém o caractere nulo (\\u0000), que não pode ser guardado. Apague-o e salve de novo.";
    const auto with = [&](const std::string& lists) { return "{\"revision\":3," + lists + "}"; };
    const auto replaced = [&](const std::string& from, const std::string& to) {
        std::string lists = kLists;
        lists.replace(lists.find(from), from.size(), to);
        return with(lists);
    };
    const std::pair<std::string, std::string> cases[] = {
        {replaced(R"([{"id":7,"employee":"Eva"}])", "[null]"),
         R"(O documento enviado tem um item inválido na lista "employees": cada item deve ser um registro.)"},
        {replaced(R"("events":[])", R"("events":[[]])"),
         R"(O documento enviado tem um item inválido na lista "events": cada item deve ser um registro.)"},
        {replaced(R"(["Loja Centro"])", R"(["Loja Centro",7])"),
         R"(O documento enviado tem um item inválido na lista "stores": cada item deve ser um texto.)"},
        {replaced(R"("unregisteredReasons":[])", R"("unregisteredReasons":[{}])"),
         R"(O documento enviado tem um item inválido na lista "unregisteredReasons": cada item deve ser um texto.)"},
        {with(kLists + R"(,"settings":{"taxEntries":[1]})"),
         R"(O documento enviado tem um item inválido na lista "taxEntries": cada item deve ser um registro.)"},
        {with(kLists + R"(,"settings":{"taxCompanies":[null]})"),
         R"(O documento enviado tem um item inválido na lista "taxCompanies": cada item deve ser um texto.)"},
        {with(kLists + R"(,"settings":[])"), R"(O campo "settings" do documento deve ser um objeto.)"},
        {replaced(R"("events":[],)", ""), R"(O documento enviado não tem a lista "events".)"},
        {replaced(R"("positions":[])", R"("positions":{})"), R"(O documento enviado não tem a lista "positions".)"},
        {"{" + kLists + "}", "O documento enviado não informa a revisão (um número inteiro)."},
        {"{\"revision\":1.5," + kLists + "}", "O documento enviado não informa a revisão (um número inteiro)."},
        {"{\"revision\":\"3\"," + kLists + "}", "O documento enviado não informa a revisão (um número inteiro)."},
        {with(kLists + R"(,"n":"a\u0000b")"), nul},
        {with(kLists + R"(,"n\u0000":1)"), nul},
        {with(kLists + ",\"n\":" + nested(512)), too_deep},
        {with(kLists + ",\"n\":" + nested(100000)), too_deep},
        {with(kLists) + "x", not_json},
        {with(kLists) + "}", not_json},
        {with(kLists + R"(,"n":[1 2])"), not_json},
        {with(kLists + R"(,"n":"a)" "\x01" R"(b")"), not_json},
        {with(kLists + R"(,"n":")" "\xC3\x28" R"(")"), not_json},
        {with(kLists + R"(,"n":1e400)"), not_json},
        {with(kLists + ",\"n\":[1" + std::string(1, '\0') + "2]"), not_json},
        {with(kLists + R"(,"n":tru)"), not_json},
        {with(kLists + R"(,"n":"\q")"), not_json},
        {with(kLists + R"(,"n":[{"a\x":1}])"), not_json},
        {with(kLists + R"(,"n":["\u12"])"), not_json},
        {with(kLists + R"(,"n":["a\)"), not_json},
        {"{\"revision\":3,", not_json},
        {"[1]", "O corpo da solicitação deve ser um objeto JSON."},
        {"", not_json},
    };
    StateReader whole, split(0);
    for (StateReader* reader : {&whole, &split})
        for (const auto& [body, sentence] : cases) {
            const auto text = reader->read(body);
            EXPECT_FALSE(text.ok()) << body.substr(0, 200);
            EXPECT_EQ(text.error, sentence) << body.substr(0, 200);
        }
}

// A document taken apart into its lists reads exactly as in one pass: the
// same text, index, refusal, whatever the lists hold, wherever they are, and
// when one comes twice (the last counts).
TEST(StateText, ASplitReadIsOnePass) {
    const std::string records = R"([{"id":7,"employee":"Eva","store":"A"},{"id":"x\u0031","n":[1,{"a":2}]},)"
                                R"({"id":1e2},{"id":[1]},{"b":1},{"id":-0.0,"id":8}])";
    const std::string settings =
        R"({"financialEntries":)" + records + R"(,"taxEntries":[],"taxCompanies":["A"],"companyCnpjs":{"A":"1"}})";
    const auto doc = [](const std::string& members) { return "{\"revision\":3," + members + "}"; };
    const std::string lists = R"("employees":)" + records + R"(,"events":)" + records +
                              R"( ,"occurrences" : [ ] ,"stores":["A","B"],"positions":[],"unregisteredReasons":[])";
    const std::string bodies[] = {
        doc(lists),
        doc(lists + R"(,"settings":)" + settings),
        doc(R"("settings":)" + settings + "," + lists + R"(,"futuro":{"events":[1]})"),
        doc(lists + R"(,"settings":5)"),
        doc(lists + R"(,"settings":{"financialEntries":{"a":1},"taxEntries":7})"),
        doc(R"("employees":{},"events":"x",)" + lists.substr(lists.find("\"occurrences\""))),
        doc(lists + R"(,"events":[{"id":9}])"),
        doc(lists + R"(,"settings":{},"settings":)" + settings),
        doc(lists + R"(,"settings":)" + settings + R"(,"settings":{"taxEntries":[1]})"),
        doc(R"("employees":[null,{"id":1}],"events":[[]])" + lists.substr(lists.find(",\"occurrences\""))),
        doc(lists + R"(,"settings":{"taxEntries":[{"id":1},2]})"),
        doc(R"("employees":[{"id":1},{"n":)" + nested(600) + "}]," + lists.substr(lists.find("\"events\""))),
        doc(R"("employees":[{"id":1} {"id":2}],)" + lists.substr(lists.find("\"events\""))),
        doc(R"("employees":[{"id":1}},)" + lists.substr(lists.find("\"events\""))),
        doc(lists + R"(,"settings":{"financialEntries":[{"id":tru}]})"),
        doc(lists + R"(,"settings":{"financialEntries":[{"id":1}]})") + " ",
        doc(lists + R"(,"revision":4)"),
        doc(lists + R"(,"n":[1 2])"),
    };
    StateReader whole, split(0);
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 300));
        EXPECT_EQ(described(split.read(body)), described(whole.read(body)));
    }
}

// The document of a body that opens with its revision is told once its
// bytes are final (mended), and let go before they change or go: on success,
// failure, or when a second revision makes the reader rebuild it.
TEST(StateText, TellsWhereTheDocumentLiesOnceItsBytesAreFinal) {
    struct Case {
        const char* what;
        std::string body;
        bool told, kept;  // told where the document lies; read there to the end
    };
    const Case cases[] = {
        {"revision first", "{\"revision\":3," + kLists + "}", true, true},
        {"a lone surrogate mended first", "{\"revision\":3," + kLists + R"(,"n":"a\ud83d"})", true, true},
        {"revision elsewhere", "{" + kLists + ",\"revision\":3}", false, false},
        {"revision twice", "{\"revision\":3," + kLists + ",\"revision\":4}", true, false},
        {"a bad item", "{\"revision\":3," + kLists + R"(,"settings":{"taxEntries":[1]}})", true, false},
        {"not JSON past the revision", "{\"revision\":3," + kLists + ",\"n\":[1 2]}", true, false},
        {"a NUL escape", "{\"revision\":3," + kLists + R"(,"n":"\u0000"})", false, false},
    };
    StateReader whole, split(0);
    for (StateReader* reader : {&whole, &split})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int told = 0, released = 0;
        std::string settled_text;
        const char* settled_at = nullptr;
        std::int64_t settled_revision = 0;
        const EarlyDocument early{[&](std::int64_t revision, std::string_view document) {
                                      ++told;
                                      settled_revision = revision;
                                      settled_text = document;
                                      settled_at = document.data();
                                  },
                                  [&] {
                                      ++released;
                                      // Let go with its bytes as they were told.
                                      EXPECT_EQ(std::string_view(settled_at, settled_text.size()), settled_text);
                                  }};
        const auto text = reader->read(std::string(c.body), &early);
        EXPECT_EQ(told, c.told ? 1 : 0);
        EXPECT_EQ(released, told);
        if (c.told) EXPECT_EQ(settled_revision, 3);
        if (!c.kept) continue;
        ASSERT_TRUE(text.ok()) << text.error;
        EXPECT_TRUE(text.value->index());
        EXPECT_EQ(text.value->document().data(), settled_at);
        EXPECT_EQ(text.value->document(), settled_text);
    }
}

TEST(StateText, LeadingRevisionIsReadWithoutTheDocument) {
    EXPECT_EQ(leading_revision(R"({"revision":42,"employees":[)"), 42);
    EXPECT_EQ(leading_revision(R"({"revision":-1,)"), -1);
    EXPECT_EQ(leading_revision(R"({"employees":[],"revision":4})"), std::nullopt);
    EXPECT_EQ(leading_revision(R"({"revision":4})"), std::nullopt);
    EXPECT_EQ(leading_revision(R"({"revision":"4",)"), std::nullopt);
    EXPECT_EQ(leading_revision(R"({"revision":04,)"), std::nullopt);
    EXPECT_EQ(leading_revision(R"({"revision":4.5,)"), std::nullopt);
    EXPECT_EQ(leading_revision(R"({"revision":99999999999999999999,)"), std::nullopt);
}

TEST(JsonBodies, NestingBeyondTheLimitIsRefused) {
    const std::string sentence = "O JSON enviado tem níveis demais uns dentro dos outros (mais de 512).";
    EXPECT_EQ(read_gender_request(R"({"people":[{"id":)" + nested(100000) + R"(,"name":"Ana","role":""}]})").error,
              sentence);
    EXPECT_EQ(read_login(R"({"username":"a","password":"b","x":)" + nested(100000) + "}").error, sentence);
    EXPECT_EQ(read_json_object("{\"x\":" + nested(512) + "}").error, sentence);
    EXPECT_TRUE(read_json_object("{\"x\":" + nested(511) + "}").ok());
}

TEST(StateAnswers, BrotliWhenTheHeaderAllowsIt) {
    for (const char* yes : {"br", "gzip, deflate, br", "BR;q=0.5", "*", "gzip;q=1.0, br; q=0.1"})
        EXPECT_TRUE(accepts_brotli(yes)) << yes;
    for (const char* no : {"", "gzip, deflate", "br;q=0", "*, br;q=0.0", "brotli", "identity"})
        EXPECT_FALSE(accepts_brotli(no)) << no;
}

std::string unbrotli(const std::string& bytes) {
    std::string out(64 * 1024 * 1024, '\0');
    std::size_t size = out.size();
    if (BrotliDecoderDecompress(bytes.size(), reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                                reinterpret_cast<std::uint8_t*>(out.data())) != BROTLI_DECODER_RESULT_SUCCESS)
        return "(not brotli)";
    out.resize(size);
    return out;
}

std::string body_of(const HttpReply& r) { return r.shared_body ? *r.shared_body : r.body; }

// Two instances on one database: each save fills its own instance's answer;
// the other finds the newer revision and reloads it.
TEST(StateAnswers, ASaveFillsTheAnswerAndOtherInstancesReload) {
    ASSERT_TRUE(init_secrets());
    const TestDatabase test("tarvo-answers");
    ApiSettings settings;
    const Api first(*test.db, settings), second(*test.db, settings);
    const auto call = [&](const Api& api, const std::string& method, const std::string& cookie,
                          const std::string& body = "", const std::string& encoding = "") {
        HttpRequest request = local_request(method, "/api/state", cookie, body);
        request.accept_encoding = encoding;
        return api.handle(request);
    };
    const std::string cookie = admin_cookie(first);
    ASSERT_FALSE(cookie.empty());

    const std::string sent = "{\"revision\":1," + kLists + R"(,"n":"Jo\u00e3o"})";
    const HttpReply saved = call(first, "PUT", cookie, sent);
    ASSERT_EQ(saved.status, 200) << saved.body;
    const std::string expected = "{\"revision\":2," + sent.substr(sent.find(',') + 1);
    EXPECT_EQ(body_of(call(first, "GET", cookie)), expected);
    EXPECT_EQ(body_of(call(second, "GET", cookie)), expected);

    const HttpReply packed = call(second, "GET", cookie, "", "gzip, br");
    EXPECT_EQ(packed.content_encoding, "br");
    EXPECT_EQ(unbrotli(body_of(packed)), expected);
    EXPECT_EQ(packed.headers, (std::vector<std::pair<std::string, std::string>>{{"Vary", "Accept-Encoding"}}));
    EXPECT_EQ(call(second, "GET", cookie, "", "gzip").content_encoding, "");

    // A stale save is refused on its revision, whatever follows it.
    EXPECT_EQ(call(first, "PUT", cookie, "{\"revision\":1,\"employees\":[nul").status, 409);
    const std::string next = "{\"revision\":2," + kLists + "}";
    ASSERT_EQ(call(second, "PUT", cookie, next).status, 200);
    EXPECT_EQ(unbrotli(body_of(call(first, "GET", cookie, "", "br"))), "{\"revision\":3," + next.substr(14));
    EXPECT_EQ(body_of(call(first, "GET", cookie)), "{\"revision\":3," + next.substr(14));
}

// GET "/api/state" is answered on the I/O thread only when it is what a
// worker would answer and nothing had to wait or change for it; in every
// other case a worker answers, and then the I/O thread can again.
TEST(StateAnswers, AnsweredAtOnceOnlyWhatAWorkerWouldAnswer) {
    ASSERT_TRUE(init_secrets());
    const TestDatabase test("tarvo-at-once");
    std::int64_t clock = 1'000'000;
    ApiSettings settings;
    settings.clock = [&clock] { return clock; };
    const Api api(*test.db, settings), other(*test.db, settings);
    const std::string cookie = admin_cookie(api);
    ASSERT_FALSE(cookie.empty());
    const auto request = [&](const std::string& method, const std::string& body = "", const std::string& with = "",
                             const std::string& encoding = "") {
        HttpRequest r = local_request(method, "/api/state", with.empty() ? cookie : with, body);
        r.accept_encoding = encoding;
        return r;
    };
    // Answered at once, it is the worker's answer to the same request.
    const auto same_as_worker = [&](const HttpRequest& r) {
        const auto now = api.answer_at_once(r);
        if (!now) return ::testing::AssertionFailure() << "not answered at once";
        const HttpReply worker = api.handle(r);
        if (now->status != worker.status || body_of(*now) != body_of(worker) ||
            now->content_encoding != worker.content_encoding || now->headers != worker.headers || !now->signed_in)
            return ::testing::AssertionFailure() << "differs from the worker's answer";
        return ::testing::AssertionSuccess();
    };
    const std::string first = "{\"revision\":1," + kLists + "}";
    ASSERT_EQ(api.handle(request("PUT", first)).status, 200);
    EXPECT_TRUE(same_as_worker(request("GET")));

    // Compressed only by a worker (or the background), never on the I/O
    // thread: a reload by another instance holds no Brotli text yet.
    ASSERT_EQ(other.handle(request("GET")).status, 200);
    EXPECT_TRUE(other.answer_at_once(request("GET")));
    EXPECT_FALSE(other.answer_at_once(request("GET", "", "", "br")));
    EXPECT_EQ(other.handle(request("GET", "", "", "br")).content_encoding, "br");
    EXPECT_TRUE(other.answer_at_once(request("GET", "", "", "br")));

    // Another instance saved: the cached answer is old, a worker reloads it.
    ASSERT_EQ(other.handle(request("PUT", "{\"revision\":2," + kLists + ",\"n\":1}")).status, 200);
    EXPECT_FALSE(api.answer_at_once(request("GET")));
    EXPECT_EQ(body_of(api.handle(request("GET"))), "{\"revision\":3," + kLists + ",\"n\":1}");
    EXPECT_TRUE(same_as_worker(request("GET")));

    // A session due for its refresh is refreshed by a worker, which writes.
    clock += 61;
    EXPECT_FALSE(api.answer_at_once(request("GET")));
    ASSERT_EQ(api.handle(request("GET")).status, 200);
    EXPECT_TRUE(same_as_worker(request("GET")));

    // No session, an unknown one, one idle too long, one signed out: the
    // worker refuses it.
    for (const std::string without : {"", "x=1", "tarvo_session=desconhecida"}) {
        HttpRequest r = request("GET");
        r.cookie = without;
        EXPECT_FALSE(api.answer_at_once(r)) << without;
        EXPECT_EQ(api.handle(r).status, 401) << without;
    }
    clock += settings.session_idle_seconds + 1;
    EXPECT_FALSE(api.answer_at_once(request("GET")));
    EXPECT_EQ(api.handle(request("GET")).status, 401);
    clock -= settings.session_idle_seconds + 1;
    ASSERT_EQ(api.handle(local_request("POST", "/api/auth/logout", cookie)).status, 200);
    EXPECT_FALSE(api.answer_at_once(request("GET")));
    EXPECT_EQ(api.handle(request("GET")).status, 401);
}

// A read that must not wait runs only on an idle connection of a database
// in this process's own file, with busy locks failing at once; whatever it
// ends with, the connection goes back to the pool waiting as before.
TEST(Databases, AReadNowNeverWaits) {
    struct Probe final : Connection {
        std::vector<std::string>& log;
        explicit Probe(std::vector<std::string>& l) : log(l) {}
        Rows query(std::string_view sql, const std::vector<Value>&) override {
            if (sql == "busy") throw DbError(DbFailure::Unavailable, "busy");
            return {{std::int64_t{7}}};
        }
        std::int64_t execute(std::string_view, const std::vector<Value>&) override { return 0; }
        void begin() override {}
        void commit() override {}
        void rollback() noexcept override {}
        bool usable() const override { return true; }
        void wait_when_busy(bool wait) override { log.push_back(wait ? "waits" : "fails at once"); }
    };
    for (const Dialect dialect : {Dialect::Sqlite, Dialect::Postgres}) {
        std::vector<std::string> log;
        int opened = 0;
        Database db(dialect, [&]() -> std::unique_ptr<Connection> { ++opened, log.push_back("opened"); return std::make_unique<Probe>(log); }, 1);
        const auto seven = [&](Connection& c) {
            log.push_back("read");
            return as_int(c.query("seven").at(0).at(0));
        };
        // No idle connection yet: none is opened for it.
        EXPECT_FALSE(db.read_now(seven));
        EXPECT_EQ(opened, 0);
        EXPECT_EQ(db.read(seven), 7);
        log.clear();
        if (dialect == Dialect::Postgres) {
            // Every read is a round trip over the network.
            EXPECT_FALSE(db.read_now(seven));
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_EQ(db.read_now(seven), std::optional<std::int64_t>(7));
        EXPECT_EQ(log, (std::vector<std::string>{"fails at once", "read", "waits"}));
        log.clear();
        EXPECT_FALSE(db.read_now([](Connection& c) { return c.query("busy").size(); }));
        EXPECT_EQ(log, (std::vector<std::string>{"fails at once", "waits"}));
        // The one connection is taken: none idle, and none more opened.
        db.read([&](Connection&) { EXPECT_FALSE(db.read_now(seven)); });
        EXPECT_EQ(opened, 1);
        EXPECT_EQ(db.read_now(seven), std::optional<std::int64_t>(7));
    }
}

// A save is written while its document is checked and stays only when it
// passed: what is stored, and what a fresh instance reads back, is what the
// same saves store one after the other (one connection: no room for it).
TEST(StateAnswers, OnlyADocumentThatPassedIsStored) {
    ASSERT_TRUE(init_secrets());
    for (const std::size_t connections : {std::size_t{1}, std::size_t{4}}) {
        SCOPED_TRACE(connections);
        const TestDatabase test("tarvo-stored", connections);
        ApiSettings settings;
        const Api api(*test.db, settings);
        const std::string cookie = admin_cookie(api);
        ASSERT_FALSE(cookie.empty());
        struct Step {
            const char* what;
            std::string body;
            int status;
            std::string stored;  // the answer of GET after it
        };
        // Large enough to be written while it is checked.
        const std::string lists = kLists + R"(,"pad":")" + std::string(300 * 1024, 'x') + "\"";
        const Step steps[] = {
            {"saved", "{\"revision\":1," + lists + R"(,"n":"a\ud83d"})", 200,
             "{\"revision\":2," + lists + R"(,"n":"a\ufffd"})"},
            {"a bad item", "{\"revision\":2," + lists + R"(,"settings":{"taxEntries":[1]}})", 400,
             "{\"revision\":2," + lists + R"(,"n":"a\ufffd"})"},
            {"not JSON at its end", "{\"revision\":2," + lists + ",\"n\":[1 2]}", 400,
             "{\"revision\":2," + lists + R"(,"n":"a\ufffd"})"},
            {"revision twice: rebuilt", "{\"revision\":2," + lists + ",\"n\":1,\"revision\":2}", 200,
             "{\"revision\":3," + lists + ",\"n\":1}"},
            {"stale", "{\"revision\":2," + lists + "}", 409, "{\"revision\":3," + lists + ",\"n\":1}"},
            {"saved again", "{\"revision\":3," + lists + "}", 200, "{\"revision\":4," + lists + "}"},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            // Taken over from its own string, as the server reads it.
            std::string body = step.body;
            HttpRequest put = local_request("PUT", "/api/state", cookie, body);
            put.body_owner = &body;
            const HttpReply r = api.handle(put);
            EXPECT_EQ(r.status, step.status) << r.body;
            const Api fresh(*test.db, settings);
            const std::string got = body_of(fresh.handle(local_request("GET", "/api/state", cookie)));
            EXPECT_TRUE(got == step.stored) << got.substr(0, 20) << "..." << got.substr(got.size() - std::min<std::size_t>(got.size(), 40));
        }
    }
}

}  // namespace
}  // namespace tarvo::server
