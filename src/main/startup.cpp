// Start-up of the host: check the compiled-in API origin, build the API's
// HTTPS client, register the managed state and the command handler, create
// the application context on its own thread and run the window's event loop.
#include <pthread.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>

#include "main/startup.h"
#include "build_settings.h"
#include "host/api_client.h"
#include "host/api_origin.h"
#include "main/dispatch.h"
#include "host/documents.h"
#include "host/preview_folder.h"
#include "updates/update_service.h"
#include "updates/update_state.h"
#include "platform/app.h"
#include "host/context.h"
#include "host/event_sink.h"
#include "host/open_with.h"
#include "host/save_dialog.h"
#include "host/vault.h"

namespace {

[[noreturn]] void stop(const std::string& message) {
    std::fprintf(stderr, "%s\n", message.c_str());
    std::exit(101);
}

struct ContextJob {
    std::optional<tarvo::AppContext> context;
};

void* create_context(void* data) {
    auto* job = static_cast<ContextJob*>(data);
    try {
        job->context = tarvo::build_context();
    } catch (...) {
        job->context.reset();
    }
    return nullptr;
}

// The generated context is large; it is built on a thread with an 8 MiB
// stack that lives only for that.
std::optional<tarvo::AppContext> build_context_on_thread() {
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    ContextJob job;
    pthread_t thread;
    const int started = pthread_create(&thread, &attributes, &create_context, &job);
    pthread_attr_destroy(&attributes);
    if (started != 0) stop("unable to create thread with 8MiB stack");
    pthread_setname_np(thread, "tarvo-context");
    pthread_join(thread, nullptr);
    return std::move(job.context);
}

}  // namespace

namespace tarvo {

std::optional<std::string> read_ca_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::string pem((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) return std::nullopt;
    if (pem.find("-----BEGIN CERTIFICATE-----") == std::string::npos) return std::nullopt;
    return pem;
}

UpdateService update_service_from(const AppContext& context, mode_t user_umask, std::string trusted_ca_pem) {
    UpdateService service;
    service.settings.extra_ca_pem = std::move(trusted_ca_pem);
    // The configuration holds exactly one feed address.
    if (!context.updates.endpoints.empty()) service.settings.endpoint = context.updates.endpoints.front();
    service.settings.pubkey = context.updates.pubkey;
    service.settings.install_mode = context.updates.install_mode;
    service.settings.current_version = context.version;
    service.launcher = system_installer_launcher(user_umask);
    return service;
}

void run_host(const StartupSettings& settings) {
    // From here on, what this process and its web processes keep is private;
    // what leaves the program for the user (saved documents, the PDF viewer,
    // the installer) gets the user's own umask back.
    const mode_t user_umask = ::umask(077);
    const Result<ApiOrigin> origin = check_api_origin(settings.api_base_url);
    if (!origin.ok()) stop("Configuração da API inválida: " + origin.error);

    HttpClientSettings http;
    http.deadline = settings.api_timeout;
    http.origin_header = settings.app_https_origin;
    if (!settings.api_ca_file.empty()) {
        // Read once at start: a server's own certificate is trusted without
        // touching the system's store, by the API client and the update client.
        std::optional<std::string> pem = read_ca_file(settings.api_ca_file);
        if (!pem) stop("Falha ao iniciar cliente HTTPS: não foi possível ler o certificado " + settings.api_ca_file);
        http.extra_ca_pem = std::move(*pem);
    }
    auto client = build_http_client(http);
    if (!client.ok()) stop("Falha ao iniciar cliente HTTPS: " + client.error);
    auto api = std::make_shared<ApiClient>(ApiClient{*origin.value, *client.value});

    AppBuilder builder;
    builder.state.manage(std::make_shared<UpdateState>());
    builder.state.manage(api);
    builder.state.manage(std::make_shared<EventSink>());
    // The vault is reached at each use, never at start: a Secret Service that
    // is not running blocks nothing here.
    builder.state.manage(make_secret_service_vault(std::string(settings::kIdentifier) + ".SavedLogin"));
    builder.state.manage(std::make_shared<DocumentServices>(
        DocumentServices{make_gtk_save_dialog(), make_gio_launcher(user_umask), user_file_writer(user_umask)}));
    builder.setup = [](App& app) { return prepare_preview_directory(app, settings::kIdentifier); };
    builder.handler = &dispatch_command;

    std::optional<AppContext> context = build_context_on_thread();
    if (!context) stop("o contexto gerado da aplicação falhou durante a criação");
    builder.state.manage(std::make_shared<UpdateService>(update_service_from(*context, user_umask, http.extra_ca_pem)));

    auto app = build_app(std::move(builder), std::move(*context));
    if (!app.ok()) stop("Erro ao executar Tarvo: " + app.error);
    run_app(std::move(*app.value));
}

}  // namespace tarvo
