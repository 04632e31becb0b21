#pragma once
// The server's HTTPS transport (Boost.Beast on Asio). Each request is read
// within deadlines and size limits, refused early when its head already
// says it cannot be served, and answered in the order it came. The routes'
// blocking work (database, password hashing) runs on a worker pool, never on
// the I/O threads, so a slow client or a slow request holds nobody else up.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "server/static_site.h"

namespace tarvo::server {

struct IncomingRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::string origin, host, cookie, content_type, accept_encoding;
    std::string forwarded_for;  // X-Forwarded-For, believed only from a configured proxy
    std::string remote_addr;
    std::optional<std::uint64_t> content_length;  // none for a chunked body or none at all
    std::string body;                              // empty until the body is read
};

struct OutgoingReply {
    int status = 200;
    HeaderList headers;  // Content-Type among them
    std::string body;
    std::shared_ptr<const std::string> shared_body;  // sent instead of `body` when set
};

// What the routes decide from a request's head, on an I/O thread.
struct Admission {
    std::size_t body_limit = 0;           // the largest body the route takes
    std::optional<OutgoingReply> answer;  // answered now, without a worker; the body is not read
};

struct HttpRoutes {
    std::function<Admission(const IncomingRequest&)> admit;  // must not block
    std::function<OutgoingReply(const IncomingRequest&)> handle;  // on a worker thread
    std::function<OutgoingReply(int status)> refusal;  // the transport's own refusals (400, 413, 414, 431, 500)
};

struct HttpSettings {
    std::string listen = "127.0.0.1";
    int port = 8443;  // 0: any free port
    std::string tls_cert, tls_key;
    int io_threads = 2;
    int worker_threads = 32;
    std::size_t max_connections = 1000;
    std::size_t largest_body = 0;  // of every route
    std::size_t max_header_bytes = 32 * 1024;
    std::size_t max_header_fields = 100;
    std::size_t max_target = 8192;
    std::chrono::milliseconds handshake_timeout{10'000};
    std::chrono::milliseconds head_timeout{10'000};  // from the end of the last answer to the end of the next head
    std::chrono::milliseconds body_timeout{60'000};
    std::chrono::milliseconds write_timeout{60'000};
    std::chrono::milliseconds stop_grace{3'000};  // requests still running after a stop are cut then
};

class HttpServer {
public:
    // Binds the port; the error is a Portuguese sentence.
    struct Opened {
        std::unique_ptr<HttpServer> server;
        std::string error;
    };
    static Opened open(HttpSettings settings, HttpRoutes routes);
    ~HttpServer();

    int port() const;
    // Serves until stop(); then stops accepting, lets the requests in flight
    // end within the grace time and returns.
    void run();
    void stop();  // from any thread

    struct Impl;

private:
    explicit HttpServer(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// "/a%20b?x=1" → "/a b"; an invalid escape stays as written.
std::string decode_target_path(std::string_view target);

}  // namespace tarvo::server
