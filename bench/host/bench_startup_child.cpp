// Child of bench_startup: either the host's own start-up path (origin check,
// HTTPS client, state, context on its 8 MiB thread, window with the embedded
// page; "blank": the same with the bare window's one-line page) or a bare
// WebKitGTK window of the same size and language with a one-line page
// ("bare") or with the same web build ("page <folder>"), its files read
// from the folder as they are. Prints "LOADED <ui-kib> <web-kib>
// <network-kib>" at the page's load event.
#include <dirent.h>
#include <gtk/gtk.h>
#include <pthread.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "bench_util.h"
#include "build_settings.h"
#include "host/api_client.h"
#include "main/dispatch.h"
#include "updates/update_state.h"
#include "platform/main_window.h"
#include "host/managed_state.h"
#include "host/task_runtime.h"

namespace {

// Resident memory of the web and network processes started by this one.
void child_rss(long& web, long& network) {
    web = network = 0;
    DIR* proc = opendir("/proc");
    if (!proc) return;
    const int self = getpid();
    while (dirent* entry = readdir(proc)) {
        const int pid = std::atoi(entry->d_name);
        if (pid <= 0) continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        int ppid = 0;
        char state = 0;
        std::sscanf(line.c_str() + close + 2, "%c %d", &state, &ppid);
        if (ppid != self) continue;
        std::ifstream comm("/proc/" + std::to_string(pid) + "/comm");
        std::string name;
        std::getline(comm, name);
        // comm holds at most 15 characters: "WebKitWebProces", "WebKitNetworkPr".
        if (name.rfind("WebKitWeb", 0) == 0) web += tarvo::bench::rss_kib(pid);
        else if (name.rfind("WebKitNetwork", 0) == 0) network += tarvo::bench::rss_kib(pid);
    }
    closedir(proc);
}

void on_loaded(WebKitWebView*, WebKitLoadEvent event, gpointer) {
    if (event != WEBKIT_LOAD_FINISHED) return;
    long web = 0, network = 0;
    child_rss(web, network);
    std::printf("LOADED %ld %ld %ld\n", tarvo::bench::rss_kib(getpid()), web, network);
    std::fflush(stdout);
    _exit(0);
}

// The bare window's files: the request's path in the folder, the page for
// "/", nothing else (no policy, no bridge).
void serve_from_folder(WebKitURISchemeRequest* request, gpointer data) {
    const std::string folder = static_cast<const char*>(data);
    std::string path = webkit_uri_scheme_request_get_path(request);
    if (path.empty() || path == "/") path = "/index.html";
    GFile* file = g_file_new_for_path((folder + path).c_str());
    GError* error = nullptr;
    GFileInputStream* stream = g_file_read(file, nullptr, &error);
    g_object_unref(file);
    if (!stream) {
        webkit_uri_scheme_request_finish_error(request, error);
        g_error_free(error);
        return;
    }
    const bool page = path.size() > 5 && path.compare(path.size() - 5, 5, ".html") == 0;
    const bool script = path.size() > 3 && path.compare(path.size() - 3, 3, ".js") == 0;
    const bool style = path.size() > 4 && path.compare(path.size() - 4, 4, ".css") == 0;
    const char* type = page ? "text/html" : script ? "text/javascript" : style ? "text/css" : nullptr;
    webkit_uri_scheme_request_finish(request, G_INPUT_STREAM(stream), -1, type);
    g_object_unref(stream);
}

// What the product sets too: the window's size and the page's language.
GtkWidget* bare_window(WebKitWebContext* web) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(window), 1440, 900);
    const gchar* languages[] = {"pt-BR", nullptr};
    webkit_web_context_set_preferred_languages(web, languages);
    return window;
}

struct Job {
    std::optional<tarvo::AppContext> context;
};

}  // namespace

int main(int argc, char** argv) {
    const bool bare = argc > 1 && std::strcmp(argv[1], "bare") == 0;
    const bool page = argc > 2 && std::strcmp(argv[1], "page") == 0;
    if (page) {
        gtk_init(&argc, &argv);
        WebKitWebContext* web = webkit_web_context_new_ephemeral();
        GtkWidget* window = bare_window(web);
        webkit_web_context_register_uri_scheme(web, "bare", &serve_from_folder, argv[2], nullptr);
        WebKitSecurityManager* security = webkit_web_context_get_security_manager(web);
        webkit_security_manager_register_uri_scheme_as_secure(security, "bare");
        webkit_security_manager_register_uri_scheme_as_cors_enabled(security, "bare");
        GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, nullptr));
        g_signal_connect(view, "load-changed", G_CALLBACK(on_loaded), nullptr);
        gtk_container_add(GTK_CONTAINER(window), view);
        // Not a local host name: the page opens on the sign-in screen, as in
        // the host's window, not on the local mode's module picker.
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), "bare://bench.test/index.html");
        gtk_widget_show_all(window);
        gtk_main();
        return 1;
    }
    if (bare) {
        gtk_init(&argc, &argv);
        WebKitWebContext* web = webkit_web_context_new_ephemeral();
        GtkWidget* window = bare_window(web);
        GtkWidget* view = GTK_WIDGET(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", web, nullptr));
        g_signal_connect(view, "load-changed", G_CALLBACK(on_loaded), nullptr);
        gtk_container_add(GTK_CONTAINER(window), view);
        webkit_web_view_load_html(WEBKIT_WEB_VIEW(view), "<p>ok</p>", "about:blank");
        gtk_widget_show_all(window);
        gtk_main();
        return 1;
    }
    using namespace tarvo;
    auto origin = check_api_origin(settings::kApiBaseUrl);
    HttpClientSettings http;
    http.origin_header = std::string(settings::kAppHttpsOrigin);
    auto client = build_http_client(http);
    if (!origin.ok() || !client.ok()) return 1;
    ManagedState state;
    state.manage(std::make_shared<UpdateState>());
    state.manage(std::make_shared<ApiClient>(ApiClient{*origin.value, *client.value}));
    Job job;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 8 * 1024 * 1024);
    pthread_t thread;
    pthread_create(&thread, &attributes, [](void* data) -> void* {
        static_cast<Job*>(data)->context = build_context();
        return nullptr;
    }, &job);
    pthread_join(thread, nullptr);
    gtk_init(&argc, &argv);
    TaskRuntime tasks;
    WindowOptions options;
    options.ephemeral = true;  // every run starts from the same empty storage
    const bool blank = argc > 1 && std::strcmp(argv[1], "blank") == 0;
    options.load_page = !blank;
    auto window = MainWindow::open(*job.context, state, tasks, &dispatch_command, options);
    g_signal_connect(window->view(), "load-changed", G_CALLBACK(on_loaded), nullptr);
    if (blank) webkit_web_view_load_html(window->view(), "<p>ok</p>", (job.context->origin + "/").c_str());
    gtk_main();
    return 1;
}
