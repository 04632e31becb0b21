#include "platform/main_window.h"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <array>
#include <string>
#include <vector>

#include "host/api_response.h"
#include "platform/app_scheme.h"
#include "host/bridge_protocol.h"
#include "host/bridge_scripts.h"
#include "platform/data_folders.h"
#include "host/embedded_site.h"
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
    // Long answers and calls crossing in parts (main thread only).
    LongReplies long_replies;
    LongCalls long_calls;
    // Byte arrays posted ahead of their calls (main thread only; the
    // scheme handler shares them).
    std::shared_ptr<ByteUploads> uploads = std::make_shared<ByteUploads>();
};

namespace {

// Long answers and calls cross in parts of kMessagePart, one per turn of the
// main loop: turning a text into a script value, or back, costs the main
// thread time in proportion to its length.

// Answers {part, next}: one part of a long answer and the token for the rest.
void return_reply_part(WebKitScriptMessageReply* reply, JSCContext* js, const ReplyPart& reply_part) {
    GObjectPtr<JSCValue> object(jsc_value_new_object(js, nullptr, nullptr));
    GObjectPtr<JSCValue> part_value(jsc_value_new_string(js, reply_part.part.c_str()));
    GObjectPtr<JSCValue> next_value(jsc_value_new_string(js, reply_part.next.c_str()));
    jsc_value_object_set_property(object.get(), "part", part_value.get());
    jsc_value_object_set_property(object.get(), "next", next_value.get());
    webkit_script_message_reply_return_value(reply, object.get());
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
        return_reply_part(reply, js, parts->long_replies.start(std::move(answer.payload)));
    }
}

// The isolated world asks for the next part of a long answer.
void deliver_next_part(MainWindow::Parts& parts, std::string_view token, WebKitScriptMessageReply* reply,
                       JSCContext* js) {
    const std::optional<ReplyPart> part = parts.long_replies.next(token);
    if (!part) {
        webkit_script_message_reply_return_error_message(reply, std::string(kDroppedAnswer).c_str());
        return;
    }
    return_reply_part(reply, js, *part);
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

// The page's alert, confirm and prompt boxes speak for the program: the
// window's own title and Portuguese buttons, not WebKit's "JavaScript -
// <address>". The page waits until the box is answered or goes with the window.
struct ScriptBox {
    WebKitScriptDialog* dialog;  // one reference, given back when the box goes
    GtkWidget* entry = nullptr;  // the prompt's text
};

void on_script_box_response(GtkDialog* box, gint response, gpointer data) {
    auto* script = static_cast<ScriptBox*>(data);
    const bool accepted = response == GTK_RESPONSE_OK;
    switch (webkit_script_dialog_get_dialog_type(script->dialog)) {
        case WEBKIT_SCRIPT_DIALOG_CONFIRM:
        case WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM:
            webkit_script_dialog_confirm_set_confirmed(script->dialog, accepted);
            break;
        case WEBKIT_SCRIPT_DIALOG_PROMPT:
            if (accepted) webkit_script_dialog_prompt_set_text(script->dialog, gtk_entry_get_text(GTK_ENTRY(script->entry)));
            break;
        default:
            break;
    }
    gtk_widget_destroy(GTK_WIDGET(box));
}

void on_script_box_destroy(GtkWidget*, gpointer data) {
    std::unique_ptr<ScriptBox> script(static_cast<ScriptBox*>(data));
    webkit_script_dialog_close(script->dialog);
    webkit_script_dialog_unref(script->dialog);
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
    auto* parts = static_cast<MainWindow::Parts*>(data);
    if (!parts->window) return FALSE;
    const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
    GtkWidget* box = gtk_message_dialog_new(GTK_WINDOW(parts->window),
                                            static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            type == WEBKIT_SCRIPT_DIALOG_ALERT ? GTK_MESSAGE_INFO : GTK_MESSAGE_QUESTION,
                                            GTK_BUTTONS_NONE, "%s", webkit_script_dialog_get_message(dialog));
    gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(GTK_WINDOW(parts->window)));
    auto* script = new ScriptBox{webkit_script_dialog_ref(dialog)};
    if (type == WEBKIT_SCRIPT_DIALOG_BEFORE_UNLOAD_CONFIRM) {
        gtk_dialog_add_buttons(GTK_DIALOG(box), "Ficar na página", GTK_RESPONSE_CANCEL, "Sair", GTK_RESPONSE_OK,
                               nullptr);
    } else if (type != WEBKIT_SCRIPT_DIALOG_ALERT) {
        gtk_dialog_add_buttons(GTK_DIALOG(box), "Cancelar", GTK_RESPONSE_CANCEL, "OK", GTK_RESPONSE_OK, nullptr);
    } else {
        gtk_dialog_add_button(GTK_DIALOG(box), "OK", GTK_RESPONSE_OK);
    }
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
    if (type == WEBKIT_SCRIPT_DIALOG_PROMPT) {
        script->entry = gtk_entry_new();
        gtk_entry_set_text(GTK_ENTRY(script->entry), webkit_script_dialog_prompt_get_default_text(dialog));
        gtk_entry_set_activates_default(GTK_ENTRY(script->entry), TRUE);
        gtk_container_add(GTK_CONTAINER(gtk_message_dialog_get_message_area(GTK_MESSAGE_DIALOG(box))), script->entry);
    }
    g_signal_connect(box, "response", G_CALLBACK(on_script_box_response), script);
    g_signal_connect(box, "destroy", G_CALLBACK(on_script_box_destroy), script);
    gtk_widget_show_all(box);
    return TRUE;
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
    parts->uploads->clear();
}

