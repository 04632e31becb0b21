#include "platform/main_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>
#include <sodium.h>

#include <string>
#include <unordered_map>

#include "host/api_response.h"
#include "platform/app_scheme.h"
#include "host/bridge_scripts.h"
#include "platform/data_folders.h"
#include "host/file_service.h"
#include "platform/gobject_ptr.h"
#include "platform/main_thread.h"
#include "host/managed_state.h"
#include "host/permissions.h"
#include "host/task_runtime.h"

namespace tarvo {

// The press that a drag of the window may start from; it stops counting
// when its button is released.
struct LastPress {
    bool valid = false;
    gint button = 0;
    gint x_root = 0;
    gint y_root = 0;
    guint32 time = 0;
};

struct MainWindow::Parts {
    const AppContext* context = nullptr;
    const ManagedState* state = nullptr;
    TaskRuntime* tasks = nullptr;
    CommandHandler handler;
    WindowOptions options;
    GObjectPtr<WebKitWebContext> web;
    GObjectPtr<WebKitUserContentManager> content;
    GtkWidget* window = nullptr;  // owned by GTK's toplevel list until destroyed
    WebKitWebView* view = nullptr;
    LastPress press;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);  // false once the window is gone
    // Long answers being handed over part by part, by token (main thread only).
    struct LongReply {
        std::string text;
        std::size_t offset = 0;  // where the next part starts
    };
    std::unordered_map<std::string, LongReply> long_replies;
    // Long calls being received part by part, by the page's token.
    std::unordered_map<std::string, std::string> long_calls;
};

namespace {

// Long answers and calls cross in parts of kMessagePart, one per turn of the
// main loop: turning a text into a script value, or back, costs the main
// thread time in proportion to its length.
constexpr std::size_t kReplyPart = kMessagePart;
// What a call may grow to in parts: the largest document (100 MiB) written
// as a JSON array of byte values, with room to spare.
constexpr std::size_t kMaxCallText = 512 * 1024 * 1024;

std::string fresh_token() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 0xF]);
    }
    return token;
}

// Answers {part, next} with the part of `text` from `offset` (cut at a
// character boundary) and the token for the rest ("" when it is the last).
std::size_t reply_part(WebKitScriptMessageReply* reply, JSCContext* js, const std::string& text, std::size_t offset,
                       const std::string& next) {
    std::size_t end = std::min(text.size(), offset + kReplyPart);
    while (end < text.size() && end > offset + 1 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    GObjectPtr<JSCValue> object(jsc_value_new_object(js, nullptr, nullptr));
    const std::string part = text.substr(offset, end - offset);
    GObjectPtr<JSCValue> part_value(jsc_value_new_string(js, part.c_str()));
    GObjectPtr<JSCValue> next_value(jsc_value_new_string(js, end == text.size() ? "" : next.c_str()));
    jsc_value_object_set_property(object.get(), "part", part_value.get());
    jsc_value_object_set_property(object.get(), "next", next_value.get());
    webkit_script_message_reply_return_value(reply, object.get());
    return end;
}

void deliver_reply(MainWindow::Parts* parts, WebKitScriptMessageReply* reply, JSCContext* js,
                   CommandAnswer& answer) {
    if (!answer.ok || (!parts && answer.payload.size() > kReplyPart)) {
        // An error, or a long answer for a window that is gone.
        webkit_script_message_reply_return_error_message(
            reply, answer.ok ? std::string(kDroppedAnswer).c_str() : answer.payload.c_str());
    } else if (answer.payload.size() <= kReplyPart) {
        GObjectPtr<JSCValue> value(jsc_value_new_string(js, answer.payload.c_str()));
        webkit_script_message_reply_return_value(reply, value.get());
    } else {
        const std::string token = fresh_token();
        MainWindow::Parts::LongReply& pending = parts->long_replies[token];
        pending.text = std::move(answer.payload);
        pending.offset = reply_part(reply, js, pending.text, 0, token);
    }
}

// The isolated world asks for the next part of a long answer.
void deliver_next_part(MainWindow::Parts& parts, std::string_view token, WebKitScriptMessageReply* reply,
                       JSCContext* js) {
    const std::string key(token);
    auto found = parts.long_replies.find(key);
    if (found == parts.long_replies.end()) {
        webkit_script_message_reply_return_error_message(reply, std::string(kDroppedAnswer).c_str());
        return;
    }
    MainWindow::Parts::LongReply& pending = found->second;
    pending.offset = reply_part(reply, js, pending.text, pending.offset, key);
    if (pending.offset == pending.text.size()) parts.long_replies.erase(found);
}

// Answers go back on the main thread, where WebKit objects may be touched.
// An answer that comes after the window is gone finds `alive` false and
// leaves the window's parts alone.
Responder make_responder(MainWindow::Parts* parts, WebKitScriptMessageReply* reply, JSCContext* js) {
    auto shared_reply = std::make_shared<ScriptReplyPtr>(webkit_script_message_reply_ref(reply));
    auto shared_js = std::make_shared<GObjectPtr<JSCContext>>(ref_object(js));
    auto alive = parts->alive;
    return Responder([parts, alive, shared_reply, shared_js](CommandAnswer answer) {
        run_on_main_thread([parts, alive, shared_reply, shared_js, answer = std::move(answer)]() mutable {
            deliver_reply(*alive ? parts : nullptr, shared_reply->get(), shared_js->get(), answer);
        });
    });
}

bool navigation_allowed(const AppContext& context, std::string_view uri) {
    if (uri.rfind("about:", 0) == 0) return true;
    if (uri.rfind("blob:", 0) == 0) return origin_of(uri.substr(5)) == context.origin;
    return origin_of(uri) == context.origin;
}

gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                          gpointer data) {
    auto* parts = static_cast<MainWindow::Parts*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision);  // the application has one window
        return TRUE;
    }
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
    if (navigation_allowed(*parts->context, uri ? uri : "")) webkit_policy_decision_use(decision);
    else webkit_policy_decision_ignore(decision);
    return TRUE;
}

