/*
 * Test-side clients that reach a running server on the loopback address, over TLS or plain TCP.
 * connect_to opens the socket, optionally bound to a given source address and with a smaller
 * receive buffer, and TlsClient wraps it in an OpenSSL session checked against the given CA file
 * and host name. Bytes read by answers and receive pile up in pending_, from which answers cuts
 * whole HTTP replies by their head and Content-Length, so leftover bytes carry over to the next
 * call. SilentConnection sends nothing and only checks whether the server closed it.
 */
#include "tls_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>

namespace tarvo::testing {
namespace {

// Returns -1 on any failure, closing the socket first; only a five-second send timeout is set, so
// reads are polled before they are made.
int connect_to(int port, const std::string& source = {}, int receive_buffer = 0) {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0) return -1;
    // Before connecting: the window is agreed in the handshake.
    if (receive_buffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receive_buffer, sizeof receive_buffer);
    if (!source.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        // Binding before connect fixes the address the server sees; an address that does not parse
        // fails like a refused bind.
        if (inet_pton(AF_INET, source.c_str(), &from.sin_addr) != 1 ||
            ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            ::close(fd);
            return -1;
        }
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
    return fd;
}

}  // namespace

TlsClient::TlsClient(int port, const std::string& ca_file, const std::string& source, ClientTuning tuning) {
    // A write to a connection the server has closed is an error, not the end of the test.
    signal(SIGPIPE, SIG_IGN);
    fd_ = connect_to(port, source, tuning.receive_buffer);
    // On failure fd_ stays negative and ssl_ null, so send returns false, readable false, answers
    // an empty list and receive 0.
    if (fd_ < 0) return;
    ctx_ = SSL_CTX_new(TLS_client_method());
    if (tuning.max_version) SSL_CTX_set_max_proto_version(ctx_, tuning.max_version);
    SSL_CTX_load_verify_locations(ctx_, ca_file.c_str(), nullptr);
    SSL_CTX_set_verify(ctx_, SSL_VERIFY_PEER, nullptr);
    SSL* ssl = SSL_new(ctx_);
    SSL_set_fd(ssl, fd_);
    SSL_set_tlsext_host_name(ssl, "tarvo.localhost");
    // A failed handshake leaves ssl_ null while the socket stays open until destruction.
    if (SSL_connect(ssl) == 1)
        ssl_ = ssl;
    else
        SSL_free(ssl);
}

TlsClient::~TlsClient() {
    if (ssl_) SSL_free(ssl_);
    if (ctx_) SSL_CTX_free(ctx_);
    if (fd_ >= 0) ::close(fd_);
}

bool TlsClient::send(std::string_view bytes) {
    while (ssl_ && !bytes.empty()) {
        // At most 1 MiB per write; a partial write shortens the view and the loop goes on, while
        // any non-positive result gives false.
        const int n = SSL_write(ssl_, bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20)));
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return ssl_ != nullptr;
}

bool TlsClient::readable(std::chrono::milliseconds wait) const {
    if (!ssl_) return false;
    if (SSL_pending(ssl_) > 0 || !pending_.empty()) return true;
    // Records that carry no data (TLS 1.3 session tickets) do not count.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(std::max<long>(0, left.count()))) <= 0) return false;
        // Non-blocking only for the peek, so a record with no data yields WANT_READ instead of
        // blocking; the old flags come back before the result is judged.
        const int flags = fcntl(fd_, F_GETFL);
        fcntl(fd_, F_SETFL, flags | O_NONBLOCK);
        char byte;
        const int n = SSL_peek(ssl_, &byte, 1);
        const int error = n > 0 ? SSL_ERROR_NONE : SSL_get_error(ssl_, n);
        fcntl(fd_, F_SETFL, flags);
        if (error != SSL_ERROR_WANT_READ) return true;  // data, or the end of the connection
        if (left.count() <= 0) return false;
    }
}

std::vector<RawAnswer> TlsClient::answers(std::size_t count, std::chrono::milliseconds quiet) {
    std::vector<RawAnswer> out;
    const auto parse_one = [&]() -> bool {
        const auto end = pending_.find("\r\n\r\n");
        if (end == std::string::npos) return false;
        RawAnswer answer;
        answer.head = pending_.substr(0, end);
        // The three characters after the first space, so "HTTP/1.1 204 No Content" gives 204.
        answer.status = std::atoi(answer.head.substr(answer.head.find(' ') + 1, 3).c_str());
        std::size_t length = 0;
        std::string lower = answer.head;
        for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Matched on a lowered copy, so any letter case counts; without the header the body is
        // taken as empty.
        if (const auto at = lower.find("content-length:"); at != std::string::npos)
            length = std::stoul(lower.substr(at + 15));
        // A 100 Continue reply has no body; its bytes are consumed but it is not returned.
        if (answer.status == 100) length = 0;
        if (pending_.size() < end + 4 + length) return false;
        answer.body = pending_.substr(end + 4, length);
        pending_.erase(0, end + 4 + length);
        if (answer.status != 100) out.push_back(std::move(answer));
        return true;
    };
    char buffer[16384];
    while (out.size() < count) {
        if (parse_one()) continue;
        // Stops once quiet passes with nothing to read or the connection ends, so fewer than count
        // replies may come back.
        if (!ssl_ || (SSL_pending(ssl_) == 0 && !readable(quiet))) break;
        const int n = SSL_read(ssl_, buffer, sizeof buffer);
        if (n <= 0) break;
        pending_.append(buffer, static_cast<std::size_t>(n));
    }
    return out;
}

std::size_t TlsClient::receive(std::size_t most, std::chrono::milliseconds quiet) {
    char buffer[16384];
    if (!ssl_ || (SSL_pending(ssl_) == 0 && !readable(quiet))) return 0;
    // One read of at most min(most, 16384) bytes, kept in pending_ for a later answers call.
    const int n = SSL_read(ssl_, buffer, static_cast<int>(std::min(most, sizeof buffer)));
    if (n <= 0) return 0;
    pending_.append(buffer, static_cast<std::size_t>(n));
    return static_cast<std::size_t>(n);
}

SilentConnection::SilentConnection(int port) : fd_(connect_to(port)) {}
SilentConnection::~SilentConnection() {
    if (fd_ >= 0) ::close(fd_);
}
bool SilentConnection::closed_by_server(std::chrono::milliseconds wait) const {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(wait.count())) <= 0) return false;
    char byte;
    // Peeking zero (an orderly close) or an error means closed; a byte from the server gives false
    // without consuming it.
    return ::recv(fd_, &byte, 1, MSG_PEEK) <= 0;
}

int port_of(const std::string& base) { return std::stoi(base.substr(base.rfind(':') + 1)); }

long server_memory_kib(int pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // stol skips the blanks and stops at the unit, so line "VmRSS:   1234 kB" with field "VmRSS:"
    // gives 1234; -1 when no line matches.
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0) return std::stol(line.substr(std::string(field).size()));
    return -1;
}

}  // namespace tarvo::testing
