// tarvo-server: the group's API server. Starts on first-run defaults (a data
// folder, loopback, a self-signed certificate) and prints its address.
#include <malloc.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/admin_setup.h"
#include "server/api.h"
#include "server/config.h"
#include "server/data_folder.h"
#include "server/http_server.h"
#include "server/migrations.h"
#include "server/secrets.h"
#include "server/static_site.h"
#include "server/tls_cert.h"

namespace tarvo::server {
namespace {

constexpr const char* kJson = "application/json; charset=utf-8";

int fail_start(const std::string& message) {
    std::fprintf(stderr, "tarvo-server: %s\n", message.c_str());
    return 1;
}

OutgoingReply outgoing(const HttpReply& reply, const HeaderList& policy) {
    OutgoingReply out;
    out.status = reply.status;
    out.headers = policy;
    out.headers.insert(out.headers.end(), reply.headers.begin(), reply.headers.end());
    out.headers.emplace_back("Content-Type", kJson);
    if (!reply.content_encoding.empty()) out.headers.emplace_back("Content-Encoding", reply.content_encoding);
    out.body = reply.body;
    out.shared_body = reply.shared_body;
    out.signed_in = reply.signed_in;
    return out;
}

std::string sentence_for(int status) {
    switch (status) {
        case 400: return "Solicitação inválida.";
        case 404: return "Endpoint não encontrado.";
        case 405: return "Método não permitido para este endpoint.";
        case 413: return "A solicitação é grande demais.";
        case 414: return "O endereço da solicitação é longo demais.";
        case 431: return "Os cabeçalhos da solicitação são grandes demais.";
        case 503: return "O servidor está ocupado com muitas entradas ao mesmo tempo. Tente novamente em instantes.";
        default: return "Não foi possível atender a solicitação.";
    }
}

OutgoingReply refusal(int status) {
    if (status == 500) return outgoing(error_reply(500, "O servidor encontrou um erro inesperado. Tente novamente."), {});
    return outgoing(error_reply(status, sentence_for(status)), {});
}

const HeaderList& api_headers(const StaticSite* site, const std::string& path, HeaderList& storage) {
    static const HeaderList kApiDefaults = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
    if (!site) return kApiDefaults;
    storage = site->headers_for_path(path);
    return storage;
}

HttpRequest api_request(const IncomingRequest& req) {
    return HttpRequest{req.method,      req.path,          req.body,           req.origin,       req.host,
                       req.cookie,      req.remote_addr,   req.accept_encoding, req.forwarded_for, &req.body};
}

// Decided from the head alone: the API's requests go to a worker with their
// route's body limit, a body is read only for a request its route may take
// (a signed-in route's after its session was found); the site's files are in
// memory and answered at once.
Admission admit(const Api& api, const StaticSite* site, const IncomingRequest& req) {
    Admission admission;
    HeaderList storage;
    if (is_api_path(req.path)) {
        // A form body is never read as parameters: the API takes JSON only.
        if (req.content_type.rfind("application/x-www-form-urlencoded", 0) == 0) {
            admission.answer = outgoing(
                error_reply(415, "Envie o corpo da solicitação como JSON (Content-Type: application/json)."), {});
            return admission;
        }
        if (auto refused = api.refuse_head(api_request(req))) {
            admission.answer = outgoing(*refused, api_headers(site, req.path, storage));
            return admission;
        }
        // Without a body only: an answer given here leaves a body unread.
        if (!req.content_length || *req.content_length == 0)
            if (auto now = api.answer_at_once(api_request(req))) {
                admission.answer = outgoing(*now, api_headers(site, req.path, storage));
                return admission;
            }
        const Endpoint* endpoint = find_endpoint(req.method, req.path);
        admission.body_limit = endpoint->body_limit;
        admission.check_head = endpoint->caller == Caller::SignedIn && req.method != "GET" && req.method != "HEAD";
        if (req.method == "PUT" && req.path == "/api/state") admission.check_start = 64;
        admission.sign_in = req.path == "/api/auth/login" || req.path == "/api/auth/setup";
        return admission;
    }
    admission.body_limit = kMaxSmallBody;
    if (req.content_length && *req.content_length > kMaxSmallBody) {
        admission.answer = refusal(413);
        return admission;
    }
    if (!site || (req.method != "GET" && req.method != "HEAD")) {
        admission.answer = outgoing(error_reply(site ? 405 : 404, site ? sentence_for(405) : sentence_for(404)),
                                    api_headers(site, req.path, storage));
        return admission;
    }
    StaticAnswer answer = site->answer(req.path);
    OutgoingReply out;
    out.status = answer.status;
    out.headers = std::move(answer.headers);
    if (answer.file) {
        out.headers.emplace_back("Content-Type", answer.file->content_type);
        out.shared_body = answer.file->bytes;
    } else if (answer.status >= 400) {
        out.headers.emplace_back("Content-Type", kJson);
        out.body = error_reply(answer.status, "Página não encontrada.").body;
    }
    admission.answer = std::move(out);
    return admission;
}

OutgoingReply handle(const Api& api, const StaticSite* site, const IncomingRequest& req) {
    HeaderList storage;
    return outgoing(api.handle(api_request(req)), api_headers(site, req.path, storage));
}

// Every connection and database file is a descriptor: the soft limit goes
// up to what the system allows.
std::size_t raise_descriptor_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) return 1024;
    if (limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        setrlimit(RLIMIT_NOFILE, &limit);
        getrlimit(RLIMIT_NOFILE, &limit);
    }
    return static_cast<std::size_t>(limit.rlim_cur);
}