gboolean on_button_press(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* parts = static_cast<MainWindow::Parts*>(data);
    if (event->type == GDK_BUTTON_PRESS)
        parts->press = {true, static_cast<gint>(event->button), static_cast<gint>(event->x_root),
                        static_cast<gint>(event->y_root), event->time};
    return FALSE;
}

// A drag starts only while the pressing button is still down: started from a
// released click, the window would follow the pointer until the next click.
gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer data) {
    auto* parts = static_cast<MainWindow::Parts*>(data);
    if (parts->press.valid && static_cast<gint>(event->button) == parts->press.button) parts->press.valid = false;
    return FALSE;
}

gboolean on_grab_broken(GtkWidget*, GdkEvent*, gpointer data) {
    static_cast<MainWindow::Parts*>(data)->press.valid = false;
    return FALSE;
}

// The page writes no file of its own: documents are saved only through the
// save dialog of save_document, so every download of the web view is cancelled.
void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
    g_signal_connect(download, "decide-destination",
                     G_CALLBACK(+[](WebKitDownload* d, gchar*, gpointer) -> gboolean {
                         webkit_download_cancel(d);
                         return TRUE;  // decided: no destination
                     }),
                     nullptr);
    webkit_download_cancel(download);
}

// A new document has no use for the parts of answers to the one before.
void on_load_changed(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
    if (event != WEBKIT_LOAD_COMMITTED) return;
    auto* parts = static_cast<MainWindow::Parts*>(data);
    parts->long_replies.clear();
    parts->long_calls.clear();
}

// Window operations and the version: host operations the page reaches
// through the same channel, named "area|operation".
void run_host_operation(MainWindow::Parts& parts, std::string_view name, Responder& responder) {
    GtkWindow* window = GTK_WINDOW(parts.window);
    if (name == "app|version") return responder.resolve(json_string(parts.context->version));
    if (name == "event|listen" || name == "event|unlisten") return responder.resolve("null");
    if (name == "window|minimize") {
        gtk_window_iconify(window);
        return responder.resolve("null");
    }
    if (name == "window|toggle_maximize") {
        if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
        else gtk_window_maximize(window);
        return responder.resolve("null");
    }
    if (name == "window|close") {
        responder.resolve("null");
        gtk_window_close(window);
        return;
    }
    if (name == "window|start_dragging") {
        if (!parts.press.valid) return responder.reject("Não há clique para arrastar a janela.");
        gtk_window_begin_move_drag(window, parts.press.button, parts.press.x_root, parts.press.y_root,
                                   parts.press.time);
        parts.press.valid = false;  // one drag per press
        return responder.resolve("null");
    }
    responder.reject("Comando \"" + std::string(name) + "\" não encontrado.");
}

// One whole call "name\nargs" from the page.
void handle_call(MainWindow::Parts& parts, std::string_view message, Responder responder) {
    const auto cut = message.find('\n');
    if (cut == std::string_view::npos) return responder.reject("Chamada de comando inválida.");
    const std::string_view name = message.substr(0, cut);
    const char* page = webkit_web_view_get_uri(parts.view);
    if (auto refusal = refuse_call(*parts.context, name, parts.context->window.label, page ? page : ""))
        return responder.reject(*refusal);
    if (name.find('|') != std::string_view::npos) return run_host_operation(parts, name, responder);
    CommandCall call{std::string(name), std::string(message.substr(cut + 1)), parts.context->window.label,
                     std::move(responder), parts.state, parts.tasks};
    if (!parts.handler || !parts.handler(call))
        call.responder.reject("Comando \"" + call.name + "\" não encontrado.");
}

