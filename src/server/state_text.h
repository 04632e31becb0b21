#pragma once
// The state document of a save, read without building it: the text the page
// sent is checked (JSON, nesting, the lists' elements, no NUL in texts),
// mended (a lone UTF-16 surrogate, as JSON.stringify writes a cut emoji,
// becomes U+FFFD) and kept as it came, minus its `revision`: the answer of
// GET "/api/state" puts the stored revision back in front.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "server/state_lists.h"

namespace tarvo::server {

// Deeper nesting than this is refused in every JSON body the server reads.
inline constexpr int kMaxJsonDepth = 512;
inline constexpr std::string_view kTooDeep = "O JSON enviado tem níveis demais uns dentro dos outros (mais de 512).";

// The `revision` of a body that opens with it, `{"revision":N,`, as the page
// writes it; none otherwise (the full read then finds it wherever it is).
std::optional<std::int64_t> leading_revision(std::string_view body);

// Where the parts of a state document that an operator's save is compared by
// sit in its text, found by the reader's one pass: records are compared by
// their bytes and their `id` without building a tree of either document.
struct TextSpan {
    std::size_t begin = 0, end = 0;
    bool present() const { return end > begin; }
};

// One record of a record list. Records that are equal as JSON values have
// equal `same` when both know it (numbers by value, 7 and 7.0 alike; texts
// unescaped), so a difference proves them different; `group` sorts records
// by their `id` exactly as the rights check's matching does.
struct RecordSpot {
    TextSpan text;
    TextSpan id;  // the value of its last `id` member
    enum class Id : std::uint8_t { None, Number, Text, Other } id_kind = Id::None;
    std::uint64_t group = 0;  // numbers: the double's bits; texts: a hash of the text
    std::uint64_t same = 0;
    bool same_known = true;
};

struct DocumentIndex {
    std::shared_ptr<const void> keep;  // owns the text
    std::string_view text;
    // Per entry of kStateLists: the records of a record list as the page reads
    // it (a settings list that is not a list has none), and the last value of
    // every list's key.
    std::vector<RecordSpot> records[std::size(kStateLists)];
    TextSpan values[std::size(kStateLists)];
    bool has_settings = false;
    TextSpan company_cnpjs;
    std::string_view at(const TextSpan& span) const { return text.substr(span.begin, span.end - span.begin); }
};

// The index of a stored document's text (a copy of it is kept), or none when
// it is not a document the reader takes.
std::optional<DocumentIndex> index_document(std::string_view document);

class StateText {
public:
    std::int64_t revision() const { return revision_; }
    // The text to store: an object that starts with `{`, without `revision`.
    std::string_view document() const { return std::string_view(buffer_).substr(start_); }
    // The answer of GET "/api/state" at `revision`, made in the same buffer.
    std::string into_answer(std::int64_t revision) &&;
    // Where the records sit in document(); none when the text was rebuilt.
    const std::optional<DocumentIndex>& index() const { return index_; }
    std::optional<DocumentIndex> take_index() { return std::move(index_); }

private:
    friend class StateReader;
    std::optional<DocumentIndex> index_;
    std::int64_t revision_ = 0;
    std::string buffer_;  // room for the answer's prefix, then the document
    std::size_t start_ = 0;
};

// Told, in a read of a body that opens with its revision, where the
// document to store lies once its bytes are final and before they are
// checked. `release` comes before those bytes change or go, and at the
// latest as the read returns; a text read this way keeps them in place (it
// is the one with an index).
struct EarlyDocument {
    std::function<void(std::int64_t revision, std::string_view document)> settled;
    std::function<void()> release;
};

// Reads one save at a time; keeps the parser's buffers from one save to the
// next, so a large document is not allocated and faulted in again each time.
class StateReader {
public:
    // A document of `split_from` bytes or more that opens with its revision
    // has its lists and its settings checked at once on threads of their
    // own (kept from one read to the next), with the same outcome as one
    // pass over it.
    static constexpr std::size_t kSplitFrom = 1024 * 1024;
    explicit StateReader(std::size_t split_from = kSplitFrom);
    ~StateReader();
    StateReader(const StateReader&) = delete;
    StateReader& operator=(const StateReader&) = delete;

    Result<StateText> read(std::string_view body, const EarlyDocument* early = nullptr);
    // The same, reading the body in its own string where it can: no copy of
    // a large document (capacity for the parser's padding past its end
    // spares the one copy it needs otherwise).
    Result<StateText> read(std::string&& body, const EarlyDocument* early = nullptr);

private:
    struct Parser;
    std::unique_ptr<Parser> parser_;
};

}  // namespace tarvo::server
