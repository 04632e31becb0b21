/*
 * Turns API answers into the JSON text {status, body, contentType}, with the body decoded as lossy
 * UTF-8. to_json builds it from a whole ApiResponse, while AnswerEncoder builds the same text
 * chunk by chunk: start writes the status, append decodes each chunk and carries a cut trailing
 * sequence into the next, and finish flushes that carry and closes the object.
 */
#include "host/api_response.h"

#include <cstdint>

#include "common/hex.h"
#include "common/utf8.h"

namespace tarvo {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void append_escaped(std::string& out, unsigned char c) {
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
                append_hex(out, c);
            } else {
                out.push_back(static_cast<char>(c));
            }
    }
}

// Decodes `bytes` into `out` (JSON-escaped when `escape`), putting U+FFFD in
// place of each maximal ill-formed subpart. Unless `final`, it stops before a
// last sequence that is valid so far but cut short by the end of the input,
// and answers how many bytes it consumed.
std::size_t decode_lossy(std::string& out, std::string_view bytes, bool escape, bool final) {
    const auto* s = reinterpret_cast<const std::uint8_t*>(bytes.data());
    const std::size_t n = bytes.size();
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t lead = s[i];
        // ASCII bytes skip utf8_step entirely.
        if (lead < 0x80) {
            if (escape) append_escaped(out, lead);
            else out.push_back(static_cast<char>(lead));
            ++i;
            continue;
        }
        const Utf8Step step = utf8_step(bytes, i);
        if (step.cut && !final) return i;  // the next chunk may complete it
        if (step.valid) out.append(bytes.substr(i, step.length));
        else out += kReplacement;
        i += step.length;
    }
    return n;
}

}  // namespace

std::string lossy_utf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    decode_lossy(out, bytes, false, true);
    return out;
}

// An absent header, or one with any byte outside printable ASCII except tab, falls back to
// text/plain.
std::string content_type_or_plain(const std::optional<std::string>& raw) {
    if (!raw) return "text/plain";
    for (unsigned char c : *raw)
        if (c != '\t' && (c < 0x20 || c > 0x7E)) return "text/plain";
    return *raw;
}

std::string json_string(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (unsigned char c : text) append_escaped(out, c);
    out.push_back('"');
    return out;
}

std::string to_json(const ApiResponse& response) {
    return "{\"status\":" + std::to_string(response.status) + ",\"body\":" + json_string(response.body) +
           ",\"contentType\":" + json_string(response.content_type) + "}";
}

void AnswerEncoder::start(int status, std::size_t expected) {
    started_ = true;
    out_.clear();
    // Example: an expected 8000 bytes reserves 8000 + 1000 + 64 = 9064.
    out_.reserve(expected + expected / 8 + 64);  // room for some escapes
    out_ += "{\"status\":" + std::to_string(status) + ",\"body\":\"";
}

void AnswerEncoder::append(std::string_view chunk) {
    body_bytes_ += chunk.size();
    // A chunk with no carry is decoded directly; otherwise the carried bytes are joined to it so a
    // sequence split across chunks decodes whole.
    if (carry_.empty()) {
        carry_ = chunk.substr(decode_lossy(out_, chunk, true, false));
        return;
    }
    const std::string joined = carry_ + std::string(chunk);
    carry_ = joined.substr(decode_lossy(out_, joined, true, false));
}

std::string AnswerEncoder::finish(std::string_view content_type) {
    // With final set, a leftover cut sequence becomes U+FFFD instead of being carried.
    decode_lossy(out_, carry_, true, true);
    carry_.clear();
    out_ += "\",\"contentType\":";
    out_ += json_string(content_type);
    out_ += "}";
    // The buffer is moved out, so the encoder holds no usable output afterwards.
    return std::move(out_);
}

}  // namespace tarvo
