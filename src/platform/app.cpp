#include "platform/app.h"

#include <fcntl.h>
#include <gtk/gtk.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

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
    GApplication* instance_ = nullptr;  // lives with the process
};

namespace {

// One program per user: two windows would run two web views on the one
// storage that holds the changes not yet on the server. On the session bus
// the first start owns the application's name and a later one asks it to
// present its window; the lock in the data folder also covers a session
// without a bus (or another session of the same user). True when this
// process is the one that runs.
bool claim_single_instance(App& app) {
    const std::string& identifier = app.context_.identifier;
    if (g_application_id_is_valid(identifier.c_str())) {
        app.instance_ = g_application_new(identifier.c_str(), G_APPLICATION_DEFAULT_FLAGS);
        GError* error = nullptr;
        // Without a session bus the registration succeeds as the only instance.
        if (g_application_register(app.instance_, nullptr, &error) && g_application_get_is_remote(app.instance_)) {
            g_application_activate(app.instance_);  // the running one presents its window
            g_dbus_connection_flush_sync(g_application_get_dbus_connection(app.instance_), nullptr, nullptr);
            return false;
        }
        if (error) g_error_free(error);
        g_signal_connect(app.instance_, "activate", G_CALLBACK(+[](GApplication*, gpointer data) {
                             auto* self = static_cast<App*>(data);
                             if (!self->window_ || !self->window_->window()) return;
                             gtk_window_deiconify(self->window_->window());
                             gtk_window_present(self->window_->window());
                         }),
                         &app);
    }
    const std::filesystem::path folder = std::filesystem::path(g_get_user_data_dir()) / identifier;
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    // Held open, unlocked only by the end of the process.
    const int fd = ::open((folder / "instance.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    return fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

}  // namespace

ManagedState& app_state(App& app) { return app.state_; }

Result<std::shared_ptr<App>> build_app(AppBuilder builder, AppContext context) {
    if (!gtk_init_check(nullptr, nullptr))
        return Result<std::shared_ptr<App>>::failure("não foi possível abrir a interface gráfica");
    if (context.file_count == 0)
        return Result<std::shared_ptr<App>>::failure("o contexto não contém arquivos da aplicação");
    return Result<std::shared_ptr<App>>::success(std::make_shared<App>(std::move(builder), std::move(context)));
}

void run_app(std::shared_ptr<App> app) {
    if (!claim_single_instance(*app)) {
        std::fprintf(stderr, "Tarvo já está aberto.\n");
        std::fflush(nullptr);
        _exit(0);
    }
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
