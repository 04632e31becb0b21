// The real window under a display: the page is driven with JavaScript and
// the host's answers are read back as JSON text.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <thread>
#include <nlohmann/json.hpp>

#include "host/api_client.h"
#include "host/arguments.h"
#include "host/api_response.h"
#include "api_double.h"
#include "page_driver.h"
#include "test_ca.h"
#include "main/dispatch.h"
#include "host/documents.h"
#include "platform/data_folders.h"
#include "platform/gobject_ptr.h"
#include "platform/main_thread.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace tarvo {
namespace {

using json = nlohmann::json;

using testing::run_js;
using testing::spin_for;
using testing::spin_until;
using testing::wait_loaded;

// Each test gets a fresh ManagedState holding an API client and document services and a two-worker
// TaskRuntime; the AppContext is built once and shared by the whole suite.
class WindowTest : public ::testing::Test {
protected:
    // Built once per suite through the static pointer and never deleted; all tests and windows of
    // the suite read the same context.
    static void SetUpTestSuite() { context_ = new AppContext(build_context()); }

    void SetUp() override {
        HttpClientSettings settings;
        // Requests through this client give up after 2000 ms.
        settings.deadline = std::chrono::milliseconds(2000);
        // The client's origin is a loopback address on port 1, and this fixture starts no server
        // there. The tests that use this client only check refusals made before any request is
        // sent, or they install their own dispatcher.
        state_.manage(std::make_shared<ApiClient>(
            ApiClient{*check_api_origin("https://127.0.0.1:1").value, *build_http_client(settings).value}));
        state_.manage(std::make_shared<DocumentServices>());
    }

    // Every window opened this way is ephemeral, whatever the caller passed. The helper waits for
    // the page only when load_page is set, so tests that load their own content pass load_page =
    // false.
    std::unique_ptr<MainWindow> open(WindowOptions options = {}) {
        options.ephemeral = true;
        auto window = MainWindow::open(*context_, state_, tasks_, &dispatch_command, options);
        if (options.load_page) EXPECT_TRUE(wait_loaded(window->view()));
        return window;
    }

