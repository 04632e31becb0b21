#include "server/tls_body_writer.h"

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <boost/asio/redirect_error.hpp>
#include <boost/asio/ssl/error.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/asio/write.hpp>
#include <algorithm>
#include <cerrno>
#include <memory>

namespace tarvo::server {

namespace asio = boost::asio;
using boost::system::error_code;

namespace {

// What the BIO below sends to: the socket, whether more records follow at
// once (MSG_MORE lets the kernel fill whole segments instead of one per
// record), and the error of the last failed send.
struct SendTarget {
    int fd = -1;
    bool more = false;
    int error = 0;
};

int send_write(BIO* bio, const char* data, int length) {
    auto* target = static_cast<SendTarget*>(BIO_get_data(bio));
    BIO_clear_retry_flags(bio);
    for (;;) {
        // MSG_NOSIGNAL: a client gone away is an error here, never a signal.
        const ssize_t sent = ::send(target->fd, data, static_cast<std::size_t>(length),
                                    MSG_NOSIGNAL | (target->more ? MSG_MORE : 0));
        if (sent >= 0) return static_cast<int>(sent);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            BIO_set_retry_write(bio);
        else
            target->error = errno;
        return -1;
    }
}

long send_ctrl(BIO*, int command, long, void*) { return command == BIO_CTRL_FLUSH ? 1 : 0; }

// Built once and never changed afterwards: a BIO type is a process-wide
// registration in OpenSSL, not something to make per connection.
const BIO_METHOD* send_method() {
    static const BIO_METHOD* const method = [] {
        BIO_METHOD* m = BIO_meth_new(BIO_TYPE_SOURCE_SINK | BIO_get_new_index(), "tarvo send");
        if (m && (BIO_meth_set_write(m, send_write) != 1 || BIO_meth_set_ctrl(m, send_ctrl) != 1)) {
            BIO_meth_free(m);
            m = nullptr;
        }
        return m;
    }();
    return method;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Puts the engine's own write BIO back (the SSL then frees the send BIO)
// however the write ends.
struct WriteBioSwap {
    SSL* ssl;
    BIO* engine;
    WriteBioSwap(SSL* s, BIO* send) : ssl(s), engine(SSL_get_wbio(s)) {
        BIO_up_ref(engine);  // SSL_set0_wbio gives up the SSL's reference
        SSL_set0_wbio(ssl, send);
    }
    WriteBioSwap(const WriteBioSwap&) = delete;
    ~WriteBioSwap() { SSL_set0_wbio(ssl, engine); }
};

asio::awaitable<error_code> write_through_stream(TlsStream& stream, std::span<const std::string_view> pieces) {
    error_code ec;
    for (const std::string_view piece : pieces) {
        co_await asio::async_write(stream, asio::buffer(piece.data(), piece.size()),
                                   asio::redirect_error(asio::use_awaitable, ec));
        if (ec) break;
    }
    co_return ec;
}

asio::awaitable<error_code> write_records(SSL* ssl, asio::ip::tcp::socket& socket, SendTarget& target,
                                          std::span<const std::string_view> pieces) {
    // One record per call, so that the last one is known to be last.
    std::size_t after = 0;  // bytes of the pieces behind the current one
    for (const std::string_view piece : pieces) after += piece.size();
    for (const std::string_view piece : pieces) {
        const char* data = piece.data();
        std::size_t left = piece.size();
        after -= left;
        while (left > 0) {
            // The socket is closed by a deadline or a cut while this waits.
            if (!socket.is_open()) co_return asio::error::operation_aborted;
            const std::size_t record = std::min(left, kTlsRecord);
            target.more = left > record || after > 0;
            std::size_t written = 0;
            ERR_clear_error();
            const int result = SSL_write_ex(ssl, data, record, &written);
            if (result == 1) {
                data += written;
                left -= written;
                continue;
            }
            switch (SSL_get_error(ssl, result)) {
                case SSL_ERROR_WANT_WRITE: {
                    // The same call again once the socket takes more: OpenSSL
                    // holds the record it has begun (`left` is unchanged, so
                    // is `record`).
                    error_code ec;
                    co_await socket.async_wait(asio::socket_base::wait_write,
                                               asio::redirect_error(asio::use_awaitable, ec));
                    if (ec) co_return ec;
                    break;
                }
                case SSL_ERROR_SYSCALL:
                    co_return error_code(target.error ? target.error : EPIPE, boost::system::system_category());
                default: {
                    const unsigned long code = ERR_get_error();
                    co_return code ? error_code(static_cast<int>(code), asio::error::get_ssl_category())
                                   : error_code(asio::ssl::error::unspecified_system_error);
                }
            }
        }
    }
    co_return error_code{};
}

}  // namespace

asio::awaitable<error_code> write_tls_direct(TlsStream& stream, std::span<const std::string_view> pieces) {
    SSL* ssl = stream.native_handle();
    auto& socket = boost::beast::get_lowest_layer(stream);
    BIO* engine = SSL_get_wbio(ssl);
    const BIO_METHOD* method = send_method();
    // Output of the engine's own still in its BIO pair would go out after
    // these records: out of order.
    if (!method || !engine || !SSL_is_init_finished(ssl) || BIO_wpending(engine) != 0 || !socket.is_open())
        co_return co_await write_through_stream(stream, pieces);
    error_code ec;
    if (!socket.native_non_blocking()) socket.native_non_blocking(true, ec);
    std::unique_ptr<BIO, BioFree> send(BIO_new(method));
    if (ec || !send) co_return co_await write_through_stream(stream, pieces);
    SendTarget target{socket.native_handle()};
    BIO_set_data(send.get(), &target);
    BIO_set_init(send.get(), 1);
    {
        const WriteBioSwap swap(ssl, send.release());
        ec = co_await write_records(ssl, socket, target, pieces);
    }
    if (ec) {
        error_code ignored;
        socket.close(ignored);
    }
    co_return ec;
}

}  // namespace tarvo::server