// One part "token\nlast\ntext" of a long call; the last part completes it.
void receive_call_part(MainWindow::Parts& parts, std::string_view part, WebKitScriptMessageReply* reply,
                       JSCContext* js) {
    const auto token_end = part.find('\n');
    if (token_end == std::string_view::npos || part.size() < token_end + 3 || part[token_end + 2] != '\n') {
        make_responder(&parts, reply, js).reject("Chamada de comando inválida.");
        return;
    }
    const std::string token(part.substr(0, token_end));
    const bool last = part[token_end + 1] == '1';
    std::string& text = parts.long_calls[token];
    const std::string_view piece = part.substr(token_end + 3);
    if (text.size() + piece.size() > kMaxCallText) {
        parts.long_calls.erase(token);
        make_responder(&parts, reply, js).reject("Chamada de comando grande demais.");
        return;
    }
    text.append(piece);
    if (!last) {
        GObjectPtr<JSCValue> ok(jsc_value_new_null(js));
        webkit_script_message_reply_return_value(reply, ok.get());
        return;
    }
    const std::string whole = std::move(text);
    parts.long_calls.erase(token);
    handle_call(parts, whole, make_responder(&parts, reply, js));
}

gboolean on_script_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                           gpointer data) {
    auto& parts = *static_cast<MainWindow::Parts*>(data);
    JSCContext* js = jsc_value_get_context(value);
    if (!parts.window || !jsc_value_is_string(value)) {
        make_responder(&parts, reply, js).reject("Chamada de comando inválida.");
        return TRUE;
    }
    GCharPtr text(jsc_value_to_string(value));
    const std::string_view message(text.get());
    const auto cut = message.find('\n');
    const std::string_view name = message.substr(0, cut);
    // The bridge's own messages for long answers and calls: tokens known only
    // to the isolated world that holds the channel.
    if (cut != std::string_view::npos && name == kReplyNext) {
        deliver_next_part(parts, message.substr(cut + 1), reply, js);
        return TRUE;
    }
    if (cut != std::string_view::npos && name == kCallPart) {
        receive_call_part(parts, message.substr(cut + 1), reply, js);
        return TRUE;
    }
    handle_call(parts, message, make_responder(&parts, reply, js));
    return TRUE;
}

void set_window_icon(GtkWindow* window, const AppContext& context) {
    const EmbeddedFile* icon = nullptr;
    for (std::size_t i = 0; i < context.file_count; ++i)
        if (context.files[i].path == "/favicon.png") icon = &context.files[i];
    if (!icon) return;
    std::optional<std::string> png = decompress(*icon);
    if (!png) return;
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    gdk_pixbuf_loader_set_size(loader.get(), 32, 32);
    const bool written = gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(png->data()),
                                                 png->size(), nullptr);
    if (gdk_pixbuf_loader_close(loader.get(), nullptr) && written)
        if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get())) gtk_window_set_icon(window, pixbuf);
}

GObjectPtr<WebKitWebContext> make_web_context(const AppContext& context, bool ephemeral) {
    if (ephemeral) return GObjectPtr<WebKitWebContext>(webkit_web_context_new_ephemeral());
    // Local storage holds the page's mirror of the data (personnel records):
    // keep it in the application's own folders, private to the user.
    const PrivateFolders folders = prepare_private_folders(context.identifier);
    GObjectPtr<WebKitWebsiteDataManager> manager(webkit_website_data_manager_new(
        "base-data-directory", folders.data.c_str(), "base-cache-directory", folders.cache.c_str(), nullptr));
    return GObjectPtr<WebKitWebContext>(webkit_web_context_new_with_website_data_manager(manager.get()));
}

void add_bridge_scripts(WebKitUserContentManager* content, const AppContext& context) {
    const std::string pattern = context.origin + "/*";
    const gchar* allow[] = {pattern.c_str(), nullptr};
    const std::string world(kBridgeWorld);
    WebKitUserScript* relay =
        webkit_user_script_new(page_relay_script().data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, allow, nullptr);
    WebKitUserScript* channel = webkit_user_script_new_for_world(
        isolated_channel_script().data(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, world.c_str(), allow, nullptr);
    webkit_user_content_manager_add_script(content, relay);
    webkit_user_content_manager_add_script(content, channel);
    webkit_user_script_unref(relay);
    webkit_user_script_unref(channel);
}

}  // namespace

