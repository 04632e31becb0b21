#pragma once
// The state document of a save, read without building it: the text the page
// sent is checked (JSON, nesting, the lists' elements, no NUL in texts),
// mended (a lone UTF-16 surrogate, as JSON.stringify writes a cut emoji,
// becomes U+FFFD) and kept as it came, minus its `revision`: the answer of
// GET "/api/state" puts the stored revision back in front.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tarvo::server {

// Deeper nesting than this is refused in every JSON body the server reads.
inline constexpr int kMaxJsonDepth = 512;
inline constexpr std::string_view kTooDeep = "O JSON enviado tem níveis demais uns dentro dos outros (mais de 512).";

// The `revision` of a body that opens with it, `{"revision":N,`, as the page
// writes it; none otherwise (the full read then finds it wherever it is).
std::optional<std::int64_t> leading_revision(std::string_view body);

class StateText {
public:
    std::int64_t revision() const { return revision_; }
    // The text to store: an object that starts with `{`, without `revision`.
    std::string_view document() const { return std::string_view(buffer_).substr(start_); }
    // The answer of GET "/api/state" at `revision`, made in the same buffer.
    std::string into_answer(std::int64_t revision) &&;

private:
    friend class StateReader;
    std::int64_t revision_ = 0;
    std::string buffer_;  // room for the answer's prefix, then the document
    std::size_t start_ = 0;
};

// Reads one save at a time; keeps the parser's buffers from one save to the
// next, so a large document is not allocated and faulted in again each time.
class StateReader {
public:
    StateReader();
    ~StateReader();
    StateReader(const StateReader&) = delete;
    StateReader& operator=(const StateReader&) = delete;

    Result<StateText> read(std::string_view body);

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace tarvo::server