    static AppContext* context_;
    ManagedState state_;
    TaskRuntime tasks_{2};
};
AppContext* WindowTest::context_ = nullptr;

TEST_F(WindowTest, ServesThePageWithItsInlineThemeScriptAndModule) {
    auto window = open();
    EXPECT_STREQ(webkit_web_view_get_uri(window->view()), "app://localhost/index.html");
    const json r = run_js(window->view(),
                          "return [document.documentElement.dataset.themeScript, "
                          "document.documentElement.dataset.moduleScript, document.getElementById('root').textContent,"
                          " window.__TARVO_DESKTOP__ === true]");
    // The two data attributes are set by the page's inline theme script and by its module. Seeing
    // "ran" for both shows that both ran under the served policy, and the last item shows that the
    // desktop flag was injected.
    EXPECT_EQ(r["value"], json::parse(R"(["ran","ran","Olá, página de teste",true])")) << r;
}

// An injected inline script must not run and must raise a script-src violation. The served policy
// must not mention the ipc origins, and each foreign fetch must fail with a connect-src violation.
TEST_F(WindowTest, PolicyBlocksUnhashedInlineScriptsAndForeignFetches) {
    auto window = open();
    const json inline_script = run_js(window->view(), R"JS(
        const violated = new Promise((r) => document.addEventListener('securitypolicyviolation',
            (e) => r(e.violatedDirective), { once: true }));
        const s = document.createElement('script');
        s.textContent = 'window.__injected = 1';
        document.head.appendChild(s);
        return [window.__injected === undefined, await violated];)JS");
    // Element 0 is true when the injected script did not run. Element 1 is the violated directive,
    // which must start with script-src: rfind at position 0 is a prefix test.
    EXPECT_EQ(inline_script["value"][0], true) << inline_script;
    EXPECT_EQ(inline_script["value"][1].get<std::string>().rfind("script-src", 0), 0u) << inline_script;

    // The other platform's IPC origins are not admitted either: *.localhost
    // is the loopback here.
    // The configuration still names them under connect-src; the policy the
    // page is served with does not.
    const json served = run_js(window->view(), "return (await fetch('/index.html')).headers.get('content-security-policy');");
    ASSERT_TRUE(served["value"].is_string()) << served;
    EXPECT_EQ(served["value"].get<std::string>().find("ipc"), std::string::npos) << served;
    // The list covers a bare loopback port, both schemes of ipc.localhost, a local dev-server port
    // and an https loopback API. Each must fail and report connect-src. The 3 s timeout resolves
    // to "no violation", so a missing report shows up as a mismatch instead of a hang.
    for (const char* address : {"http://127.0.0.1:9/api/health", "http://ipc.localhost/", "https://ipc.localhost/",
                                "http://localhost:4173/", "https://127.0.0.1:8443/api/state"}) {
        // The address is spliced directly into a JavaScript string literal; none of the listed
        // addresses contains a quote.
        const json fetch_other = run_js(window->view(), std::string(R"JS(
            const violated = new Promise((r) => {
              document.addEventListener('securitypolicyviolation', (e) => r(e.violatedDirective), { once: true });
              setTimeout(() => r('no violation'), 3000);
            });
            let outcome = 'fetched';
            try { await fetch(')JS") + address + R"JS(', { method: 'POST', body: 'x' }); } catch (_) { outcome = 'failed'; }
            return [outcome, await violated];)JS");
        EXPECT_EQ(fetch_other["value"], json::parse(R"(["failed","connect-src"])")) << address << " " << fetch_other;
    }
}

// The box the page's alert, confirm or prompt opened: what it showed, and
// the answer given to it from the main loop while the page waits.
struct PageBox {
    // The response given to the dialog; OK unless a case says otherwise.
    gint response = GTK_RESPONSE_OK;
    std::string typed;  // replaces a prompt's text when not empty
    // Set once a dialog was found and answered. The test reads it to decide whether the timeout
    // source is still installed.
    bool seen = false;
    std::string title, message, ok, cancel;
    bool modal = false;
};

// Runs every 50 ms as a GLib timeout. It returns G_SOURCE_CONTINUE while no message dialog is
// mapped, so it keeps polling. It returns G_SOURCE_REMOVE after recording and answering one
// dialog, so each installation answers at most one box.
gboolean answer_page_box(gpointer data) {
    auto* box = static_cast<PageBox*>(data);
    GtkMessageDialog* shown = nullptr;
    GList* windows = gtk_window_list_toplevels();
    // When more than one message dialog is mapped, the last one in the toplevel list is the one
    // recorded and answered.
    for (GList* it = windows; it; it = it->next)
        if (GTK_IS_MESSAGE_DIALOG(it->data) && gtk_widget_get_mapped(GTK_WIDGET(it->data)))
            shown = GTK_MESSAGE_DIALOG(it->data);
    g_list_free(windows);
    if (!shown) return G_SOURCE_CONTINUE;
    box->seen = true;
    box->title = gtk_window_get_title(GTK_WINDOW(shown));
    box->modal = gtk_window_get_modal(GTK_WINDOW(shown));
    gchar* message = nullptr;
    // g_object_get hands back an allocated copy of the text, freed below; a null text is stored as
    // an empty string.
    g_object_get(shown, "text", &message, nullptr);
    box->message = message ? message : "";
    g_free(message);
    // The helper gives an empty label when the dialog has no button for that response. This is why
    // an alert's Case.cancel is "".
    const auto label = [&](gint response) {
        GtkWidget* button = gtk_dialog_get_widget_for_response(GTK_DIALOG(shown), response);
        return button ? std::string(gtk_button_get_label(GTK_BUTTON(button))) : std::string();
    };
    box->ok = label(GTK_RESPONSE_OK);
    box->cancel = label(GTK_RESPONSE_CANCEL);
    // Text goes into every entry in the message area, and only when a case gives some text. A
    // prompt answered without typed text keeps its default value.
    if (!box->typed.empty()) {
        GtkWidget* area = gtk_message_dialog_get_message_area(shown);
        GList* children = gtk_container_get_children(GTK_CONTAINER(area));
        for (GList* it = children; it; it = it->next)
            if (GTK_IS_ENTRY(it->data)) gtk_entry_set_text(GTK_ENTRY(it->data), box->typed.c_str());
        g_list_free(children);
    }
    // Answering the dialog lets the page's alert, confirm or prompt return, which in turn lets
    // run_js finish.
    gtk_dialog_response(GTK_DIALOG(shown), box->response);
    return G_SOURCE_REMOVE;
}

TEST_F(WindowTest, PageDialogsSpeakForTheWindowInPortuguese) {
    auto window = open();
    const std::string title = gtk_window_get_title(window->window());
    // One page call, the answer to give and the text to type, what the box must show, and the
    // value the call must return.
    struct Case {
        const char* call;
        gint response;
        const char* typed;
        const char* message;
        const char* cancel;
        json answer;
    };
    // Worked cases: a prompt with default "Atraso" answered OK after typing "Falta" returns
    // "Falta", and the same prompt cancelled returns null. An alert returns undefined, which the
    // script maps to null.
    const Case cases[] = {
        {"alert('Não foi possível abrir o leitor de PDF padrão.')", GTK_RESPONSE_OK, "",
         "Não foi possível abrir o leitor de PDF padrão.", "", nullptr},
        {"confirm('Excluir a guia?')", GTK_RESPONSE_OK, "", "Excluir a guia?", "Cancelar", true},
        {"confirm('Excluir a guia?')", GTK_RESPONSE_CANCEL, "", "Excluir a guia?", "Cancelar", false},
        {"prompt('Motivo', 'Atraso')", GTK_RESPONSE_OK, "Falta", "Motivo", "Cancelar", "Falta"},
        {"prompt('Motivo', 'Atraso')", GTK_RESPONSE_CANCEL, "", "Motivo", "Cancelar", nullptr},
    };
    for (const Case& c : cases) {
        PageBox box;
        box.response = c.response;
        box.typed = c.typed;
        // Installed before the call because the dialog opens while run_js is waiting on the page,
        // and this timer is what answers it.
        const guint source = g_timeout_add(50, &answer_page_box, &box);
        // undefined is turned into null so that an alert's result can be compared with a JSON
        // null.
        const json r = run_js(window->view(), std::string("const a = ") + c.call + "; return a === undefined ? null : a;");
        // If no dialog appeared, the source is still installed and holds a pointer to this loop's
        // PageBox. It is removed before the box goes out of scope.
        if (!box.seen) g_source_remove(source);
        ASSERT_TRUE(box.seen) << c.call;
        EXPECT_EQ(box.title, title) << c.call;
        // The page's boxes must be modal.
        EXPECT_TRUE(box.modal) << c.call;
        EXPECT_EQ(box.message, c.message) << c.call;
        // Every case, including the alert, must show an OK button with that label.
        EXPECT_EQ(box.ok, "OK") << c.call;
        EXPECT_EQ(box.cancel, c.cancel) << c.call;
        EXPECT_EQ(r["value"], c.answer) << c.call << " " << r;
    }
}

// /funcionarios/lista is not a served file, yet it answers 200 with the HTML page (it holds
// id="root") and carries the policy header. A real script is typed as JavaScript.
TEST_F(WindowTest, OwnFilesAndFallbacksCarryTheirTypes) {
    auto window = open();
    const json r = run_js(window->view(), R"JS(
        const page = await fetch('/funcionarios/lista');
        const script = await fetch('/assets/app.js');
        return [page.status, page.headers.get('content-type'), (await page.text()).includes('id="root"'),
                script.headers.get('content-type'), page.headers.get('content-security-policy') !== null];)JS");
    EXPECT_EQ(r["value"], json::parse(R"([200,"text/html; charset=utf-8",true,"text/javascript; charset=utf-8",true])"))
        << r;
}

TEST_F(WindowTest, ServedFilesAreNeverSniffedIntoScripts) {
    auto window = open();
    // load resolves "ran" or "blocked" from the script element's events. /_redirects exists but is
    // not a script, and the second path does not exist; both must be blocked. Each fetched file
    // must carry nosniff.
    const json r = run_js(window->view(), R"JS(
        const load = (src) => new Promise((r) => {
          const s = document.createElement('script');
          s.src = src;
          s.onload = () => r('ran');
          s.onerror = () => r('blocked');
          document.head.appendChild(s);
        });
        const headers = await Promise.all(['/_redirects', '/index.html', '/assets/app.js'].map(
            async (path) => (await fetch(path)).headers.get('x-content-type-options')));
        return [await load('/_redirects'), await load('/no/such/script.js'), headers];)JS");
    EXPECT_EQ(r["value"], json::parse(R"(["blocked","blocked",["nosniff","nosniff","nosniff"]])")) << r;
}

TEST_F(WindowTest, PageDownloadsWriteNothing) {
    auto window = open();
    // started counts downloads the web context began; destinations counts files a download
    // actually created.
    struct Seen {
        int started = 0;
        int destinations = 0;
    } seen;
    WebKitWebContext* web = webkit_web_view_get_context(window->view());
    // The unary + turns each capture-less lambda into a plain function pointer for G_CALLBACK.
    // Each started download gets its own created-destination handler, which counts into the same
    // Seen.
    const gulong id = g_signal_connect(web, "download-started", G_CALLBACK(+[](WebKitWebContext*, WebKitDownload* d, gpointer data) {
        auto* s = static_cast<Seen*>(data);
        ++s->started;
        g_signal_connect(d, "created-destination", G_CALLBACK(+[](WebKitDownload*, gchar*, gpointer data) {
            ++static_cast<Seen*>(data)->destinations;
        }), s);
    }), &seen);
    run_js(window->view(), R"JS(
        const a = document.createElement('a');
        a.href = URL.createObjectURL(new Blob(['dados pessoais'], { type: 'text/plain' }));
        a.download = 'pagina-baixou.txt';
        document.body.appendChild(a);
        a.click();
        return 1;)JS");
    // First waits up to 10 s for the download to start, then allows 1.5 s more for a destination
    // file to appear, if one were going to.
    EXPECT_TRUE(spin_until([&] { return seen.started > 0; }, std::chrono::seconds(10))) << "no download started";
    spin_for(std::chrono::milliseconds(1500));
    // Disconnected before seen goes out of scope, so no later download-started signal writes into
    // it.
    g_signal_handler_disconnect(web, id);
    EXPECT_EQ(seen.destinations, 0);
    std::error_code ignored;
    // Walks the whole home, which main points at a temporary folder, looking for any file named
    // after the download.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(g_get_home_dir(), ignored))
        EXPECT_EQ(entry.path().filename().string().find("pagina-baixou"), std::string::npos) << entry.path();
}

// A button event on the view, as GTK would deliver it.
void send_button(WebKitWebView* view, GdkEventType type) {
    // Builds a left-button event at (5, 5) on the view's GDK window, with the default seat's
    // pointer as its device, and delivers it straight to the widget. The window is referenced
    // because gdk_event_free releases the event's window reference.
    GtkWidget* widget = GTK_WIDGET(view);
    GdkEvent* event = gdk_event_new(type);
    event->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(widget)));
    event->button.button = 1;
    event->button.time = GDK_CURRENT_TIME;
    event->button.x = event->button.y = 5;
    event->button.x_root = event->button.y_root = 5;
    gdk_event_set_device(event, gdk_seat_get_pointer(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(widget, event);
    gdk_event_free(event);
}

TEST_F(WindowTest, DraggingFromAReleasedClickIsRefused) {
    auto window = open();
    // A full click, press then release, so no button is held when the drag is asked for.
    send_button(window->view(), GDK_BUTTON_PRESS);
    send_button(window->view(), GDK_BUTTON_RELEASE);
    // 100 ms of the main loop lets the view process the release before the page asks to drag.
    spin_for(std::chrono::milliseconds(100));
    const json r = run_js(window->view(), "return await __TARVO_IPC__.window.startDragging()");
    ASSERT_TRUE(r.contains("error")) << "a drag started after the button was released: " << r;
}

TEST_F(WindowTest, LongAnswersArriveWholeAndOversizeRequestsStopInThePage) {
    // A text of multi-byte characters a few parts long, so that parts end
    // inside characters unless they are cut at boundaries.
    const std::string unit = "ação \"x\" \\ 😀 ";
    // unit is 18 bytes of UTF-8 (ç, ã take 2 each, the emoji 4). That gives 3145728 / 18 + 7 =
    // 174769 units, about 3 MiB, so the answer crosses in several parts that would split a
    // character unless cut at boundaries.
    const std::size_t count = 3 * 1024 * 1024 / unit.size() + 7;
    std::string text;
    for (std::size_t i = 0; i < count; ++i) text += unit;
    // The dispatcher resolves with this JSON string literal; the page receives the decoded text.
    const std::string payload = json_string(text);
    int calls = 0;
    std::string last_body;
    WindowOptions options;
    options.ephemeral = true;
    // This dispatcher replaces dispatch_command. It counts calls, keeps the last body argument,
    // and answers every call with the long payload.
    auto window = MainWindow::open(*context_, state_, tasks_, [&](CommandCall& call) {
        ++calls;
        last_body = json::parse(call.args).value("body", "");
        call.responder.resolve(payload);
        return true;
    }, options);
    ASSERT_TRUE(wait_loaded(window->view()));
    // The C++ "\\\\" becomes "\\" in the script, a single backslash in the JS string, so unit
    // matches the C++ unit exactly.
    const json r = run_js(window->view(), "const unit = 'ação \"x\" \\\\ 😀 ';"
                                          "const value = await __TARVO_IPC__.invoke('api_request', {});"
                                          "return [value === unit.repeat(" + std::to_string(count) + "), value.length];");
    EXPECT_EQ(r["value"][0], true) << r;
    EXPECT_EQ(calls, 1);

    // body is 10 MiB + 1 copies of "ç" at 2 bytes each, 2 bytes past 20 MiB, and must be refused
    // in the page with kBodyTooLarge. edge is 3495253 copies of 6-byte "ç😀", 20971518 bytes, just
    // under 20 MiB, and must go through.
    const json big = run_js(window->view(), R"JS(
        const body = 'ç'.repeat(10 * 1024 * 1024 + 1);  // 20 MiB + 2 bytes of UTF-8
        const edge = 'ç😀'.repeat(Math.floor(20 * 1024 * 1024 / 6));  // at the limit, parts cut near pairs
        const outcome = await __TARVO_IPC__.invoke('api_request', { path: '/api/state', method: 'PUT', body })
            .then(() => 'sent', (e) => e);
        await __TARVO_IPC__.invoke('api_request', { path: '/api/state', method: 'PUT', body: edge });
        return outcome;)JS");
    EXPECT_EQ(big["value"], std::string(kBodyTooLarge)) << big;
    // One call for the long answer and one for edge; the oversize body never reaches the
    // dispatcher.
    EXPECT_EQ(calls, 2) << "the oversize request crossed the bridge, or the one at the limit did not";
    std::string edge;
    // Rebuilds edge on the C++ side. The integer division matches the script's Math.floor, giving
    // the same 3495253 repetitions.
    for (std::size_t i = 0; i < 20 * 1024 * 1024 / 6; ++i) edge += "ç😀";
    // Compared with == so that a failure does not print two 20 MB strings.
    EXPECT_TRUE(last_body == edge) << "the long call arrived changed (" << last_body.size() << " bytes)";
}

// A Uint8Array crosses as binary beside the text of the other arguments and
// arrives as the same bytes, as they were when the call was made; an array
// of numbers still arrives as text.
TEST_F(WindowTest, ByteArgumentsArriveWholeInEitherForm) {
    // Each call's JSON text and its binary arguments, moved out of the CommandCall as they
    // arrived.
    std::vector<std::pair<std::string, BinaryArguments>> calls;
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(*context_, state_, tasks_, [&](CommandCall& call) {
        calls.emplace_back(call.args, std::move(call.binary));
        call.responder.resolve("true");
        return true;
    }, options);
    ASSERT_TRUE(wait_loaded(window->view()));
    // bytes is a view of 5 MiB + 1 bytes at offset 3 in a larger buffer, filled with (i * 7) %
    // 256. The page overwrites it with 1 right after invoking, so finding the pattern on arrival
    // shows the bytes were taken when the call was made.
    const json r = run_js(window->view(), R"JS(
        // A view into a larger buffer, long enough to go in pieces, changed
        // by the page as soon as the call is made.
        const bytes = new Uint8Array(new ArrayBuffer(5 * 1024 * 1024 + 10), 3, 5 * 1024 * 1024 + 1);
        for (let i = 0; i < bytes.length; i++) bytes[i] = (i * 7) % 256;
        const sent = __TARVO_IPC__.invoke('save_document', { name: 'a.pdf', bytes });
        bytes.fill(1);
        const binary = await sent;
        const numbers = await __TARVO_IPC__.invoke('save_document', { name: 'b.pdf', bytes: [0, 255, 37] });
        // Several byte arrays among values that need escaping, one a view
        // into a larger buffer: the text is the other arguments' JSON.
        const head = new Uint8Array([9, 1, 2, 3]).subarray(1), tail = new Uint8Array(0);
        const mixed = { head, name: 'a "b" \\ \u2028 ç', tail, more: { $bytes: 'x' }, n: [1] };
        const expected = JSON.stringify({ name: mixed.name, more: { $bytes: 'x' }, n: [1] });
        await __TARVO_IPC__.invoke('save_document', mixed);
        return [binary, numbers, expected];)JS");
    ASSERT_EQ(r["value"].size(), 3u) << r;
    ASSERT_EQ(r["value"][0], true) << r;
    ASSERT_EQ(r["value"][1], true) << r;
    ASSERT_EQ(calls.size(), 3u);

    // The text holds only the name; the Uint8Array went across as binary, not as JSON numbers.
    EXPECT_EQ(calls[0].first, R"({"name":"a.pdf"})") << "the bytes crossed as text";
    // parse_arguments joins the text and the binary parts again, so read_bytes can find "bytes"
    // under the command's name.
    auto binary = parse_arguments(calls[0].first, std::move(calls[0].second));
    ASSERT_TRUE(binary.ok()) << binary.error;
    auto bytes = read_bytes(*binary.value, "save_document", "bytes");
    ASSERT_TRUE(bytes.ok()) << bytes.error;
    ASSERT_EQ(bytes.value->size(), 5u * 1024 * 1024 + 1);
    bool same = true;
    // Checks every byte against the pattern written before the page overwrote the array with 1s.
    for (std::size_t i = 0; i < bytes.value->size(); ++i) same = same && (*bytes.value)[i] == (i * 7) % 256;
    EXPECT_TRUE(same);

    // A plain array of numbers has no binary part; read_bytes still reads it from the text.
    EXPECT_TRUE(calls[1].second.empty());
    auto numbers = parse_arguments(calls[1].first, std::move(calls[1].second));
    ASSERT_TRUE(numbers.ok()) << numbers.error;
    EXPECT_EQ(*read_bytes(*numbers.value, "save_document", "bytes").value, (std::vector<std::uint8_t>{0, 255, 37}));

    // The text is the script's JSON.stringify of the non-byte members, in order, escapes included.
    EXPECT_EQ(calls[2].first, r["value"][2].get<std::string>());
    // keys lists the byte members as a JSON array in the order they appear: head, then the empty
    // tail.
    EXPECT_EQ(calls[2].second.keys, R"(["head","tail"])");
    auto mixed = parse_arguments(calls[2].first, std::move(calls[2].second));
    ASSERT_TRUE(mixed.ok()) << mixed.error;
    // head is a subarray starting at offset 1 of [9,1,2,3], so only 1, 2, 3 arrive.
    EXPECT_EQ(*read_bytes(*mixed.value, "save_document", "head").value, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_TRUE(read_bytes(*mixed.value, "save_document", "tail").value->empty());
    // A plain object with a $bytes key stays an ordinary value; read_bytes must refuse it.
    EXPECT_FALSE(read_bytes(*mixed.value, "save_document", "more").ok()) << "a look-alike object became bytes";
}

TEST_F(WindowTest, CommandsAnswerValuesOrPlainStrings) {
    auto window = open();
    // A trailing slash makes the path differ from /api/state, so the request is refused before any
    // request is sent.
    const json refused = run_js(window->view(),
                                "return await __TARVO_IPC__.invoke('api_request', { path: '/api/state/', method: 'GET' })");
    EXPECT_EQ(refused["error"], std::string(kEndpointRefused)) << refused;

    const json bad_arg = run_js(window->view(),
                                "return await __TARVO_IPC__.invoke('api_request', { path: '/api/health', method: 'GET', body: 5 })");
    EXPECT_EQ(bad_arg["error"], argument_message("api_request", "body", "esperado um texto ou null")) << bad_arg;

    // Several megabytes arrive whole and are checked before any dialog opens.
    const json refused_document = run_js(window->view(), "return await __TARVO_IPC__.invoke('save_document', "
                                                         "{ name: 'a.pdf', bytes: new Array(3 * 1024 * 1024).fill(37) })");
    EXPECT_EQ(refused_document["error"], std::string(kDocumentRefused)) << refused_document;

    // Command names are matched exactly: a different capital letter is an unknown command.
    const json unknown = run_js(window->view(), "return await __TARVO_IPC__.invoke('Api_request', {})");
    EXPECT_NE(unknown["error"].get<std::string>().find("não encontrado"), std::string::npos) << unknown;

    // The version the page reads comes from the shared AppContext.
    const json version = run_js(window->view(), "return await __TARVO_IPC__.window.version()");
    EXPECT_EQ(version["value"], context_->version) << version;
}

TEST_F(WindowTest, OperationsTheCapabilityDoesNotGrantAreRefused) {
    auto window = open();
    // Names with '|' join a plugin to an operation; none of these four is granted to the page.
    for (const char* name : {"updater|check", "updater|download_and_install", "window|set_size", "window|hide"}) {
        const json r = run_js(window->view(), std::string("return await __TARVO_IPC__.invoke('") + name + "')");
        ASSERT_TRUE(r.contains("error")) << name << " " << r;
        EXPECT_NE(r["error"].get<std::string>().find("não permitido"), std::string::npos) << name << " " << r;
    }
}

// Every operation the capability grants has its handler in the window, and
// the window answers nothing the capability leaves out.
TEST(WindowOperations, MatchTheGrantedOperations) {
    const AppContext context = build_context();
    // Operations are the command rules whose names contain '|'; the comparison runs both ways, so
    // an extra handler or an unhandled grant fails alike.
    std::set<std::string> granted;
    for (const CommandRule& rule : context.commands)
        if (rule.name.find('|') != std::string::npos) granted.insert(rule.name);
    std::set<std::string> served;
    for (std::string_view name : host_operation_names()) served.emplace(name);
    EXPECT_EQ(granted, served);
}

TEST_F(WindowTest, ForeignPagesNeverSeeTheChannel) {
    WindowOptions options;
    // keep_on_origin = false lets the foreign page load, and load_page = false skips loading the
    // application's page first.
    options.keep_on_origin = false;
    options.load_page = false;
    auto window = open(options);
    webkit_web_view_load_html(window->view(), "<html><body>fora</body></html>", "http://foreign.test/");
    ASSERT_TRUE(wait_loaded(window->view()));
    // Besides checking the globals, the script tries the event-based channel directly. It sends a
    // call in the id, command, argument-text form separated by newlines; with no channel, the 500
    // ms timeout answers "no reply".
    const json r = run_js(window->view(), R"JS(
        const reply = new Promise((r) => {
          document.addEventListener('__tarvo_ipc_reply', (e) => r(e.detail));
          setTimeout(() => r('no reply'), 500);
        });
        document.dispatchEvent(new CustomEvent('__tarvo_ipc_call',
            { detail: '1\napi_request\n{"path":"/api/health","method":"GET"}' }));
        return [typeof window.__TARVO_IPC__, typeof window.__TARVO_DESKTOP__,
                typeof (window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tarvo),
                await reply];)JS");
    EXPECT_EQ(r["value"], json::parse(R"(["undefined","undefined","undefined","no reply"])")) << r;
}

TEST_F(WindowTest, SchemeAnswersOnlyTheApplicationHost) {
    WindowOptions options;
    options.keep_on_origin = false;  // let the request reach the scheme handler
    options.load_page = false;
    auto window = open(options);
    bool failed = false;
    // Returning TRUE from load-failed stops the default error page; the flag records that the load
    // failed.
    g_signal_connect(window->view(), "load-failed",
                     G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent, gchar*, GError*, gpointer d) -> gboolean {
                         *static_cast<bool*>(d) = true;
                         return TRUE;
                     }),
                     &failed);
    // Same scheme and path as the page, but another host; the scheme must refuse it.
    webkit_web_view_load_uri(window->view(), "app://other/index.html");
    EXPECT_TRUE(spin_until([&] { return failed; }, std::chrono::seconds(10)));
}

TEST_F(WindowTest, FramesOfThePageDoNotGetTheChannel) {
    auto window = open();
    // /about.html is a same-origin page, yet the frame's window must not get the IPC object.
    const json r = run_js(window->view(), R"JS(
        const frame = document.createElement('iframe');
        frame.src = '/about.html';
        await new Promise((r) => { frame.onload = r; document.body.appendChild(frame); });
        return typeof frame.contentWindow.__TARVO_IPC__;)JS");
    EXPECT_EQ(r["value"], "undefined") << r;
}

TEST_F(WindowTest, NavigationStaysOnTheApplicationOrigin) {
    auto window = open();
    // An outside address must be refused: after 500 ms the view still shows the application page.
    run_js(window->view(), "location.href = 'http://127.0.0.1:9/'; return 1");
    spin_for(std::chrono::milliseconds(500));
    EXPECT_STREQ(webkit_web_view_get_uri(window->view()), "app://localhost/index.html");
    // A path on the application's own origin is followed.
    run_js(window->view(), "location.href = '/about.html'; return 1");
    EXPECT_TRUE(spin_until([&] {
        return std::string_view(webkit_web_view_get_uri(window->view())) == "app://localhost/about.html";
    }));
}

TEST_F(WindowTest, EventsReachListeners) {
    auto window = open();
    // listen is awaited so the listener exists before the host emits.
    run_js(window->view(), "await __TARVO_IPC__.listen('desktop:update-progress', (p) => { window.__progress = p; });");
    window->emit("desktop:update-progress", R"({"downloaded":10,"total":100,"finished":false})");
    json got;
    // Polls the page until the listener has stored the payload, which it receives parsed back into
    // an object.
    ASSERT_TRUE(spin_until([&] {
        got = run_js(window->view(), "return window.__progress || null");
        return !got["value"].is_null();
    }, std::chrono::seconds(5)));
    EXPECT_EQ(got["value"], json::parse(R"({"downloaded":10,"total":100,"finished":false})"));
}

// The window runs under the C locale (main below): the page still speaks
// Brazilian Portuguese, so its dates read dd/mm/aaaa as the documents do.
TEST_F(WindowTest, DatesAreBrazilianUnderTheCLocale) {
    // main sets LC_ALL=C before the tests run; without it this test would not show the C-locale
    // case.
    ASSERT_STREQ(std::getenv("LC_ALL"), "C");
    auto window = open();
    // JavaScript months start at 0, so month 11 gives 16 December 2026, which must format as
    // 16/12/2026.
    const json r = run_js(window->view(), R"JS(
        const day = new Date(2026, 11, 16);
        return [navigator.language, day.toLocaleDateString(),
                new Intl.DateTimeFormat(undefined, { month: 'short', year: 'numeric' }).format(day),
                new Intl.DateTimeFormat().resolvedOptions().locale];)JS");
    ASSERT_TRUE(r.contains("value")) << r;
    EXPECT_EQ(r["value"][0], "pt-BR") << r;
    EXPECT_EQ(r["value"][1], "16/12/2026") << r;
    EXPECT_EQ(r["value"][2], "dez. de 2026") << r;
    EXPECT_EQ(r["value"][3], "pt-BR") << r;
}

// F5 and Ctrl+R reload the page, Ctrl+F5 reloads it past the cache: the keys
// the page's messages ask the user to press.
TEST_F(WindowTest, ReloadKeysReloadThePage) {
    auto window = open();
    struct Key {
        guint keyval;
        GdkModifierType state;
        const char* name;
    };
    // F5 alone, Ctrl+R and Ctrl+F5; each must drop the page's marker by reloading it.
    for (const Key& key : {Key{GDK_KEY_F5, GdkModifierType(0), "F5"}, Key{GDK_KEY_r, GDK_CONTROL_MASK, "Ctrl+R"},
                           Key{GDK_KEY_F5, GDK_CONTROL_MASK, "Ctrl+F5"}}) {
        // A fresh global per key. A reload gives the page a new window object, so reading the
        // marker afterwards gives false.
        run_js(window->view(), "window.__before_reload = true; return 1");
        GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
        // The key goes to the toplevel window, not the view, so the window's own key handling sees
        // it. The window is referenced because gdk_event_free releases the event's window
        // reference.
        event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window->window()))));
        event->key.keyval = key.keyval;
        event->key.state = key.state;
        event->key.send_event = TRUE;
        gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
        gtk_widget_event(GTK_WIDGET(window->window()), event);
        gdk_event_free(event);
        EXPECT_TRUE(spin_until([&] {
            const json mark = run_js(window->view(), "return window.__before_reload === true");
            return mark.contains("value") && mark["value"] == false;
        }, std::chrono::seconds(10))) << key.name;
        // Waits for the reloaded page to finish loading before the next key is sent.
        EXPECT_TRUE(wait_loaded(window->view())) << key.name;
    }
    // Other keys go to the page untouched.
    run_js(window->view(), "window.__before_reload = true; return 1");
    // A plain r with no Ctrl: the marker must survive, which shows no reload happened.
    GdkEvent* event = gdk_event_new(GDK_KEY_PRESS);
    event->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(GTK_WIDGET(window->window()))));
    event->key.keyval = GDK_KEY_r;
    event->key.send_event = TRUE;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(GTK_WIDGET(window->window()), event);
    gdk_event_free(event);
    // 300 ms is given for a reload, if one were started, before the marker is read.
    spin_for(std::chrono::milliseconds(300));
    EXPECT_EQ(run_js(window->view(), "return window.__before_reload === true")["value"], true);
}