// Window operations and the version: host operations the page reaches
// through the same channel, named "area|operation". The capability grants
// them by these names (see the context generator's host permission sets).
using HostOperation = void (*)(MainWindow::Parts&, Responder&);

void answer_version(MainWindow::Parts& parts, Responder& responder) {
    responder.resolve(json_string(parts.context->version));
}

// Events reach every page of the origin: listening needs no host state.
void answer_listen(MainWindow::Parts&, Responder& responder) { responder.resolve("null"); }

void minimize(MainWindow::Parts& parts, Responder& responder) {
    gtk_window_iconify(GTK_WINDOW(parts.window));
    responder.resolve("null");
}

void toggle_maximize(MainWindow::Parts& parts, Responder& responder) {
    GtkWindow* window = GTK_WINDOW(parts.window);
    if (gtk_window_is_maximized(window)) gtk_window_unmaximize(window);
    else gtk_window_maximize(window);
    responder.resolve("null");
}

void close_window(MainWindow::Parts& parts, Responder& responder) {
    responder.resolve("null");
    gtk_window_close(GTK_WINDOW(parts.window));
}

void start_dragging(MainWindow::Parts& parts, Responder& responder) {
    if (!parts.press.valid) return responder.reject("Não há clique para arrastar a janela.");
    gtk_window_begin_move_drag(GTK_WINDOW(parts.window), parts.press.button, parts.press.x_root,
                               parts.press.y_root, parts.press.time);
    parts.press.valid = false;  // one drag per press
    responder.resolve("null");
}

struct NamedOperation {
    std::string_view name;
    HostOperation run;
};

constexpr std::array kHostOperations = {
    NamedOperation{"app|version", &answer_version},
    NamedOperation{"event|listen", &answer_listen},
    NamedOperation{"event|unlisten", &answer_listen},
    NamedOperation{"window|minimize", &minimize},
    NamedOperation{"window|toggle_maximize", &toggle_maximize},
    NamedOperation{"window|close", &close_window},
    NamedOperation{"window|start_dragging", &start_dragging},
};

void run_host_operation(MainWindow::Parts& parts, std::string_view name, Responder& responder) {
    for (const NamedOperation& operation : kHostOperations)
        if (operation.name == name) return operation.run(parts, responder);
    responder.reject("Comando \"" + std::string(name) + "\" não encontrado.");
}

}  // namespace

std::vector<std::string_view> host_operation_names() {
    std::vector<std::string_view> names;
    for (const NamedOperation& operation : kHostOperations) names.push_back(operation.name);
    return names;
}

