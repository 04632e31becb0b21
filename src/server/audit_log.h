#pragma once
// The lines an administrator reads to follow sign-ins and user changes: one
// line per event on the server's standard error, never a password or token.
#include <functional>
#include <string>
#include <string_view>

namespace tarvo::server {

using LogSink = std::function<void(const std::string& line)>;

// Writes "tarvo-server: " + line as one line (to stderr when `sink` is empty).
void log_event(const LogSink& sink, const std::string& line);

// Text a client chose (a user name), quoted, with control characters and
// quotes escaped and cut to 64 bytes, so that it cannot forge a log line.
std::string quote_for_log(std::string_view text);

}  // namespace tarvo::server
