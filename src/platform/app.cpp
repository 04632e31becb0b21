#include "platform/app.h"

#include <gtk/gtk.h>
#include <unistd.h>

#include <cstdio>

#include "host/event_sink.h"
#include "platform/main_thread.h"
#include "platform/main_window.h"
#include "host/task_runtime.h"

namespace tarvo {

class App {
public:
    App(AppBuilder builder, AppContext context)
        : context_(std::move(context)), state_(std::move(builder.state)), handler_(std::move(builder.handler)),
          setup_(std::move(builder.setup)) {}

    AppContext context_;
    ManagedState state_;
    CommandHandler handler_;
    std::function<std::optional<std::string>(App&)> setup_;
    TaskRuntime tasks_;
    std::unique_ptr<MainWindow> window_;
};

ManagedState& app_state(App& app) { return app.state_; }

Result<std::shared_ptr<App>> build_app(AppBuilder builder, AppContext context) {
    if (!gtk_init_check(nullptr, nullptr))
        return Result<std::shared_ptr<App>>::failure("não foi possível abrir a interface gráfica");
    if (context.file_count == 0)
        return Result<std::shared_ptr<App>>::failure("o contexto não contém arquivos da aplicação");
    return Result<std::shared_ptr<App>>::success(std::make_shared<App>(std::move(builder), std::move(context)));
}

void run_app(std::shared_ptr<App> app) {
    app->window_ = MainWindow::open(app->context_, app->state_, app->tasks_, app->handler_, WindowOptions{});
    g_signal_connect(app->window_->window(), "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    if (auto events = app->state_.get<EventSink>()) {
        // Events leave from workers; the window is touched on the main loop
        // only. The window lives until the process ends.
        MainWindow* window = app->window_.get();
        events->bind([window](const std::string& event, const std::string& payload) {
            run_on_main_thread([window, event, payload] { window->emit(event, payload); });
            return true;
        });
    }
    if (app->setup_) {
        if (auto error = app->setup_(*app)) {
            std::fprintf(stderr, "%s\n", error->c_str());
            std::fflush(stderr);
            _exit(101);
        }
    }
    gtk_main();
    // Requests still in flight on the workers end with the process; nothing
    // of this run is kept.
    std::fflush(nullptr);
    _exit(0);
}

}  // namespace tarvo