// An application folder that is a link leads to a folder the user chose:
// nothing there is created or narrowed.
TEST(WindowDataTest, ALinkedApplicationFolderIsLeftAlone) {
    namespace fs = std::filesystem;
    // An identifier of the test's own, so the real application folder is not touched.
    const std::string identifier = "br.example.linked";
    // The link's target lies in the test's temporary home, with modes set below that
    // prepare_private_folders would otherwise narrow.
    const fs::path elsewhere = fs::path(g_get_home_dir()) / "pasta-compartilhada";
    fs::create_directories(elsewhere / "relatorios");
    fs::permissions(elsewhere, fs::perms(0755));
    fs::permissions(elsewhere / "relatorios", fs::perms(0775));
    { std::ofstream(elsewhere / "contrato.pdf") << "x"; }
    fs::permissions(elsewhere / "contrato.pdf", fs::perms(0644));
    fs::create_directories(g_get_user_data_dir());
    // The application folder under the data directory is a symbolic link to the target created
    // above.
    fs::create_directory_symlink(elsewhere, fs::path(g_get_user_data_dir()) / identifier);
    prepare_private_folders(identifier);
    // Each mode must stay as set, and no webview folder may appear in the target.
    EXPECT_EQ(fs::status(elsewhere).permissions() & fs::perms::all, fs::perms(0755));
    EXPECT_EQ(fs::status(elsewhere / "relatorios").permissions() & fs::perms::all, fs::perms(0775));
    EXPECT_EQ(fs::status(elsewhere / "contrato.pdf").permissions() & fs::perms::all, fs::perms(0644));
    EXPECT_FALSE(fs::exists(elsewhere / "webview"));
}

