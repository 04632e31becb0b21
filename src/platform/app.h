#pragma once
// Assembling and running the application: managed state, the set-up hook,
// the command handler, the context, the window and the event loop.
#include <functional>
#include <memory>
#include <string>

#include "common/result.h"
#include "host/command_call.h"
#include "host/context.h"
#include "host/managed_state.h"

namespace tarvo {

class App;

struct AppBuilder {
    ManagedState state;
    CommandHandler handler;
    // Runs once on the main thread right after the window exists; an error
    // text ends the program.
    std::function<std::optional<std::string>(App&)> setup;
};

// Needs a display; the reason when the application cannot be built.
Result<std::shared_ptr<App>> build_app(AppBuilder builder, AppContext context);

// Opens the window, runs the set-up hook and the event loop; ends the
// process when the window closes.
[[noreturn]] void run_app(std::shared_ptr<App> app);

// Managed state of a running application.
ManagedState& app_state(App& app);

}  // namespace tarvo
