/*
 * Writes audit lines to a caller's sink or, without one, to stderr, and quotes client-chosen text
 * so that it can sit inside such a line.
 */
#include "server/audit_log.h"

#include <cstdio>

namespace tarvo::server {

void log_event(const LogSink& sink, const std::string& line) {
    if (sink) {
        sink(line);
        return;
    }
    // One call per line: lines of parallel requests do not interleave.
    std::fprintf(stderr, "tarvo-server: %s\n", line.c_str());
}

std::string quote_for_log(std::string_view text) {
    constexpr std::size_t kMax = 64;
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size() && i < kMax; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Control bytes, DEL, the quote and the backslash become \xNN (a newline becomes \x0a), so
        // the text can neither end the line nor close its quotes.
        if (c < 0x20 || c == 0x7f || c == '"' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02x", c);
            out += escaped;
        } else {
            out += static_cast<char>(c);
        }
    }
    if (text.size() > kMax) out += "…";
    return out + "\"";
}

}  // namespace tarvo::server