TEST(MainThread, WorkFromAWorkerRunsOnTheLoopNotOnTheWorker) {
    // The main context is idle (no one iterating it): exactly when a worker
    // could otherwise take it over and run the work itself.
    const std::thread::id main = std::this_thread::get_id();
    // ran is atomic because the main thread polls it while work posted from the worker sets it;
    // ran_on is read only after that atomic has been seen true.
    std::atomic<bool> ran{false};
    std::thread::id ran_on;
    std::thread worker([&] {
        run_on_main_thread([&] {
            ran_on = std::this_thread::get_id();
            ran = true;
        });
    });
    // Joined before checking: if run_on_main_thread ran the work inline on the worker, ran would
    // already be true here.
    worker.join();
    EXPECT_FALSE(ran) << "ran on the worker";
    // The main loop is iterated only here, so the work must run now, on the test's own thread.
    ASSERT_TRUE(spin_until([&] { return ran.load(); }, std::chrono::seconds(5)));
    EXPECT_EQ(ran_on, main);
}

TEST_F(WindowTest, WindowOperationsAnswerAndCloseDestroysTheWindow) {
    auto window = open();
    // Two toggles answer null each. startDragging with no button held is refused, so drag is the
    // rejection's string.
    const json r = run_js(window->view(), R"JS(
        const w = __TARVO_IPC__.window;
        const drag = await w.startDragging().then(() => 'dragged', (e) => e);
        return [await w.toggleMaximize(), await w.toggleMaximize(), typeof drag];)JS");
    EXPECT_EQ(r["value"], json::parse(R"([null,null,"string"])")) << r;
    // close is not awaited; the window may be gone before the reply could come.
    run_js(window->view(), "__TARVO_IPC__.window.close(); return 1");
    // window() becomes nullptr once the GTK window is destroyed.
    EXPECT_TRUE(spin_until([&] { return window->window() == nullptr; }, std::chrono::seconds(5)));
}

