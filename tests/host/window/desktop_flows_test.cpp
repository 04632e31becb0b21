// The product's own web build in the real window against the API double:
// signing in with the saved login across restarts of the program, and a
// document of the page saved through the save dialog and previewed. The
// vault, the dialog and the launcher are the tests' fakes; the files are
// written for real.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "api_double.h"
#include "build_settings.h"
#include "saved_login/saved_login.h"
#include "fake_documents.h"
#include "fake_vault.h"
#include "host/api_client.h"
#include "main/dispatch.h"
#include "host/documents.h"
#include "page_driver.h"
#include "test_double.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using json = nlohmann::json;
using testing::ApiDouble;
using testing::FakeLauncher;
using testing::FakeSaveDialog;
using testing::FakeVault;
using testing::run_js;
using testing::spin_until;

// Page helpers: React reads what an input event reports.
constexpr const char* kHelpers = R"JS(
  const type = (selector, value) => {
    const el = document.querySelector(selector);
    Object.getOwnPropertyDescriptor(Object.getPrototypeOf(el), 'value').set.call(el, value);
    el.dispatchEvent(new Event('input', { bubbles: true }));
  };
  const buttons = () => [...document.querySelectorAll('button')];
  // Exactly the text, or the text followed by a count badge.
  const button = (text) => buttons().find((b) => b.textContent.trim() === text) ??
    buttons().find((b) => b.textContent.trim().startsWith(text));
  // The innermost element showing exactly `text`, for controls that hold more.
  const labelled = (text) => [...document.querySelectorAll('body *')].reverse()
    .find((e) => e.textContent.trim() === text);
  const heading = () => [...document.querySelectorAll('h1,h2')].map((h) => h.textContent);
)JS";

// The helpers are put in front of every script body, so each run_js call can use type, button,
// labelled and heading.
json page(WebKitWebView* view, const std::string& body) { return run_js(view, std::string(kHelpers) + body); }

// Waits until `condition` (a JS expression) is true in the page.
bool page_shows(WebKitWebView* view, const std::string& condition, std::chrono::seconds limit = std::chrono::seconds(20)) {
    return spin_until([&] {
        // Boolean() turns a found element into true and null or undefined into false. The result
        // must be exactly true in "value", so a script error counts as not shown, and the wait
        // goes on until the limit.
        const json r = page(view, "return Boolean(" + condition + ");");
        return r.contains("value") && r["value"] == true;
    }, limit);
}

constexpr const char* kSignInShown = "document.querySelector('input[name=username]')";
constexpr const char* kPickerShown = "heading().includes('O que você deseja acessar?')";

// One start of the program: a fresh API client (no cookies), the vault and
// the document services that outlive it.
struct ProgramRun {
    // Alerts and confirmations the page showed (answered at once, so no
    // dialog blocks the page's script).
    std::vector<std::string> dialogs;
    // Declared before the window, so the window is destroyed first and never outlives the state it
    // reads.
    ManagedState state;
    std::unique_ptr<TaskRuntime> tasks = std::make_unique<TaskRuntime>(2);
    std::unique_ptr<MainWindow> window;

    WebKitWebView* view() const { return window->view(); }
};

class DesktopFlows : public testing::DoubleTest {
protected:
    static void SetUpTestSuite() {
        DoubleTest::SetUpTestSuite();
        context_ = new AppContext(build_context());
    }
    // If the base SetUp skipped the test, dir_ stays empty, and TearDown then removes nothing.
    void SetUp() override {
        DoubleTest::SetUp();
        if (IsSkipped()) return;
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/tarvo-flows-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
        fs::create_directories(dir_ / "pdf-previews");
    }
    void TearDown() override {
        if (!dir_.empty()) fs::remove_all(dir_);
    }

    // Each start gets a new API client with no cookies, but reuses the fixture's vault, document
    // services and preview folder; that is what lets a saved login survive a "restart". api_
    // always holds the client of the latest start.
    std::unique_ptr<ProgramRun> start() {
        auto run = std::make_unique<ProgramRun>();
        api_ = testing::fresh_client(*server_);
        run->state.manage(api_);
        // The fake is registered under the Vault type, not as FakeVault.
        run->state.manage<Vault>(vault_);
        run->state.manage(services_);
        run->state.manage(std::make_shared<PreviewDirectory>(PreviewDirectory{dir_ / "pdf-previews"}));
        WindowOptions options;
        options.ephemeral = true;
        run->window = MainWindow::open(*context_, run->state, *run->tasks, &dispatch_command, options);
        // The handler records each dialog's message and returns TRUE, which marks the dialog as
        // handled so WebKit shows nothing. The data pointer is the heap ProgramRun, which stays at
        // the same address when the unique_ptr is returned.
        g_signal_connect(run->view(), "script-dialog",
                         G_CALLBACK(+[](WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) -> gboolean {
                             static_cast<ProgramRun*>(data)->dialogs.push_back(
                                 webkit_script_dialog_get_message(dialog));
                             return TRUE;
                         }),
                         run.get());
        // EXPECT rather than ASSERT, because gtest's ASSERT macros can only be used in functions
        // that return void.
        EXPECT_TRUE(testing::wait_loaded(run->view()));
        return run;
    }