std::unique_ptr<MainWindow> MainWindow::open(const AppContext& context, const ManagedState& state,
                                             TaskRuntime& tasks, CommandHandler handler, WindowOptions options) {
    auto parts = std::make_unique<Parts>();
    parts->context = &context;
    parts->state = &state;
    parts->tasks = &tasks;
    parts->handler = std::move(handler);
    parts->options = options;
    parts->web = make_web_context(context, options.ephemeral);
    register_app_scheme(parts->web.get(), context);
    g_signal_connect(parts->web.get(), "download-started", G_CALLBACK(on_download_started), nullptr);

    parts->content.reset(webkit_user_content_manager_new());
    const std::string handler_name(kBridgeHandler);
    const std::string world(kBridgeWorld);
    webkit_user_content_manager_register_script_message_handler_with_reply(parts->content.get(),
                                                                           handler_name.c_str(), world.c_str());
    const std::string signal = "script-message-with-reply-received::" + handler_name;
    g_signal_connect(parts->content.get(), signal.c_str(), G_CALLBACK(on_script_message), parts.get());
    add_bridge_scripts(parts->content.get(), context);

    parts->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", parts->web.get(),
                                               "user-content-manager", parts->content.get(), nullptr));
    if (options.keep_on_origin)
        g_signal_connect(parts->view, "decide-policy", G_CALLBACK(on_decide_policy), parts.get());
    g_signal_connect(parts->view, "button-press-event", G_CALLBACK(on_button_press), parts.get());
    g_signal_connect(parts->view, "button-release-event", G_CALLBACK(on_button_release), parts.get());
    g_signal_connect(parts->view, "grab-broken-event", G_CALLBACK(on_grab_broken), parts.get());
    g_signal_connect(parts->view, "load-changed", G_CALLBACK(on_load_changed), parts.get());

    const WindowConfig& config = context.window;
    parts->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(parts->window);
    g_signal_connect(parts->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* p = static_cast<Parts*>(data);
                         p->window = nullptr;
                         p->view = nullptr;
                     }),
                     parts.get());
    gtk_window_set_title(window, config.title.c_str());
    gtk_window_set_default_size(window, config.width, config.height);
    GdkGeometry geometry{};
    geometry.min_width = config.min_width;
    geometry.min_height = config.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &geometry, GDK_HINT_MIN_SIZE);
    gtk_window_set_decorated(window, config.decorations);
    gtk_window_set_resizable(window, config.resizable);
    gtk_window_set_deletable(window, config.closable);
    gtk_window_set_skip_taskbar_hint(window, config.skip_taskbar);
    gtk_window_set_keep_above(window, config.always_on_top);
    gtk_window_set_accept_focus(window, config.focus);
    set_window_icon(window, context);
    if (config.maximized) gtk_window_maximize(window);
    if (config.fullscreen) gtk_window_fullscreen(window);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(parts->view));

    if (options.load_page) {
        const std::string uri = context.origin + "/" + config.page;
        webkit_web_view_load_uri(parts->view, uri.c_str());
    }
    if (config.visible) {
        gtk_widget_show_all(parts->window);
        if (config.focus) gtk_window_present(window);
    }
    return std::unique_ptr<MainWindow>(new MainWindow(std::move(parts)));
}

MainWindow::MainWindow(std::unique_ptr<Parts> parts) : parts_(std::move(parts)) {}

MainWindow::~MainWindow() {
    *parts_->alive = false;
    g_signal_handlers_disconnect_by_data(parts_->content.get(), parts_.get());
    if (parts_->window) gtk_widget_destroy(parts_->window);
}

GtkWindow* MainWindow::window() const { return parts_->window ? GTK_WINDOW(parts_->window) : nullptr; }
WebKitWebView* MainWindow::view() const { return parts_->view; }

void MainWindow::emit(std::string_view event, std::string_view payload_json) {
    if (!parts_->view) return;
    const char* page = webkit_web_view_get_uri(parts_->view);
    if (origin_of(page ? page : "") != parts_->context->origin) return;
    const std::string detail =
        "{\"event\":" + json_string(event) + ",\"payload\":" + std::string(payload_json) + "}";
    GVariantBuilder builder;
    g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
    g_variant_builder_add(&builder, "{sv}", "detail", g_variant_new_string(detail.c_str()));
    const std::string world(kBridgeWorld);
    webkit_web_view_call_async_javascript_function(
        parts_->view, "document.dispatchEvent(new CustomEvent('__tarvo_ipc_event', { detail }));", -1,
        g_variant_builder_end(&builder), world.c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace tarvo