TEST(WindowDataTest, ApplicationFoldersAndFilesArePrivate) {
    const AppContext context = build_context();
    namespace fs = std::filesystem;
    // The data folder under the XDG data home, which main points inside the temporary home.
    const fs::path data = fs::path(g_get_user_data_dir()) / context.identifier;
    // What an earlier version left behind is narrowed too.
    fs::create_directories(data / "webview");
    fs::permissions(data, fs::perms(0755));
    { std::ofstream(data / "older-file") << "x"; }
    fs::permissions(data / "older-file", fs::perms(0644));
    ManagedState state;
    TaskRuntime tasks(1);
    WindowOptions options;
    // ephemeral = false so the web view writes its storage to disk under the data folder.
    options.ephemeral = false;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    ASSERT_TRUE(wait_loaded(window->view()));
    // 10000 characters in localStorage give the web view something to write.
    run_js(window->view(), "localStorage.setItem('fendral_db_v3', 'x'.repeat(10000)); return 1");
    const auto files_under = [&](const fs::path& root) {
        std::vector<fs::path> files;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored))
            if (entry.is_regular_file() && entry.path().filename() != "older-file") files.push_back(entry.path());
        return files;
    };
    ASSERT_TRUE(spin_until([&] { return !files_under(data / "webview").empty(); }, std::chrono::seconds(20)))
        << "the web view stored nothing";
    // Closing the window, then 300 ms of the loop, lets pending files be written before modes are
    // read.
    window.reset();
    spin_for(std::chrono::milliseconds(300));
    for (const fs::path& root : {data, fs::path(g_get_user_cache_dir()) / context.identifier}) {
        // Both roots, data and cache, must be exactly 0700.
        EXPECT_EQ(fs::status(root).permissions() & fs::perms::all, fs::perms(0700)) << root;
        std::error_code ignored;
        for (const auto& entry : fs::recursive_directory_iterator(root, ignored)) {
            // Links are skipped; status follows them, so their target's mode would be read.
            if (entry.is_symlink()) continue;
            const auto mode = entry.status().permissions() & fs::perms::all;
            // No entry below either root may have any group or other permission bit.
            EXPECT_EQ(mode & fs::perms(077), fs::perms::none) << entry.path() << " is readable by others";
        }
    }
}

