#include "server/http_server.h"

#include "server/tls_body_writer.h"

#include <malloc.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <boost/asio.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <condition_variable>
#include <list>
#include <sstream>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

namespace tarvo::server {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = asio::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

// TLS straight on the socket; every deadline is a timer of its own (see
// Deadline), so no read or write of a record arms one.
using Stream = beast::ssl_stream<tcp::socket>;

// Where a connection stands. At the cap one that waits for its client
// (handshake, head or body) may be cut; one whose request is being served
// is not. At a stop those waiting for a head are cut at once.
enum class Phase { Handshake, Waiting, Reading, Working };

struct Connection {
    explicit Connection(tcp::socket socket, asio::ssl::context& tls) : stream(std::move(socket), tls) {}
    Stream stream;
    std::string remote_addr;
    bool counted = false;  // in the server's count of its address
    std::atomic<Phase> phase{Phase::Handshake};
    std::atomic<bool> signed_in{false};  // one of its requests carried a live session
    std::atomic<Clock::rep> since{Clock::now().time_since_epoch().count()};
    std::list<std::weak_ptr<Connection>>::iterator entry;  // in the server's list while `listed`
    bool listed = false;

    void enter(Phase p) {
        since = Clock::now().time_since_epoch().count();
        phase = p;
    }
    // Closes the socket on the connection's own strand: every pending
    // operation ends with an error and the connection's coroutine ends.
    static void cut(const std::shared_ptr<Connection>& self) {
        asio::post(self->stream.get_executor(), [self] {
            beast::error_code ec;
            beast::get_lowest_layer(self->stream).close(ec);
        });
    }
};

// A deadline for a whole step (a handshake, a head, a body, an answer) with
// one timer that closes the socket when it runs out.
struct Deadline {
    asio::steady_timer timer;
    bool late = false;
    Deadline(Connection& c, std::chrono::milliseconds limit) : timer(c.stream.get_executor(), limit) {
        auto& lowest = beast::get_lowest_layer(c.stream);
        timer.async_wait([this, &lowest](beast::error_code e) {
            if (e) return;
            late = true;
            lowest.close(e);
        });
    }
    Deadline(const Deadline&) = delete;
    // Lets the cancelled wait run before this object goes.
    asio::awaitable<void> end() {
        timer.cancel();
        co_await asio::post(timer.get_executor(), asio::use_awaitable);
    }
};

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A request that breaks the message syntax gets an answer; a client that
// went away or fell silent (end of stream, timeout, a cut) gets none.
bool is_malformed(const beast::error_code& ec) {
    return ec.category() == beast::error_code(http::error::bad_method).category() &&
           ec != http::error::end_of_stream && ec != http::error::partial_message;
}

}  // namespace

std::string decode_target_path(std::string_view target) {
    const std::string_view path = target.substr(0, target.find('?'));
    std::string out;
    out.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size()) {
            const int high = hex_value(path[i + 1]), low = hex_value(path[i + 2]);
            if (high >= 0 && low >= 0) {
                out += static_cast<char>(high * 16 + low);
                i += 2;
                continue;
            }
        }
        out += path[i];
    }
    return out;
}

struct HttpServer::Impl {
    HttpSettings settings;
    HttpRoutes routes;
    // Declared before the loops: a connection destroyed with its loop still
    // leaves this list.
    std::mutex mutex;
    std::condition_variable changed;
    std::list<std::weak_ptr<Connection>> connections;
    std::unordered_map<std::string, std::size_t> per_address;
    bool stop_requested = false;
    std::atomic<bool> stopping{false};
    asio::ssl::context tls{asio::ssl::context::tls_server};
    // One event loop per I/O thread, each connection on one of them: its
    // reads, writes and timers never wake another thread.
    std::vector<std::unique_ptr<asio::io_context>> loops;
    std::size_t next_loop = 0;
    asio::io_context& io;
    tcp::acceptor acceptor{io};
    asio::thread_pool workers;
    // Password checks are slow on purpose: they get threads of their own and
    // a bounded queue, so a flood of sign-ins never holds up other routes.
    asio::thread_pool sign_ins;
    std::atomic<std::size_t> sign_ins_admitted{0};
    std::atomic<std::size_t> large_bodies{0};
    asio::steady_timer trim_timer{io};  // only touched on `io`

    static std::vector<std::unique_ptr<asio::io_context>> make_loops(int count) {
        std::vector<std::unique_ptr<asio::io_context>> out;
        for (int i = 0; i < std::max(1, count); ++i) out.push_back(std::make_unique<asio::io_context>(1));
        return out;
    }

