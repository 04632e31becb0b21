#pragma once
// Writes a large answer over an established TLS connection with each record
// encrypted straight into the socket. Asio's stream encrypts into a memory
// BIO pair and copies every record twice before its own send; for answers of
// many records those copies and the per-record operations cost more than
// the encryption.
#include <utility>  // before Asio: its awaitable header needs std::exchange

#include <boost/asio/awaitable.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <boost/system/error_code.hpp>
#include <cstddef>
#include <span>
#include <string_view>

namespace tarvo::server {

using TlsStream = boost::beast::ssl_stream<boost::asio::ip::tcp::socket>;

// The most application data one TLS record carries.
inline constexpr std::size_t kTlsRecord = 16 * 1024;

// Sends `pieces` in order as application data. Must be the only operation
// on the stream while it runs; afterwards the stream reads, writes and shuts
// down as before. When the stream still holds output of its own (or the
// handshake is not done) it writes through the stream instead. On an error
// the socket is closed: a record may have gone out in part.
boost::asio::awaitable<boost::system::error_code> write_tls_direct(TlsStream& stream,
                                                                   std::span<const std::string_view> pieces);

}  // namespace tarvo::server
