#include "page_driver.h"

#include <glib.h>

#include <memory>

namespace tarvo::testing {

using json = nlohmann::json;

bool spin_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
        if (!g_main_context_pending(nullptr)) g_usleep(500);
    }
    return true;
}

void spin_for(std::chrono::milliseconds span) {
    const auto end = std::chrono::steady_clock::now() + span;
    spin_until([&] { return std::chrono::steady_clock::now() > end; }, span + std::chrono::seconds(1));
}

json run_js(WebKitWebView* view, const std::string& body) {
    const std::string wrapped =
        "try { const value = await (async () => { " + body +
        " })(); return JSON.stringify({ value: value === undefined ? null : value }); }"
        " catch (e) { return JSON.stringify({ error: typeof e === 'string' ? e : 'object:' + String(e && e.message) }); }";
    // On the heap and shared with the callback: after a timeout the answer
    // may still come, and must not land in this returned frame.
    struct Out {
        bool done = false;
        std::string text;
    };
    auto out = std::make_shared<Out>();
    webkit_web_view_call_async_javascript_function(
        view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* result, gpointer data) {
            std::unique_ptr<std::shared_ptr<Out>> owned(static_cast<std::shared_ptr<Out>*>(data));
            Out& o = **owned;
            GError* error = nullptr;
            JSCValue* value =
                webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
            if (value) {
                gchar* text = jsc_value_to_string(value);
                o.text = text;
                g_free(text);
                g_object_unref(value);
            } else {
                o.text = json{{"script_failure", error ? error->message : "?"}}.dump();
                if (error) g_error_free(error);
            }
            o.done = true;
        },
        new std::shared_ptr<Out>(out));
    if (!spin_until([&] { return out->done; })) return json{{"script_failure", "timeout"}};
    return json::parse(out->text);
}

bool wait_loaded(WebKitWebView* view) {
    bool loaded = false;
    const gulong id = g_signal_connect(view, "load-changed", G_CALLBACK(+[](WebKitWebView*, WebKitLoadEvent e, gpointer d) {
                                           if (e == WEBKIT_LOAD_FINISHED) *static_cast<bool*>(d) = true;
                                       }),
                                       &loaded);
    const bool ok = spin_until([&] { return loaded || !webkit_web_view_is_loading(view); });
    g_signal_handler_disconnect(view, id);
    spin_for(std::chrono::milliseconds(50));
    return ok;
}

}  // namespace tarvo::testing