    Impl(HttpSettings s, HttpRoutes r)
        : settings(std::move(s)),
          routes(std::move(r)),
          loops(make_loops(settings.io_threads)),
          io(*loops.front()),
          workers(static_cast<std::size_t>(settings.worker_threads)),
          sign_ins(static_cast<std::size_t>(std::max(1, settings.sign_in_threads))) {}

    std::string configure_tls() {
        SSL_CTX* ctx = tls.native_handle();
        SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION);
        SSL_CTX_set_options(ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_RENEGOTIATION);
        if (SSL_CTX_use_certificate_chain_file(ctx, settings.tls_cert.c_str()) != 1 ||
            SSL_CTX_use_PrivateKey_file(ctx, settings.tls_key.c_str(), SSL_FILETYPE_PEM) != 1 ||
            SSL_CTX_check_private_key(ctx) != 1)
            return "certificado ou chave TLS ilegível: " + settings.tls_cert;
        return {};
    }

    std::string bind() {
        beast::error_code ec;
        const auto address = asio::ip::make_address(settings.listen, ec);
        if (ec) return "endereço de escuta inválido: " + settings.listen;
        const tcp::endpoint endpoint(address, static_cast<unsigned short>(settings.port));
        const std::string where = settings.listen + ":" + std::to_string(settings.port);
        acceptor.open(endpoint.protocol(), ec);
        // Only lets a restart bind while old connections linger in TIME_WAIT;
        // never SO_REUSEPORT, which would let a second server share the port.
        if (!ec) acceptor.set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acceptor.bind(endpoint, ec);
        if (ec == asio::error::address_in_use)
            return "a porta " + std::to_string(settings.port) + " de " + settings.listen +
                   " já está em uso por outro programa (talvez outro tarvo-server). Feche-o ou escolha outra porta "
                   "com --port.";
        if (!ec) acceptor.listen(asio::socket_base::max_listen_connections, ec);
        if (ec) return "não foi possível escutar em " + where + ": " + ec.message();
        return {};
    }

    bool limited(const std::string& address) const {
        return settings.max_connections_per_address > 0 &&
               std::find(settings.unlimited_addresses.begin(), settings.unlimited_addresses.end(), address) ==
                   settings.unlimited_addresses.end();
    }

    // The connection that gives way for a new one: of those waiting for
    // their client (of `address` alone when it is given), the ones without a
    // session first, and of those the one that has waited longest.
    std::shared_ptr<Connection> victim(const std::string* address) {
        std::shared_ptr<Connection> chosen;
        for (const auto& weak : connections) {
            auto c = weak.lock();
            if (!c || c->phase == Phase::Working || (address && c->remote_addr != *address)) continue;
            if (!chosen || (!c->signed_in && chosen->signed_in) ||
                (c->signed_in == chosen->signed_in && c->since < chosen->since))
                chosen = c;
        }
        return chosen;
    }

    void unlist(Connection& c) {
        if (c.listed) connections.erase(c.entry);
        c.listed = false;
        if (c.counted) {
            const auto found = per_address.find(c.remote_addr);
            if (found != per_address.end() && --found->second == 0) per_address.erase(found);
        }
        c.counted = false;
    }

    // Registers a new connection. Over its address's limit, or at the cap,
    // another connection gives way (see victim); when every candidate is
    // being served the new one is refused.
    std::shared_ptr<Connection> admit(tcp::socket socket) {
        beast::error_code ec;
        const auto peer = socket.remote_endpoint(ec);
        const std::string address = ec ? "" : peer.address().to_string();
        std::lock_guard lock(mutex);
        const bool per_address_limit = limited(address);
        std::shared_ptr<Connection> out;
        if (per_address_limit) {
            const auto found = per_address.find(address);
            if (found != per_address.end() && found->second >= settings.max_connections_per_address &&
                !(out = victim(&address)))
                return nullptr;
        }
        if (!out && connections.size() >= settings.max_connections && !(out = victim(nullptr))) return nullptr;
        if (out) {
            unlist(*out);
            Connection::cut(out);
        }
        auto connection = std::make_shared<Connection>(std::move(socket), tls);
        auto& raw = beast::get_lowest_layer(connection->stream);
        raw.set_option(tcp::no_delay(true), ec);
        connection->remote_addr = address;
        connections.push_front(connection);
        connection->entry = connections.begin();
        connection->listed = true;
        if (per_address_limit) {
            ++per_address[address];
            connection->counted = true;
        }
        return connection;
    }

    void forget(Connection& connection) {
        std::lock_guard lock(mutex);
        // A connection cut at the cap has left the list already.
        unlist(connection);
        changed.notify_all();
    }

    asio::awaitable<void> accept_loop() {
        for (;;) {
            beast::error_code ec;
            asio::io_context& loop = *loops[next_loop++ % loops.size()];
            tcp::socket socket =
                co_await acceptor.async_accept(loop.get_executor(), asio::redirect_error(asio::use_awaitable, ec));
            if (stopping || !acceptor.is_open()) co_return;
            if (ec) {
                // Out of file descriptors: wait a little instead of spinning.
                asio::steady_timer pause(io, std::chrono::milliseconds(50));
                co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
                continue;
            }
            auto connection = admit(std::move(socket));
            if (!connection) continue;  // the socket closes here
            asio::co_spawn(connection->stream.get_executor(), serve(connection), asio::detached);
        }
    }

    OutgoingReply run_route(const IncomingRequest& request) {
        try {
            return routes.handle(request);
        } catch (...) {
            return routes.refusal(500);
        }
    }

    // Runs `job` on `pool`; the coroutine resumes on the connection's strand
    // with its result.
    template <class Job>
    static auto on_pool(asio::thread_pool& pool, Job job) -> asio::awaitable<decltype(job())> {
        co_return co_await asio::co_spawn(
            pool.get_executor(), [&job]() -> asio::awaitable<decltype(job())> { co_return job(); },
            asio::use_awaitable);
    }
    template <class Job>
    auto on_worker(Job job) {
        return on_pool(workers, std::move(job));
    }

    // A large answer held in memory (the state document, a site file) goes
    // out without the message serializer: its head and the body's first
    // bytes fill one TLS record, the rest is encrypted straight from the
    // shared buffer into the socket (write_tls_direct). Record by record,
    // the serializer's buffer views and the stream's copies cost more than
    // the encryption itself.

    asio::awaitable<bool> write_direct(Connection& c, const OutgoingReply& reply, unsigned version, bool keep_alive) {
        const std::string& body = *reply.shared_body;
        http::response<http::empty_body> head;
        head.version(version);
        head.result(static_cast<unsigned>(reply.status));
        for (const auto& [name, value] : reply.headers) head.insert(name, value);
        head.content_length(body.size());
        head.keep_alive(keep_alive);
        std::ostringstream text;
        text << head.base();
        std::string first = std::move(text).str();
        const std::size_t lead = first.size() < kTlsRecord ? std::min(body.size(), kTlsRecord - first.size()) : 0;
        first.append(body, 0, lead);
        const std::string_view pieces[] = {first, std::string_view(body).substr(lead)};
        Deadline deadline(c, settings.write_timeout);
        const beast::error_code ec = co_await write_tls_direct(c.stream, pieces);
        co_await deadline.end();
        co_return !ec && !deadline.late;
    }

    asio::awaitable<bool> write(Connection& c, OutgoingReply reply, bool head_only, unsigned version, bool keep_alive) {
        if (reply.shared_body && !head_only && reply.shared_body->size() > kTlsRecord)
            co_return co_await write_direct(c, reply, version, keep_alive);
        http::response<http::span_body<const char>> res;
        res.version(version);
        res.result(static_cast<unsigned>(reply.status));
        for (const auto& [name, value] : reply.headers) res.insert(name, value);
        const std::string& body = reply.shared_body ? *reply.shared_body : reply.body;
        if (head_only) {
            res.content_length(body.size());
        } else {
            res.body() = {body.data(), body.size()};
            res.prepare_payload();
        }
        res.keep_alive(keep_alive);
        Deadline deadline(c, settings.write_timeout);
        beast::error_code ec;
        co_await http::async_write(c.stream, res, asio::redirect_error(asio::use_awaitable, ec));
        co_await deadline.end();
        co_return !ec && !deadline.late;
    }

    // Answers a request that is not read to its end and closes: the rest of
    // what the client sends is read and dropped for a moment, so that the
    // answer is not lost to a reset.
    asio::awaitable<void> refuse(Connection& c, OutgoingReply reply, unsigned version) {
        if (!co_await write(c, std::move(reply), false, version, false)) co_return;
        auto& lowest = beast::get_lowest_layer(c.stream);
        beast::error_code ec;
        lowest.shutdown(tcp::socket::shutdown_send, ec);
        Deadline deadline(c, std::chrono::seconds(2));
        std::vector<char> sink(16 * 1024);
        for (std::size_t dropped = 0; !ec && dropped < 4 * 1024 * 1024;)
            dropped += co_await lowest.async_read_some(asio::buffer(sink), asio::redirect_error(asio::use_awaitable, ec));
        co_await deadline.end();
        lowest.close(ec);
    }

    // The rest of a body of known length, straight from the TLS stream into
    // its final place: the parser's path copies each record through the
    // read buffer and grows the body piece by piece, which costs several
    // times the decryption on a body of many MiB. Bytes already in the read
    // buffer are the body's first (anything past its length stays there for
    // the next request). The body grows a step at a time ahead of what has
    // arrived, so a client that announces a large body and sends little
    // holds little memory.
    static asio::awaitable<void> read_rest_of_body(Connection& c, beast::flat_buffer& buffer, std::string& body,
                                                   std::size_t length, beast::error_code& ec) {
        constexpr std::size_t kStep = 1024 * 1024;
        if (length < body.size()) {
            ec = http::error::bad_content_length;
            co_return;
        }
        // Room past the end for the padding a JSON parser reads there, so
        // that a reader taking the body needs no copy of it.
        constexpr std::size_t kParserSlack = 64;
        body.reserve(length + kParserSlack);
        const std::size_t buffered = std::min(buffer.size(), length - body.size());
        const auto from = static_cast<const char*>(buffer.data().data());
        body.append(from, buffered);
        buffer.consume(buffered);
        while (!ec && body.size() < length) {
            const std::size_t have = body.size();
            body.resize(have + std::min(kStep, length - have));
            const auto room = asio::buffer(body.data() + have, body.size() - have);
            const std::size_t got =
                co_await asio::async_read(c.stream, room, asio::redirect_error(asio::use_awaitable, ec));
            body.resize(have + got);
        }
        if (ec == asio::error::eof || ec == asio::ssl::error::stream_truncated) ec = http::error::partial_message;
    }

    // Counts a request with a large body until it is done; a moment after
    // the last one ends with no other begun, the freed memory goes back to
    // the system. Not at once: a client saving again and again would fault
    // the same pages in anew for every body.
    struct LargeBody {
        Impl* impl = nullptr;
        ~LargeBody() {
            if (impl && --impl->large_bodies == 0) impl->trim_later();
        }
    };
    void trim_later() {
        asio::post(io, [this] {
            // A new deadline cancels the wait of the one before.
            trim_timer.expires_after(settings.trim_delay);
            trim_timer.async_wait([this](beast::error_code e) {
                if (e || large_bodies != 0) return;
                asio::post(workers, [] { malloc_trim(0); });
            });
        });
    }

    asio::awaitable<void> serve(std::shared_ptr<Connection> self) {
        struct Leave {
            Impl& impl;
            Connection& c;
            ~Leave() { impl.forget(c); }
        } leave{*this, *self};
        Connection& c = *self;
        auto& lowest = beast::get_lowest_layer(c.stream);
        beast::error_code ec;
        {
            Deadline deadline(c, settings.handshake_timeout);
            co_await c.stream.async_handshake(asio::ssl::stream_base::server,
                                              asio::redirect_error(asio::use_awaitable, ec));
            co_await deadline.end();
            if (ec || deadline.late) co_return;
        }

        beast::flat_buffer buffer;
        for (;;) {
            c.enter(Phase::Waiting);
            if (stopping) break;
            LargeBody large;  // before the parser: ends after its body is freed
            http::request_parser<http::string_body> parser;
            parser.header_limit(static_cast<std::uint32_t>(settings.max_header_bytes));
            parser.body_limit(settings.largest_body);
            Deadline head_deadline(c, settings.head_timeout);
            co_await http::async_read_header(c.stream, buffer, parser, asio::redirect_error(asio::use_awaitable, ec));
            co_await head_deadline.end();
            if (head_deadline.late) break;
            if (ec) {
                if (ec == http::error::header_limit)
                    co_await refuse(c, routes.refusal(431), 11);
                else if (ec == http::error::body_limit)
                    co_await refuse(c, routes.refusal(413), 11);
                else if (is_malformed(ec))
                    co_await refuse(c, routes.refusal(400), 11);
                break;
            }
            c.enter(Phase::Reading);
            const auto& head = parser.get();
            const unsigned version = head.version();

            std::size_t fields = 0, lengths = 0, encodings = 0;
            for (const auto& field : head) {
                ++fields;
                if (field.name() == http::field::content_length) ++lengths;
                if (field.name() == http::field::transfer_encoding) ++encodings;
            }
            const std::string_view target(head.target().data(), head.target().size());
            if (fields > settings.max_header_fields) {
                co_await refuse(c, routes.refusal(431), version);
                break;
            }
            // A body whose length two headers could tell differently is
            // refused: a proxy in front might read it otherwise.
            const auto length_text = head[http::field::content_length];
            const auto encoding_text = head[http::field::transfer_encoding];
            if (lengths > 1 || length_text.find(',') != beast::string_view::npos ||
                (encodings > 0 && (lengths > 0 || !beast::iequals(encoding_text, "chunked")))) {
                co_await refuse(c, routes.refusal(400), version);
                break;
            }
            if (target.size() > settings.max_target) {
                co_await refuse(c, routes.refusal(414), version);
                break;
            }

            IncomingRequest request;
            request.method = std::string(head.method_string());
            request.path = decode_target_path(target);
            const auto text = [&](http::field f) {
                const auto v = head[f];
                return std::string(v.data(), v.size());
            };
            request.origin = text(http::field::origin);
            request.host = text(http::field::host);
            request.cookie = text(http::field::cookie);
            request.content_type = text(http::field::content_type);
            request.accept_encoding = text(http::field::accept_encoding);
            {
                const auto v = head["X-Forwarded-For"];
                request.forwarded_for = std::string(v.data(), v.size());
            }
            request.remote_addr = c.remote_addr;
            if (parser.content_length()) request.content_length = *parser.content_length();
            const bool has_body = parser.chunked() || (parser.content_length() && *parser.content_length() > 0);
            const bool head_only = head.method() == http::verb::head;

            Admission admission = routes.admit(request);
            if (!admission.answer && admission.check_head) {
                c.enter(Phase::Working);
                admission.answer = co_await on_worker([this, &request]() -> std::optional<OutgoingReply> {
                    try {
                        return routes.check_head(request);
                    } catch (...) {
                        return routes.refusal(500);
                    }
                });
                c.enter(Phase::Reading);
            }
            if (admission.answer) {
                if (admission.answer->signed_in) c.signed_in = true;
                if (has_body) {
                    co_await refuse(c, std::move(*admission.answer), version);
                    break;
                }
                const bool keep = parser.keep_alive() && !stopping;
                if (!co_await write(c, std::move(*admission.answer), head_only, version, keep) || !keep) break;
                continue;
            }
            if (request.content_length && *request.content_length > admission.body_limit) {
                co_await refuse(c, routes.refusal(413), version);
                break;
            }
            if (has_body) {
                parser.body_limit(admission.body_limit);
                if (beast::iequals(head[http::field::expect], "100-continue")) {
                    http::response<http::empty_body> go_on{http::status::continue_, version};
                    Deadline deadline(c, settings.write_timeout);
                    co_await http::async_write(c.stream, go_on, asio::redirect_error(asio::use_awaitable, ec));
                    co_await deadline.end();
                    if (ec || deadline.late) break;
                }
                const bool small = std::min<std::uint64_t>(request.content_length.value_or(admission.body_limit),
                                                           admission.body_limit) <= settings.small_body;
                if (!small || admission.body_limit > settings.trim_after_body) {
                    large.impl = this;
                    ++large_bodies;
                }
                Deadline deadline(c, small ? settings.small_body_timeout : settings.body_timeout);
                bool refused = false;
                if (admission.check_start > 0) {
                    while (!ec && !parser.is_done() && parser.get().body().size() < admission.check_start)
                        co_await http::async_read_some(c.stream, buffer, parser,
                                                       asio::redirect_error(asio::use_awaitable, ec));
                    if (!ec && !deadline.late) {
                        const std::string_view start = parser.get().body();
                        c.enter(Phase::Working);
                        auto answer = co_await on_worker([this, &request, start]() -> std::optional<OutgoingReply> {
                            try {
                                return routes.check_start(request, start);
                            } catch (...) {
                                return std::nullopt;  // the route itself decides then
                            }
                        });
                        c.enter(Phase::Reading);
                        if (answer) {
                            co_await deadline.end();
                            co_await refuse(c, std::move(*answer), version);
                            refused = true;
                        }
                    }
                }
                if (refused) break;
                if (!ec && !parser.is_done()) {
                    if (request.content_length && *request.content_length > settings.small_body)
                        co_await read_rest_of_body(c, buffer, parser.get().body(),
                                                   static_cast<std::size_t>(*request.content_length), ec);
                    else
                        co_await http::async_read(c.stream, buffer, parser,
                                                  asio::redirect_error(asio::use_awaitable, ec));
                }
                co_await deadline.end();
                if (ec || deadline.late) {
                    if (ec == http::error::body_limit)
                        co_await refuse(c, routes.refusal(413), version);
                    else if (is_malformed(ec))
                        co_await refuse(c, routes.refusal(400), version);
                    break;
                }
                request.body = std::move(parser.get().body());
            }
            c.enter(Phase::Working);
            const bool keep = parser.keep_alive();
            OutgoingReply reply;
            if (admission.sign_in) {
                // Full: refused at once rather than queued behind the others.
                if (++sign_ins_admitted > static_cast<std::size_t>(std::max(1, settings.sign_in_threads)) +
                                              settings.sign_in_queue) {
                    --sign_ins_admitted;
                    reply = routes.refusal(503);
                } else {
                    reply = co_await on_pool(sign_ins, [this, &request] { return run_route(request); });
                    --sign_ins_admitted;
                }
            } else {
                reply = co_await on_worker([this, &request] { return run_route(request); });
            }
            if (reply.signed_in) c.signed_in = true;
            request.body = std::string();
            if (large.impl && buffer.capacity() > settings.small_body) buffer = beast::flat_buffer();
            if (!co_await write(c, std::move(reply), head_only, version, keep && !stopping) || !keep || stopping)
                break;
        }
        if (lowest.is_open()) {
            Deadline deadline(c, std::chrono::seconds(1));
            co_await c.stream.async_shutdown(asio::redirect_error(asio::use_awaitable, ec));
            co_await deadline.end();
        }
        lowest.close(ec);
    }

    void begin_stop() {
        stopping = true;
        beast::error_code ec;
        acceptor.close(ec);
        std::lock_guard lock(mutex);
        for (const auto& weak : connections)
            if (auto c = weak.lock(); c && (c->phase == Phase::Handshake || c->phase == Phase::Waiting))
                Connection::cut(c);
    }
};

