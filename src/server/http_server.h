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
#include <string_view>
#include <vector>

#include "server/static_site.h"

namespace tarvo::server {

struct IncomingRequest {
    std::string method;
    std::string path;  // percent-decoded, without the query
    std::string origin, host, cookie, content_type, accept_encoding;
    std::string forwarded_for;  // X-Forwarded-For, believed only from a configured proxy
    std::string remote_addr;
    std::optional<std::uint64_t> content_length;  // none for a chunked body or none at all
    // Empty until the body is read. The handler may take it (a large
    // document is then read where it arrived, not copied).
    mutable std::string body;
};

struct OutgoingReply {
    int status = 200;
    HeaderList headers;  // Content-Type among them
    std::string body;
    std::shared_ptr<const std::string> shared_body;  // sent instead of `body` when set
    // The request carried a live session: at the connection cap its
    // connection gives way after those of unknown clients.
    bool signed_in = false;
};

// What the routes decide from a request's head, on an I/O thread.
struct Admission {
    std::size_t body_limit = 0;           // the largest body the route takes
    std::optional<OutgoingReply> answer;  // answered now, without a worker; the body is not read
    // The head is shown to `check_head` on a worker before any of the body
    // is read (or 100 Continue sent): a session to look up.
    bool check_head = false;
    // > 0: once this many bytes of the body are in (or all of it, when
    // shorter), `check_start` may refuse the request from them.
    std::size_t check_start = 0;
    // Runs in the sign-in pool (password checks), never on the workers that
    // serve everything else; when that pool's queue is full: 503 at once.
    bool sign_in = false;
};

struct HttpRoutes {
    std::function<Admission(const IncomingRequest&)> admit;  // must not block
    // On a worker: an answer refuses the request without reading its body.
    std::function<std::optional<OutgoingReply>(const IncomingRequest&)> check_head;
    std::function<std::optional<OutgoingReply>(const IncomingRequest&, std::string_view start)> check_start;
    std::function<OutgoingReply(const IncomingRequest&)> handle;  // on a worker thread
    // The transport's own refusals (400, 413, 414, 431, 500, 503)
    std::function<OutgoingReply(int status)> refusal;
};

struct HttpSettings {
    std::string listen = "127.0.0.1";
    int port = 8443;  // 0: any free port
    std::string tls_cert, tls_key;
    int io_threads = 2;
    int worker_threads = 32;
    std::size_t max_connections = 1000;
    std::size_t max_connections_per_address = 256;  // 0: no limit of its own
    std::vector<std::string> unlimited_addresses;   // reverse proxies: many clients behind one address
    int sign_in_threads = 2;
    std::size_t sign_in_queue = 16;  // sign-ins waiting for one of those threads
    std::size_t largest_body = 0;  // of every route
    std::size_t max_header_bytes = 32 * 1024;
    std::size_t max_header_fields = 100;
    std::size_t max_target = 8192;
    std::chrono::milliseconds handshake_timeout{10'000};
    std::chrono::milliseconds head_timeout{10'000};  // from the end of the last answer to the end of the next head
    std::chrono::milliseconds body_timeout{60'000};
    // A body up to `small_body` bytes must arrive within the short deadline:
    // a client trickling a sign-in cannot hold a connection for long.
    std::size_t small_body = 64 * 1024;
    std::chrono::milliseconds small_body_timeout{10'000};
    // After a body this large the freed memory goes back to the system once
    // no other such request has been in flight for `trim_delay`.
    std::size_t trim_after_body = 1024 * 1024;
    std::chrono::milliseconds trim_delay{1'000};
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
