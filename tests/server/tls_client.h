#pragma once
// A bare TLS connection to the server for what curl will not send: exact
// bytes, pipelined requests, endless heads, slow clients.
#include <openssl/ssl.h>

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo::testing {

struct RawAnswer {
    int status = 0;
    std::string head;  // status line and headers
    std::string body;
};

// How a client differs from a browser's: an older protocol, a small
// receive window (a slow network or a slow reader fills the server's socket).
struct ClientTuning {
    int max_version = 0;     // TLS1_2_VERSION; 0: the newest
    int receive_buffer = 0;  // SO_RCVBUF in bytes; 0: the system's
};

class TlsClient {
public:
    // Connects and shakes hands; from `source` (another loopback address,
    // "127.0.0.2", to look like another client) when it is given.
    TlsClient(int port, const std::string& ca_file, const std::string& source = {}, ClientTuning tuning = {});
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    bool ok() const { return ssl_ != nullptr; }
    bool send(std::string_view bytes);
    // True when the server has sent something (or closed) within `wait`.
    bool readable(std::chrono::milliseconds wait) const;
    // Up to `count` answers (Content-Length framed), fewer when the
    // connection ends or nothing arrives for `quiet`.
    std::vector<RawAnswer> answers(std::size_t count, std::chrono::milliseconds quiet = std::chrono::seconds(10));
    // Reads what is there, up to `most` bytes, and keeps it for answers();
    // 0 at the end of the connection or after `quiet` without a byte.
    std::size_t receive(std::size_t most, std::chrono::milliseconds quiet = std::chrono::seconds(10));
    int version() const { return ssl_ ? SSL_version(ssl_) : 0; }

private:
    int fd_ = -1;
    SSL_CTX* ctx_ = nullptr;
    SSL* ssl_ = nullptr;
    std::string pending_;
};

// A TCP connection that says nothing.
class SilentConnection {
public:
    explicit SilentConnection(int port);
    ~SilentConnection();
    SilentConnection(const SilentConnection&) = delete;
    SilentConnection& operator=(const SilentConnection&) = delete;
    bool ok() const { return fd_ >= 0; }
    // True when the server closed it within `wait`.
    bool closed_by_server(std::chrono::milliseconds wait) const;

private:
    int fd_ = -1;
};

int port_of(const std::string& base);  // "https://127.0.0.1:PORT"
long server_memory_kib(int pid, const char* field);  // "VmRSS:", "VmHWM:"

}  // namespace tarvo::testing
