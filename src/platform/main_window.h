#pragma once
// The one window: a GTK window holding a web view that serves the embedded
// files under the application's own origin and carries the command channel.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <string_view>
#include <vector>

#include "host/command_call.h"
#include "host/context.h"

namespace tarvo {

class ManagedState;
class TaskRuntime;

struct WindowOptions {
    bool ephemeral = false;       // tests: no website data on disk
    bool keep_on_origin = true;   // refuse navigation away from the application
    bool load_page = true;        // load the configured page at once
};

// The "area|operation" names the window answers itself (version, events,
// window controls); the capability grants them by these names.
std::vector<std::string_view> host_operation_names();

class MainWindow {
public:
    struct Parts;

    // Needs gtk_init() first. The window is shown unless the configuration
    // says otherwise.
    static std::unique_ptr<MainWindow> open(const AppContext& context, const ManagedState& state,
                                            TaskRuntime& tasks, CommandHandler handler, WindowOptions options);
    ~MainWindow();
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    GtkWindow* window() const;
    WebKitWebView* view() const;

    // Sends an event to the page (payload is JSON text); only pages of the
    // application's own origin receive it. Main thread only: workers hand
    // their events over with run_on_main_thread.
    void emit(std::string_view event, std::string_view payload_json);

private:
    explicit MainWindow(std::unique_ptr<Parts> parts);
    std::unique_ptr<Parts> parts_;
};

}  // namespace tarvo