    // Returns the parsed bodies of the logged /api/auth/login requests, in the order the double
    // logged them.
    static std::vector<json> logins() {
        std::vector<json> bodies;
        for (const auto& entry : server_->log())
            if (entry["path"] == "/api/auth/login") bodies.push_back(json::parse(entry["body"].get<std::string>()));
        return bodies;
    }

    static AppContext* context_;
    fs::path dir_;
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<FakeVault> vault_ = std::make_shared<FakeVault>();
    std::shared_ptr<FakeSaveDialog> dialog_ = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeLauncher> launcher_ = std::make_shared<FakeLauncher>();
    // Guards written_, which the writer lambda appends to and the test reads.
    std::mutex written_mutex_;
    std::vector<std::pair<std::string, Bytes>> written_;
    // Members are initialised in declaration order, so the dialog, launcher, mutex and list this
    // uses already exist. The lambda records the path and bytes before writing, so the test can
    // compare the file on disk with the bytes the page sent.
    std::shared_ptr<DocumentServices> services_ = std::make_shared<DocumentServices>(DocumentServices{
        dialog_, launcher_, [this](const std::string& path, const Bytes& bytes) {
            {
                std::lock_guard lock(written_mutex_);
                written_.emplace_back(path, bytes);
            }
            return write_whole_file(path, bytes);
        }});
};
AppContext* DesktopFlows::context_ = nullptr;

// Three starts in one test: tick the box and sign in; sign in again with the login filled in from
// the vault; then untick the box, which clears the vault entry.
TEST_F(DesktopFlows, SavedLoginSignsInAfterARestartAndUntickingForgetsIt) {
    {
        auto run = start();
        ASSERT_TRUE(page_shows(run->view(), kSignInShown));
        // No saved login: nothing prefilled, no message, the box unticked.
        const json first = page(run->view(), R"JS(
            return [document.querySelector('input[name=username]').value,
                    document.querySelector('[role=alert]') === null,
                    document.querySelector('input[type=checkbox]').checked,
                    document.querySelector('input[name=password]').required];)JS");
        EXPECT_EQ(first["value"], json::parse(R"(["",true,false,true])")) << first;
        page(run->view(), R"JS(
            type('input[name=username]', 'admin');
            type('input[name=password]', 'admin123');
            document.querySelector('input[type=checkbox]').click();
            button('Entrar').click();)JS");
        ASSERT_TRUE(page_shows(run->view(), kPickerShown)) << page(run->view(), "return document.body.innerText");
    }
    // The entry name comes from the build identifier and the client of the last start; the vault
    // itself is the same object across all starts.
    const CredentialName entry = *saved_login_entry(settings::kIdentifier, *api_).value;
    EXPECT_EQ(vault_->secret(entry), R"({"username":"admin","password":"admin123"})");

    {
        auto run = start();  // a new start: the session cookie is gone
        ASSERT_TRUE(page_shows(run->view(), "document.querySelector('input[name=username]')?.value === 'admin'"));
        const json prefilled = page(run->view(), R"JS(
            const password = document.querySelector('input[name=password]');
            return [document.querySelector('input[type=checkbox]').checked, password.required, password.placeholder];)JS");
        // A saved password makes the field optional and changes its placeholder.
        EXPECT_EQ(prefilled["value"], json::parse(R"([true,false,"Senha salva neste computador"])")) << prefilled;
        page(run->view(), "button('Entrar').click();");
        ASSERT_TRUE(page_shows(run->view(), kPickerShown)) << page(run->view(), "return document.body.innerText");
    }
    const auto sent = logins();
    // One login for each of the two sign-ins; sent[1] is the one from the restart, sent with the
    // password taken from the vault.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], json::parse(R"({"username":"admin","password":"admin123"})")) << "the saved password went";

    {
        auto run = start();
        ASSERT_TRUE(page_shows(run->view(), "document.querySelector('input[type=checkbox]')?.checked === true"));
        page(run->view(), "document.querySelector('input[type=checkbox]').click();");
        // Unticking makes the password required again; the vault entry is checked only once the
        // page shows that.
        ASSERT_TRUE(page_shows(run->view(), "document.querySelector('input[name=password]').required"));
        EXPECT_FALSE(vault_->secret(entry)) << "unticking forgot the login";
        EXPECT_TRUE(page_shows(run->view(), "document.querySelector('[role=alert]') === null"));
    }
}