int run(const ServerConfig& config) {
    namespace fs = std::filesystem;
    if (!init_secrets()) return fail_start("libsodium não pôde ser iniciada");
    if (const std::string why = prepare_data_folder(config.data_dir); !why.empty()) return fail_start(why);
    std::error_code ec;

    if (!fs::exists(config.tls_cert) && !fs::exists(config.tls_key)) {
        fs::create_directories(fs::path(config.tls_cert).parent_path(), ec);
        const std::string why = create_self_signed(config.name, config.listen, config.tls_cert, config.tls_key);
        if (!why.empty()) return fail_start("certificado: " + why);
        std::printf("Certificado autoassinado criado para %s: %s\n", config.name.c_str(), config.tls_cert.c_str());
    }

    const DatabaseTarget target = parse_database_target(config.database);
    std::unique_ptr<Database> db;
    try {
        db = open_database(target, static_cast<std::size_t>(std::min(config.threads, 16)));
        const auto now = std::chrono::duration_cast<std::chrono::seconds>(
                             std::chrono::system_clock::now().time_since_epoch()).count();
        const int before = migrate(*db, now);
        if (before != latest_schema_version())
            std::printf("Banco de dados atualizado do esquema %d para o %d.\n", before, latest_schema_version());
    } catch (const std::exception& e) {
        return fail_start(std::string("banco de dados: ") + e.what());
    }

    std::optional<StaticSite> site;
    if (!config.static_dir.empty()) {
        try {
            site = StaticSite::load(config.static_dir);
        } catch (const std::exception& e) {
            return fail_start(e.what());
        }
    }

    ApiSettings settings;
    settings.app_origin = config.app_origin;
    settings.session_idle_seconds = config.session_idle_minutes * 60;
    settings.trusted_proxies = config.trusted_proxies;
    const Api api(*db, settings);

    const StaticSite* site_ptr = site ? &*site : nullptr;
    HttpSettings http;
    http.listen = config.listen;
    http.port = config.port;
    http.tls_cert = config.tls_cert;
    http.tls_key = config.tls_key;
    http.io_threads = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 16);
    http.worker_threads = config.threads;
    // Some descriptors stay for the database, the log and the listener.
    http.max_connections = std::min<std::size_t>(config.max_connections, raise_descriptor_limit() - 64);
    http.max_connections_per_address = config.max_connections_per_address;
    http.unlimited_addresses = config.trusted_proxies;
    http.sign_in_threads = static_cast<int>(password_checks_at_once(std::thread::hardware_concurrency()));
    http.sign_in_queue = 8 * static_cast<std::size_t>(http.sign_in_threads);
    http.largest_body = std::max({kMaxStateBody, kMaxPeopleBody, kMaxSmallBody});
    HttpRoutes routes;
    routes.admit = [&api, site_ptr](const IncomingRequest& req) { return admit(api, site_ptr, req); };
    const auto api_answer = [site_ptr](const HttpReply& reply, const std::string& path) {
        HeaderList storage;
        return outgoing(reply, api_headers(site_ptr, path, storage));
    };
    routes.check_head = [&api, api_answer](const IncomingRequest& req) -> std::optional<OutgoingReply> {
        if (auto refused = api.refuse_without_session(api_request(req))) return api_answer(*refused, req.path);
        return std::nullopt;
    };
    routes.check_start = [&api, api_answer](const IncomingRequest& req,
                                            std::string_view start) -> std::optional<OutgoingReply> {
        if (auto refused = api.refuse_stale_start(start)) return api_answer(*refused, req.path);
        return std::nullopt;
    };
    routes.handle = [&api, site_ptr](const IncomingRequest& req) { return handle(api, site_ptr, req); };
    routes.refusal = refusal;
    auto opened = HttpServer::open(http, routes);
    if (!opened.server) return fail_start(opened.error);
    HttpServer& server = *opened.server;
    const int port = server.port();

    // SIGINT and SIGTERM end the run cleanly: this thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    std::mutex ended_mutex;
    std::condition_variable ended_signal;
    bool ended = false;
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        server.stop();
        // A request stuck in the database must not keep the process alive.
        std::unique_lock lock(ended_mutex);
        if (!ended_signal.wait_for(lock, http.stop_grace + std::chrono::seconds(1), [&] { return ended; })) {
            std::fflush(stdout);
            std::_Exit(0);
        }
    });

    const std::string address = "https://" + config.name + ":" + std::to_string(port) + "/";
    std::printf("Servidor Tarvo pronto (%s, %s). Abra %s\n", target.dialect == Dialect::Sqlite ? "SQLite" : "PostgreSQL",
                site ? "com o aplicativo do navegador" : "somente API", address.c_str());
    if (const std::string hint = setup_hint(*db); !hint.empty()) std::printf("%s\n", hint.c_str());
    std::printf("LISTENING %s\n", address.c_str());
    std::fflush(stdout);
    server.run();
    opened.server.reset();
    {
        std::lock_guard lock(ended_mutex);
        ended = true;
    }
    ended_signal.notify_all();
    stopper.join();
    return 0;
}

}  // namespace
}  // namespace tarvo::server

