#include "platform/main_thread.h"

#include <glib.h>

namespace tarvo {

void run_on_main_thread(std::function<void()> work) {
    GMainContext* main = g_main_context_default();
    if (g_main_context_is_owner(main)) {
        work();
        return;
    }
    // g_main_context_invoke would run the work on this worker whenever it can
    // acquire an idle main context; a source always runs on the loop.
    auto* owned = new std::function<void()>(std::move(work));
    GSource* source = g_idle_source_new();
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_set_callback(
        source,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        owned, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
    g_source_attach(source, main);
    g_source_unref(source);
}

}  // namespace tarvo
