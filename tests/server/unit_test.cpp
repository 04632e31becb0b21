// Rules of the server that need no process: the text services, the static
// host's rule files, the session's idle expiry under a test clock, and the
// order in which writers get the database.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <thread>

#include "api_calls.h"
#include "server/api.h"
#include "server/bodies.h"
#include "server/migrations.h"
#include "server/secrets.h"
#include "server/static_site.h"
#include "server/text_services.h"
#include "server/write_turns.h"
#include "server_process.h"

namespace tarvo::server {
namespace {

using json = nlohmann::json;

// Each case gives a name, a role and the gender expected back. The "sub – gerente" case shows a
// role that yields a gender wins over the first name. An empty role leaves the answer to the first
// name. nullopt is expected when neither yields one.
TEST(TextServices, GenderFromRoleThenFirstName) {
    struct Case {
        const char* name;
        const char* role;
        std::optional<std::string> gender;
    };
    const Case cases[] = {
        {"Zé Ninguém", "Repositor", "Masculino"},
        {"Zé Ninguém", "Repositora", std::nullopt},
        {"Ana", "sub – gerente", "Masculino"},
        {"João", "Aux. servicos gerais", "Feminino"},
        {"João", "Operador(a) de Caixa", "Feminino"},
        {"ANTÔNIA MARIA", "Gerente", "Feminino"},
        {"  josé  carlos", "", "Masculino"},
        {"Lúcia", "Estoquista", "Feminino"},
        {"Kim", "Estoquista", std::nullopt},
        {"", "", std::nullopt},
    };
    // The streamed name and role label whichever case fails.
    for (const Case& c : cases) EXPECT_EQ(infer_gender(c.name, c.role), c.gender) << c.name << " / " << c.role;
}

TEST(TextServices, ImproveTextTidiesWithoutChangingWords) {
    // Runs of spaces collapse and the space before a comma moves to after it. The trailing " ." is
    // dropped for a receipt reference.
    EXPECT_EQ(improve_text("  pagamento   de frete ,ref. nota 123 .  ", "receipt_reference"),
              "pagamento de frete, ref. nota 123");
    // The first letter is lowered here, while the all-capital "INSS" on the next line stays as
    // written.
    EXPECT_EQ(improve_text("Reembolso de material.", "receipt_reference"), "reembolso de material");
    EXPECT_EQ(improve_text("INSS de março", "receipt_reference"), "INSS de março");
    // For a warning reason each sentence gets a capital and a closing mark, "!!" becomes "!", and
    // "nao" gains its accent.
    EXPECT_EQ(improve_text("faltou sem avisar!!  nao voltou. depois", "warning_reason"),
              "Faltou sem avisar! Não voltou. Depois.");
    // The period inside 1.500,00 is not taken as a sentence end, so only one period is added.
    EXPECT_EQ(improve_text("valor de 1.500,00 pago", "warning_reason"), "Valor de 1.500,00 pago.");
    // The same input always gives the same text.
    EXPECT_EQ(improve_text("vc   chegou tarde", ""), improve_text("vc   chegou tarde", ""));
}

TEST(TextServices, WarningReasonIsOneFormalPredicate) {
    // The subject is dropped and the acts are rewritten formally, with the participle following
    // the gender passed in ("atrasada" for Feminino).
    EXPECT_EQ(warning_reason("o funcionário chegou tarde e saiu mais cedo", "Feminino"),
              "chegou atrasada e ausentou-se antes do término do expediente");
    EXPECT_EQ(warning_reason("Ele ficou no celular durante o atendimento!", "Masculino"),
              "utilizando o telefone celular durante o atendimento");
    // An empty gender still gives an answer when the wording carries no gendered form.
    EXPECT_EQ(warning_reason("Faltou sem justificativa.", ""), "faltou ao trabalho sem apresentar justificativa válida");
    EXPECT_EQ(warning_reason("Xingou o gerente da loja", "Masculino"), "dirigiu palavras ofensivas a o gerente da loja");
}

TEST(TextServices, LongestAcceptedInputsGiveTheRulesAnswerAtOnce) {
    // Inputs that sent a backtracking matcher into deep recursion, at the
    // longest length the server takes.
    std::string words;
    while (words.size() + 12 <= kMaxServiceText) words += "funcionario_";
    // "aux" plus these blanks plus "servicos gerais" is 3 + (kMaxServiceText - 20) + 15 =
    // kMaxServiceText - 2 characters, inside the limit.
    const std::string blanks(kMaxServiceText - 20, ' ');
    // Input made only of commas comes back from improve_text as a single period.
    EXPECT_EQ(improve_text(std::string(kMaxServiceText, ','), ""), ".");
    EXPECT_EQ(warning_reason(std::string(kMaxServiceText, ','), ""), "");
    // words repeats "funcionario_" as often as fits in the limit; "_" is all the rules leave of
    // it.
    EXPECT_EQ(warning_reason(words, ""), "_");
    EXPECT_EQ(gender_from_role("aux" + blanks + "servicos gerais"), "Feminino");
    EXPECT_EQ(gender_from_role("aux" + blanks), std::nullopt);
    // This role runs 91 characters past the limit, and gender_from_role still answers because it
    // is called directly.
    EXPECT_EQ(gender_from_role("sub" + blanks + "-" + blanks.substr(0, 100) + "gerente"), "Masculino");
    // Characters count, not bytes.
    EXPECT_FALSE(refuse_long_text("ç" + std::string(kMaxServiceText - 1, 'a')));
    // "ç" is two bytes in UTF-8, so the accepted string above is kMaxServiceText + 1 bytes but
    // kMaxServiceText characters; kMaxServiceText + 1 plain letters are refused.
    EXPECT_TRUE(refuse_long_text(std::string(kMaxServiceText + 1, 'a')));
}

TEST(StaticRules, HeadersMatchByPatternAndJoinDistinctValues) {
    const auto rules = parse_headers_file(
        "# comment\n/\n  X-Frame-Options: DENY\n/index.html\n  X-Frame-Options: DENY\n  A: 1\n"
        "/api/*\n  Cache-Control: no-store\n/forms/:name.pdf\n  X-Frame-Options: SAMEORIGIN\n/*\n  A: 2\n");
    EXPECT_EQ(headers_for(rules, {"/", "/index.html"}),
              (HeaderList{{"X-Frame-Options", "DENY"}, {"A", "1, 2"}}));
    EXPECT_EQ(headers_for(rules, {"/api/state"}), (HeaderList{{"Cache-Control", "no-store"}, {"A", "2"}}));
    EXPECT_EQ(headers_for(rules, {"/forms/caixa.pdf"}), (HeaderList{{"X-Frame-Options", "SAMEORIGIN"}, {"A", "2"}}));
    // ":name" covers one segment, so it cannot span the slash in "a/b".
    EXPECT_FALSE(path_matches("/forms/:name.pdf", "/forms/a/b.pdf"));
    // Each line is source, target and status; the "!" after 301 still parses to 301.
    const auto redirects = parse_redirects_file("/* /index.html 200\n/velho /novo 301!\n");
    ASSERT_EQ(redirects.size(), 2u);
    EXPECT_EQ(redirects[1].status, 301);
}

TEST(StaticRules, SiteServesFilesDeepLinksAndTheirPolicy) {
    const std::string dir = testing::make_temp_dir("tarvo-site");
    const auto write = [&](const std::string& name, const std::string& text) {
        FILE* f = std::fopen((dir + "/" + name).c_str(), "w");
        std::fputs(text.c_str(), f);
        std::fclose(f);
    };
    write("index.html", "<div id=root></div>");
    write("app.js", "1");
    write("_headers", "/index.html\n  Content-Security-Policy: default-src 'self'\n");
    // Every path is rewritten to /index.html with status 200.
    write("_redirects", "/* /index.html 200\n");
    const StaticSite site = StaticSite::load(dir);
    // No file exists at this path, so the rewrite serves index.html with the headers of
    // /index.html.
    const StaticAnswer deep = site.answer("/funcionarios/lista");
    ASSERT_TRUE(deep.file);
    EXPECT_EQ(*deep.file->bytes, "<div id=root></div>");
    EXPECT_EQ(deep.headers, (HeaderList{{"Content-Security-Policy", "default-src 'self'"}}));
    // The content type is chosen from the .js extension.
    EXPECT_EQ(site.answer("/app.js").file->content_type, "text/javascript; charset=utf-8");
    // The rule file is either not served or answered with the index page, never with its own text.
    EXPECT_FALSE(site.answer("/_headers").file && *site.answer("/_headers").file->bytes != "<div id=root></div>");
    testing::remove_tree(dir);
}

// A writer that waits gets in before every writer that came after it, and
// the one that came first, without the polling lottery that let a stream of
// short writes keep a save out for seconds.
TEST(WriteTurns, WritersGetInInTheOrderTheyCame) {
    WriteTurns turns;
    std::mutex order_mutex;
    std::vector<int> order;
    // The main thread holds the lock, so every spawned writer has to queue.
    turns.lock();  // a writer inside
    std::vector<std::thread> waiting;
    // queued() counts the holder too, so thread i queued brings it to i + 2 (2 after thread 0).
    for (int i = 0; i < 6; ++i) {
        waiting.emplace_back([&, i] {
            turns.lock();
            {
                std::lock_guard guard(order_mutex);
                order.push_back(i);
            }
            turns.unlock();
        });
        // The next one starts only when this one is queued.
        while (turns.queued() < static_cast<std::uint64_t>(i) + 2) std::this_thread::yield();
    }
    // Releasing lets the queued writers in one at a time.
    turns.unlock();
    for (auto& t : waiting) t.join();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    // Zero once every writer has left.
    EXPECT_EQ(turns.queued(), 0u);
}

TEST(Sessions, EndAfterTheIdleTimeAndLiveOnWhileUsed) {
    ASSERT_TRUE(init_secrets());
    const TestDatabase test("tarvo-idle", 2);
    std::int64_t now = 1'000'000;
    ApiSettings settings;
    settings.session_idle_seconds = 600;
    // The clock reads now by reference, so each increase of now moves the API's time.
    settings.clock = [&] { return now; };
    const Api api(*test.db, settings);
    const auto call = [&](const std::string& method, const std::string& path, const std::string& cookie,
                          const std::string& body = "") { return api.handle(local_request(method, path, cookie, body)); };
    const HttpReply setup = call("POST", "/api/auth/setup", "", R"({"username":"admin","password":"segredo-forte"})");
    ASSERT_EQ(setup.status, 200) << setup.body;
    // The session cookie is taken from the first header of the setup reply.
    std::string cookie = setup.headers.at(0).second;
    // Only name=value before the first ';' is sent back as the cookie.
    cookie = cookie.substr(0, cookie.find(';'));
    // 590 s idle is under the 600 s limit, and the call renews the session.
    now += 590;
    EXPECT_EQ(call("GET", "/api/state", cookie).status, 200);
    now += 590;  // used 590 s ago: still alive
    EXPECT_EQ(call("GET", "/api/state", cookie).status, 200);
    // 601 s since the last use exceeds 600, so the session has ended.
    now += 601;
    EXPECT_EQ(call("GET", "/api/state", cookie).status, 401);
    // The session endpoint reports a null user rather than refusing the call.
    EXPECT_TRUE(json::parse(call("GET", "/api/auth/session", cookie).body)["user"].is_null());
}

}  // namespace
}  // namespace tarvo::server