namespace {

// One whole call "name\nargs" from the page, with the byte arrays that came
// beside it as binary.
void handle_call(MainWindow::Parts& parts, std::string_view message, Responder responder,
                 BinaryArguments binary = {}) {
    const auto cut = message.find('\n');
    if (cut == std::string_view::npos) return responder.reject("Chamada de comando inválida.");
    const std::string_view name = message.substr(0, cut);
    const char* page = webkit_web_view_get_uri(parts.view);
    if (auto refusal = refuse_call(*parts.context, name, parts.context->window.label, page ? page : ""))
        return responder.reject(*refusal);
    if (name.find('|') != std::string_view::npos) return run_host_operation(parts, name, responder);
    CommandCall call{std::string(name), std::string(message.substr(cut + 1)), parts.context->window.label,
                     std::move(responder), parts.state, parts.tasks, std::move(binary)};
    if (!parts.handler || !parts.handler(call))
        call.responder.reject("Comando \"" + call.name + "\" não encontrado.");
}

// One part "token\nlast\ntext" of a long call; the last part completes it.
void receive_call_part(MainWindow::Parts& parts, std::string_view part, WebKitScriptMessageReply* reply,
                       JSCContext* js) {
    CallPart received = parts.long_calls.receive(part);
    switch (received.kind) {
        case CallPart::Kind::Invalid:
            make_responder(&parts, reply, js).reject("Chamada de comando inválida.");
            return;
        case CallPart::Kind::TooLarge:
            make_responder(&parts, reply, js).reject("Chamada de comando grande demais.");
            return;
        case CallPart::Kind::Pending: {
            GObjectPtr<JSCValue> ok(jsc_value_new_null(js));
            webkit_script_message_reply_return_value(reply, ok.get());
            return;
        }
        case CallPart::Kind::Complete:
            break;
    }
    handle_call(parts, received.whole, make_responder(&parts, reply, js));
}

// A call "<tokens>\n<keys>\n<name>\n<args>" whose byte arrays were posted
// ahead to the scheme, one token per array: they join it as they came, binary.
void receive_bytes_call(MainWindow::Parts& parts, std::string_view message, Responder responder) {
    const auto tokens_end = message.find('\n');
    const auto keys_end = tokens_end == std::string_view::npos ? tokens_end : message.find('\n', tokens_end + 1);
    if (keys_end == std::string_view::npos) return responder.reject("Chamada de comando inválida.");
    BinaryArguments binary;
    binary.keys = std::string(message.substr(tokens_end + 1, keys_end - tokens_end - 1));
    // Every named upload is taken, also when one is missing: none stays behind.
    bool missing = false;
    std::string_view tokens = message.substr(0, tokens_end);
    while (!tokens.empty()) {
        const auto comma = tokens.find(',');
        std::optional<std::vector<std::uint8_t>> bytes = parts.uploads->take(tokens.substr(0, comma));
        if (bytes) binary.values.push_back(std::move(*bytes));
        else missing = true;
        tokens = comma == std::string_view::npos ? std::string_view() : tokens.substr(comma + 1);
    }
    if (missing) return responder.reject("Chamada de comando inválida.");
    handle_call(parts, message.substr(keys_end + 1), std::move(responder), std::move(binary));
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
    if (cut != std::string_view::npos && name == kCallBytes) {
        receive_bytes_call(parts, message.substr(cut + 1), make_responder(&parts, reply, js));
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

// F5 and Ctrl+R reload the page, Ctrl+F5 without the cache: the keys the
// messages about reloading name.
gboolean on_key_press(GtkWidget*, GdkEventKey* event, gpointer data) {
    auto* parts = static_cast<MainWindow::Parts*>(data);
    if (!parts->view) return FALSE;
    const GdkModifierType modifiers =
        static_cast<GdkModifierType>(event->state & gtk_accelerator_get_default_mod_mask());
    const bool control = modifiers == GDK_CONTROL_MASK;
    if (event->keyval == GDK_KEY_F5 && control) {
        webkit_web_view_reload_bypass_cache(parts->view);
        return TRUE;
    }
    if ((event->keyval == GDK_KEY_F5 && modifiers == 0) ||
        (control && (event->keyval == GDK_KEY_r || event->keyval == GDK_KEY_R))) {
        webkit_web_view_reload(parts->view);
        return TRUE;
    }
    return FALSE;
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
    register_app_scheme(parts->web.get(), context, parts->uploads);
    // The page's dates, numbers and date fields are Brazilian whatever the
    // system's locale is.
    const gchar* languages[] = {"pt-BR", nullptr};
    webkit_web_context_set_preferred_languages(parts->web.get(), languages);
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
    g_signal_connect(parts->view, "script-dialog", G_CALLBACK(on_script_dialog), parts.get());

    // The load starts the web process, the longest part of the start: asked
    // for now, it comes up while the window is set up. No handler runs
    // before this function returns to the main loop, so each finds the
    // window in place.
    const WindowConfig& config = context.window;
    if (options.load_page) {
        const std::string uri = context.origin + "/" + config.page;
        webkit_web_view_load_uri(parts->view, uri.c_str());
    }
    parts->window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWindow* window = GTK_WINDOW(parts->window);
    g_signal_connect(parts->window, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer data) {
                         auto* p = static_cast<Parts*>(data);
                         p->window = nullptr;
                         p->view = nullptr;
                     }),
                     parts.get());
    g_signal_connect(parts->window, "key-press-event", G_CALLBACK(on_key_press), parts.get());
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