int main(int argc, char** argv) {
    // Before any thread starts: the stop signals go to the waiting thread only,
    // a closed peer is an error value, and a write past a file-size limit fails
    // with an error the database reports instead of ending the process.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
    signal(SIGPIPE, SIG_IGN);
    // Every connection thread would otherwise keep a malloc arena of its own
    // holding the freed bodies of large documents.
    mallopt(M_ARENA_MAX, 4);
    // A save handles a few blocks as large as the document: kept in the heap
    // (the largest body fits under this threshold) and not handed back to
    // the system after each save, only to be faulted in again at the next.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 128 * 1024 * 1024);
    // The trim threshold does not cover the heaps of the other arenas: one
    // that a freed body leaves empty is unmapped at once, whatever its size,
    // and the next body faults its pages in anew (a third of a large save's
    // time on a virtual machine). Padding keeps such a heap; what lies
    // free is still given back by the trim after large bodies.
    mallopt(M_TOP_PAD, 64 * 1024 * 1024);
    signal(SIGXFSZ, SIG_IGN);

    const auto parsed = tarvo::server::parse_config(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.config) {
        std::fputs(parsed.message.c_str(), parsed.help ? stdout : stderr);
        return parsed.help ? 0 : 2;
    }
    if (parsed.config->create_admin) return tarvo::server::create_admin_command(*parsed.config);
    return tarvo::server::run(*parsed.config);
}
