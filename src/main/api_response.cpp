/*
 * Prepares an API answer for the page. lossy_utf8 turns arbitrary body bytes into valid UTF-8,
 * content_type_or_plain keeps only a printable content type, and to_json wraps status, body and
 * content type in a JSON object using json_string's escaping.
 */
#include "main/api_response.h"

#include <cstdint>

namespace tarvo {

std::string lossy_utf8(std::string_view bytes) {
    static constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t lead = s[i];
        if (lead < 0x80) {
            out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        std::size_t length = 0;
        // The narrowed bounds for E0, ED, F0 and F4 exclude overlong forms, the surrogate range
        // and code points above U+10FFFF.
        std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
        if (lead >= 0xC2 && lead <= 0xDF) length = 2;
        else if (lead == 0xE0) { length = 3; low = 0xA0; }
        else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
        else if (lead == 0xED) { length = 3; high = 0x9F; }
        else if (lead >= 0xEE && lead <= 0xEF) length = 3;
        else if (lead == 0xF0) { length = 4; low = 0x90; }
        else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
        else if (lead == 0xF4) { length = 4; high = 0x8F; }
        // C0, C1, F5 to FF and a stray continuation byte each give one replacement.
        if (length == 0) {
            out += kReplacement;
            ++i;
            continue;
        }
        // Take continuation bytes while they fit; a sequence cut short is one
        // ill-formed subpart and becomes a single replacement character.
        std::size_t taken = 1;
        while (taken < length && i + taken < n) {
            const std::uint8_t c = s[i + taken];
            const std::uint8_t lo = taken == 1 ? low : 0x80;
            const std::uint8_t hi = taken == 1 ? high : 0xBF;
            if (c < lo || c > hi) break;
            ++taken;
        }
        if (taken == length) out.append(bytes.substr(i, length));
        else out += kReplacement;
        // Example: E2 82 41 takes two bytes as one replacement, then 'A' is read on its own, since
        // i moves past only the bytes taken.
        i += taken;
    }
    return out;
}

std::string content_type_or_plain(const std::optional<std::string>& raw) {
    if (!raw) return "text/plain";
    for (unsigned char c : *raw)
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return "text/plain";
    return *raw;
}

std::string json_string(std::string_view text) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    out.push_back('"');
    return out;
}

// Keys are status, body and contentType, in that order.
std::string to_json(const ApiResponse& response) {
    return "{\"status\":" + std::to_string(response.status) + ",\"body\":" + json_string(response.body) +
           ",\"contentType\":" + json_string(response.content_type) + "}";
}

}  // namespace tarvo