TEST(WindowApiTest, SignsInThroughApiRequestAgainstTheDouble) {
    auto server = testing::ApiDouble::start(TARVO_NODE, TARVO_API_DOUBLE_CLI, kTestServerCert, kTestServerKey, kTestCaPem);
    // Skipped when the double cannot be started, as when its runtime is not present.
    if (!server) GTEST_SKIP() << "the API double is not available";
    HttpClientSettings settings;
    settings.origin_header = "https://tarvo.localhost";
    settings.extra_ca_pem = kTestCaPem;
    ManagedState state;
    state.manage(std::make_shared<ApiClient>(
        ApiClient{*check_api_origin(server->url()).value, *build_http_client(settings).value}));
    TaskRuntime tasks(2);
    const AppContext context = build_context();
    WindowOptions options;
    options.ephemeral = true;
    auto window = MainWindow::open(context, state, tasks, &dispatch_command, options);
    ASSERT_TRUE(wait_loaded(window->view()));
    const json r = run_js(window->view(), R"JS(
        const ipc = window.__TARVO_IPC__;
        const login = await ipc.invoke('api_request', { path: '/api/auth/login', method: 'POST',
            body: JSON.stringify({ username: 'admin', password: 'admin123' }) });
        const session = await ipc.invoke('api_request', { path: '/api/auth/session', method: 'GET' });
        return [login.status, Object.keys(login), JSON.parse(session.body).user.username, session.contentType];)JS");
    // The answer object has exactly status, body and contentType, in that order, and the session
    // shows the signed-in user.
    EXPECT_EQ(r["value"], json::parse(R"([200,["status","body","contentType"],"admin","application/json; charset=utf-8"])"))
        << r;
}