TEST_F(DesktopFlows, AMonthlyDocumentIsSavedWhereChosenAndAFormOpensInTheViewer) {
    auto run = start();
    // An employee with an absence this month in the server's state document,
    // put there through the program's own API client (the page then finds
    // the session), before the page loads the document.
    const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm local{};
    localtime_r(&now, &local);
    char month_text[8];
    // tm_year counts from 1900 and tm_mon from 0. The buffer of 8 holds the seven characters of
    // "YYYY-MM" plus the terminator.
    std::snprintf(month_text, sizeof month_text, "%04d-%02d", local.tm_year + 1900, local.tm_mon + 1);
    const std::string month = month_text;
    ASSERT_EQ(api_->request("/api/auth/login", "POST", login_request_text("admin", "admin123")).value->status, 200);
    // The whole state document is read, two arrays are replaced, and it is written back with PUT,
    // so the other fields survive.
    json state = json::parse(api_->request("/api/state", "GET", std::nullopt).value->body);
    state["employees"] = json::parse(
        R"([{"id":1,"employee":"Ana Souza","role":"Operadora de caixa","store":"Loja Centro","hiredAt":"2024-02-01"}])");
    state["occurrences"] = json::array({{{"id", 10}, {"employeeId", 1}, {"type", "Falta"}, {"date", month + "-01"},
                                         {"note", ""}}});
    ASSERT_EQ(api_->request("/api/state", "PUT", state.dump()).value->status, 200);

    // The page loaded before the state changed, so it is reloaded to read the new employee and
    // absence.
    webkit_web_view_reload(run->view());
    ASSERT_TRUE(testing::wait_loaded(run->view()));
    ASSERT_TRUE(page_shows(run->view(), kPickerShown)) << page(run->view(), "return document.body.innerText");
    page(run->view(), "labelled('Entrar no RH').click();");
    ASSERT_TRUE(page_shows(run->view(), "labelled('Ocorrências')"));
    page(run->view(), "labelled('Ocorrências').click();");
    ASSERT_TRUE(page_shows(run->view(), "heading().includes('Ocorrências mensais') && button('Gerar PDF')"))
        << page(run->view(), "return document.body.innerText") << ::testing::PrintToString(run->dialogs);

    const fs::path chosen = dir_ / "resumo.pdf";
    // The fake dialog's answer is set before the click, so the save returns that path.
    dialog_->answer = chosen.string();
    page(run->view(), "button('Gerar PDF').click();");
    ASSERT_TRUE(spin_until([&] { return fs::exists(chosen) && fs::file_size(chosen) > 0; }));
    ASSERT_EQ(dialog_->requests().size(), 1u);
    // The proposed name carries the same month computed above.
    EXPECT_EQ(dialog_->requests()[0].proposed_name, "relatorio-rh-" + month + ".pdf");
    EXPECT_EQ(dialog_->requests()[0].extension, "pdf");
    std::ifstream in(chosen, std::ios::binary);
    const Bytes on_disk((std::istreambuf_iterator<char>(in)), {});
    {
        std::lock_guard lock(written_mutex_);
        ASSERT_EQ(written_.size(), 1u);
        // Exactly one write happened, and the file holds the same bytes the writer was given.
        EXPECT_EQ(on_disk, written_[0].second) << "the file holds exactly the page's bytes";
    }
    EXPECT_EQ(std::string(on_disk.begin(), on_disk.begin() + 5), "%PDF-");
    // The text check runs only if popen starts a shell and pdftotext exits with 0. A missing tool
    // gives a non-zero status, and the check is then skipped.
    if (std::FILE* text = popen(("pdftotext -layout '" + chosen.string() + "' - 2>/dev/null").c_str(), "r")) {
        std::string content;
        char chunk[4096];
        // Reads 4096-byte chunks until fread returns 0.
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, text)) > 0;) content.append(chunk, n);
        if (pclose(text) == 0) EXPECT_NE(content.find("Ana Souza"), std::string::npos) << content;
    }

    // A blank form served with the application goes to the viewer as a copy.
    const json preview = page(run->view(), R"JS(
        const form = new Uint8Array(await (await fetch('/sangria-e-despesa.pdf')).arrayBuffer());
        const answer = await __TARVO_IPC__.invoke('preview_pdf', { name: 'SANGRIA E DESPESA.pdf', bytes: Array.from(form) });
        return [answer, form.length];)JS");
    ASSERT_TRUE(preview.contains("value")) << preview;
    // A null answer from preview_pdf means success. The launcher must then have been given exactly
    // one file: a copy in the preview folder, the same size as the fetched form.
    EXPECT_TRUE(preview["value"][0].is_null()) << preview;
    const auto opened = launcher_->opened();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0]).parent_path(), dir_ / "pdf-previews");
    EXPECT_EQ(fs::file_size(opened[0]), preview["value"][1].get<std::size_t>());
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // Without a display GTK cannot start, so the program exits before running any test.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    return RUN_ALL_TESTS();
}
