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

class TlsClient {
public:
    // Connects and shakes hands; from `source` (another loopback address,
    // "127.0.0.2", to look like another client) when it is given.
    TlsClient(int port, const std::string& ca_file, const std::string& source = {});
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