TEST_F(WindowTest, WindowHasItsSizeAndMinimumAndNoDecorations) {
    auto window = open();
    GtkWindow* gtk = window->window();
    int width = 0, height = 0;
    // 200 ms lets the window be realized at its starting size before it is read.
    spin_for(std::chrono::milliseconds(200));
    gtk_window_get_size(gtk, &width, &height);
    EXPECT_EQ(width, 1440);
    EXPECT_EQ(height, 900);
    EXPECT_FALSE(gtk_window_get_decorated(gtk));
    EXPECT_TRUE(gtk_window_get_resizable(gtk));
    EXPECT_STREQ(gtk_window_get_title(gtk), "Tarvo — Velunda");

    // A size below the minimum is held to at least 900 × 600; a size above it, 1000 × 700, is
    // given exactly.
    gtk_window_resize(gtk, 400, 300);
    spin_for(std::chrono::milliseconds(300));
    gtk_window_get_size(gtk, &width, &height);
    EXPECT_GE(width, 900);
    EXPECT_GE(height, 600);
    gtk_window_resize(gtk, 1000, 700);
    spin_for(std::chrono::milliseconds(300));
    gtk_window_get_size(gtk, &width, &height);
    EXPECT_EQ(width, 1000);
    EXPECT_EQ(height, 700);
}

}  // namespace
}  // namespace tarvo

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    // A home of its own: what the window stores or downloads stays in it.
    char home[] = "/tmp/tarvo-window-test-XXXXXX";
    // mkdtemp replaces the XXXXXX in place with a unique suffix; if it cannot, the run exits with
    // 1.
    if (!mkdtemp(home)) return 1;
    // Set before GTK starts and before any test, so the window's storage and downloads and the
    // g_get_* folders the tests read all resolve inside this home.
    setenv("HOME", home, 1);
    // Each XDG folder is a subfolder named after its variable, inside the temporary home.
    for (const char* name : {"XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME"})
        setenv(name, (std::string(home) + "/" + name).c_str(), 1);
    // The C locale, as on a machine set to English or to no language at all.
    setenv("LC_ALL", "C", 1);
    // Both LC_ALL and LANG are set, so no language setting is inherited from the machine running
    // the tests.
    setenv("LANG", "C", 1);
    // GTK needs a display; without one the run stops with a hint rather than failing every test.
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "no display: run under xvfb-run\n");
        return 1;
    }
    const int failed = RUN_ALL_TESTS();
    std::error_code ignored;
    // The temporary home is removed after all tests, ignoring errors; the result of RUN_ALL_TESTS
    // is returned unchanged.
    std::filesystem::remove_all(home, ignored);
    return failed;
}
