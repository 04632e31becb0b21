// tarvo-server: the group's API server. Starts on first-run defaults (a data
// folder, loopback, a self-signed certificate) and prints its address.
#include <httplib.h>
#include <malloc.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "server/admin_setup.h"
#include "server/api.h"
#include "server/config.h"
#include "server/data_folder.h"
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

void write_reply(httplib::Response& res, const HttpReply& reply, const HeaderList& policy) {
    res.status = reply.status;
    for (const auto& [name, value] : policy) res.set_header(name, value);
    for (const auto& [name, value] : reply.headers) res.set_header(name, value);
    if (!reply.content_encoding.empty()) res.set_header("Content-Encoding", reply.content_encoding);
    if (reply.shared_body) {
        auto bytes = reply.shared_body;
        res.set_content_provider(bytes->size(), kJson, [bytes](std::size_t offset, std::size_t length,
                                                               httplib::DataSink& sink) {
            return sink.write(bytes->data() + offset, std::min(length, bytes->size() - offset));
        });
    } else {
        res.set_content(reply.body, kJson);
    }
}

std::string sentence_for(int status) {
    switch (status) {
        case 400: return "Solicitação inválida.";
        case 404: return "Endpoint não encontrado.";
        case 405: return "Método não permitido para este endpoint.";
        case 413: return "A solicitação é grande demais.";
        case 414: return "O endereço da solicitação é longo demais.";
        default: return "Não foi possível atender a solicitação.";
    }
}

// Answers what the API and the site answer; `site` may be null.
void serve(const Api& api, const StaticSite* site, const httplib::Request& req, httplib::Response& res) {
    static const HeaderList kApiDefaults = {{"Cache-Control", "no-store"}, {"X-Content-Type-Options", "nosniff"}};
    if (is_api_path(req.path)) {
        HttpRequest request{req.method, req.path, req.body, req.get_header_value("Origin"),
                            req.get_header_value("Host"), req.get_header_value("Cookie"), req.remote_addr,
                            req.get_header_value("Accept-Encoding"),
                            req.get_header_value("X-Forwarded-For")};
        write_reply(res, api.handle(request), site ? site->headers_for_path(req.path) : kApiDefaults);
        return;
    }
    if (!site || (req.method != "GET" && req.method != "HEAD")) {
        write_reply(res, error_reply(site ? 405 : 404, site ? sentence_for(405) : sentence_for(404)),
                    site ? site->headers_for_path(req.path) : kApiDefaults);
        return;
    }
    StaticAnswer answer = site->answer(req.path);
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    if (answer.file) {
        // A content provider with a known length: sent as it is, never
        // compressed again by the library.
        auto bytes = answer.file->bytes;
        res.set_content_provider(bytes->size(), answer.file->content_type,
                                 [bytes](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     return sink.write(bytes->data() + offset,
                                                       std::min(length, bytes->size() - offset));
                                 });
    } else if (answer.status >= 400) {
        res.set_content(error_reply(answer.status, "Página não encontrada.").body, kJson);
    }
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

    httplib::SSLServer server(config.tls_cert.c_str(), config.tls_key.c_str());
    if (!server.is_valid()) return fail_start("certificado ou chave TLS ilegível: " + config.tls_cert);
    const int threads = config.threads;
    server.new_task_queue = [threads] { return new httplib::ThreadPool(static_cast<std::size_t>(threads)); };
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(5);
    server.set_read_timeout(30);
    server.set_write_timeout(30);
    server.set_payload_max_length(kMaxStateBody);
    // Refuses an announced oversize body before reading it.
    const StaticSite* site_ptr = site ? &*site : nullptr;
    server.set_pre_routing_handler([&](const httplib::Request& req, httplib::Response& res) {
        // The library would read a form body as parameters (and refuse a long
        // one as too large): the API takes JSON only.
        if (is_api_path(req.path) &&
            req.get_header_value("Content-Type").rfind("application/x-www-form-urlencoded", 0) == 0) {
            write_reply(res, error_reply(415, "Envie o corpo da solicitação como JSON (Content-Type: application/json)."),
                        {});
            return httplib::Server::HandlerResponse::Handled;
        }
        if (!req.has_header("Content-Length")) {
            // A POST without a body and without Content-Length (the desktop's
            // sign-out): answered now, instead of waiting for a body that the
            // open connection never ends.
            if (!req.has_header("Transfer-Encoding") && req.method != "GET" && req.method != "HEAD") {
                serve(api, site_ptr, req, res);
                return httplib::Server::HandlerResponse::Handled;
            }
            return httplib::Server::HandlerResponse::Unhandled;
        }
        const std::string length = req.get_header_value("Content-Length");
        const std::size_t limit = is_api_path(req.path) ? body_limit(req.method, req.path) : kMaxSmallBody;
        if (length.size() > 12 || std::stoull("0" + length) > limit) {
            write_reply(res, error_reply(413, sentence_for(413)), {});
            res.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    const auto handler = [&api, site_ptr](const httplib::Request& req, httplib::Response& res) {
        serve(api, site_ptr, req, res);
    };
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Delete(".*", handler);
    server.Patch(".*", handler);
    server.Options(".*", handler);
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        if (res.body.empty() && res.status >= 400)
            res.set_content(error_reply(res.status, sentence_for(res.status)).body, kJson);
    });
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(error_reply(500, "O servidor encontrou um erro inesperado. Tente novamente.").body, kJson);
    });

    int port = config.port;
    if (port == 0) {
        port = server.bind_to_any_port(config.listen);
        if (port <= 0) return fail_start("não foi possível escutar em " + config.listen);
    } else if (!server.bind_to_port(config.listen, port)) {
        return fail_start("não foi possível escutar em " + config.listen + ":" + std::to_string(port));
    }

    // SIGINT and SIGTERM end the run cleanly: this thread waits for them.
    sigset_t stop_signals;
    sigemptyset(&stop_signals);
    sigaddset(&stop_signals, SIGINT);
    sigaddset(&stop_signals, SIGTERM);
    std::thread stopper([&] {
        int signal = 0;
        sigwait(&stop_signals, &signal);
        server.stop();
    });

    const std::string address = "https://" + config.name + ":" + std::to_string(port) + "/";
    std::printf("Servidor Tarvo pronto (%s, %s). Abra %s\n", target.dialect == Dialect::Sqlite ? "SQLite" : "PostgreSQL",
                site ? "com o aplicativo do navegador" : "somente API", address.c_str());
    if (const std::string hint = setup_hint(*db); !hint.empty()) std::printf("%s\n", hint.c_str());
    std::printf("LISTENING %s\n", address.c_str());
    std::fflush(stdout);
    server.listen_after_bind();
    if (stopper.joinable()) {
        pthread_kill(stopper.native_handle(), SIGTERM);
        stopper.join();
    }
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
    signal(SIGXFSZ, SIG_IGN);

    const auto parsed = tarvo::server::parse_config(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.config) {
        std::fputs(parsed.message.c_str(), parsed.help ? stdout : stderr);
        return parsed.help ? 0 : 2;
    }
    if (parsed.config->create_admin) return tarvo::server::create_admin_command(*parsed.config);
    return tarvo::server::run(*parsed.config);
}