HttpServer::HttpServer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

HttpServer::~HttpServer() {
    if (!impl_) return;
    impl_->workers.stop();
    impl_->workers.join();
    impl_->sign_ins.stop();
    impl_->sign_ins.join();
}

HttpServer::Opened HttpServer::open(HttpSettings settings, HttpRoutes routes) {
    auto impl = std::make_unique<Impl>(std::move(settings), std::move(routes));
    if (std::string why = impl->configure_tls(); !why.empty()) return {nullptr, why};
    if (std::string why = impl->bind(); !why.empty()) return {nullptr, why};
    return {std::unique_ptr<HttpServer>(new HttpServer(std::move(impl))), {}};
}

int HttpServer::port() const { return impl_->acceptor.local_endpoint().port(); }

void HttpServer::run() {
    Impl& impl = *impl_;
    std::vector<asio::executor_work_guard<asio::io_context::executor_type>> guards;
    for (auto& loop : impl.loops) guards.push_back(asio::make_work_guard(*loop));
    asio::co_spawn(impl.io, impl.accept_loop(), asio::detached);
    std::vector<std::thread> threads;
    for (auto& loop : impl.loops) threads.emplace_back([&loop] { loop->run(); });

    std::unique_lock lock(impl.mutex);
    impl.changed.wait(lock, [&] { return impl.stop_requested; });
    lock.unlock();
    asio::post(impl.io, [&impl] { impl.begin_stop(); });
    // Requests in flight may end within the grace time; then the rest is cut.
    lock.lock();
    impl.changed.wait_for(lock, impl.settings.stop_grace, [&] { return impl.connections.empty(); });
    for (const auto& weak : impl.connections)
        if (auto c = weak.lock()) Connection::cut(c);
    impl.changed.wait_for(lock, std::chrono::milliseconds(500), [&] { return impl.connections.empty(); });
    lock.unlock();
    guards.clear();
    for (auto& loop : impl.loops) loop->stop();
    for (auto& t : threads) t.join();
}

void HttpServer::stop() {
    std::lock_guard lock(impl_->mutex);
    impl_->stop_requested = true;
    impl_->changed.notify_all();
}

}  // namespace tarvo::server
