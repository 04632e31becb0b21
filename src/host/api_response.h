#pragma once
// The answer of a forwarded API request, whatever its status.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tarvo {

struct ApiResponse {
    int status = 0;
    std::string body;          // valid UTF-8
    std::string content_type;  // never empty unless the server sent an empty value
};

// Decodes bytes as UTF-8, putting U+FFFD in place of each invalid sequence
// (each maximal ill-formed subpart, as decoders on the web do).
std::string lossy_utf8(std::string_view bytes);

// The first Content-Type value when every byte is a tab or visible ASCII
// (an empty value stays empty); "text/plain" when absent or otherwise.
std::string content_type_or_plain(const std::optional<std::string>& raw);

// {"status":N,"body":"...","contentType":"..."} with no blanks; only the
// quotation mark, the reverse solidus and control characters are escaped.
std::string to_json(const ApiResponse& response);

// A JSON string literal escaped as above.
std::string json_string(std::string_view text);

// Builds the JSON form of an ApiResponse while its body arrives: each chunk
// is decoded (lossy UTF-8) and escaped in one pass straight into the answer
// text, so the raw body is never held and the answer is encoded only once.
// The result equals to_json of the whole answer.
class AnswerEncoder {
public:
    // `expected` (the announced body size, when known) sizes the buffer once.
    void start(int status, std::size_t expected = 0);
    void append(std::string_view chunk);  // start() first
    std::string finish(std::string_view content_type);
    bool started() const { return started_; }
    std::size_t body_bytes() const { return body_bytes_; }

private:
    std::string out_;
    std::string carry_;  // a sequence cut by the end of the last chunk
    std::size_t body_bytes_ = 0;
    bool started_ = false;
};

}  // namespace tarvo
