#pragma once
// Long messages across the bridge, without a display: a long answer leaves in
// parts, one per request of the isolated world; a long call arrives in parts
// "<token>\n<1 when last>\n<text>" and is put together again. The window turns
// the results into script values.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "host/bridge_scripts.h"

namespace tarvo {

// Parts of a long answer, in bytes, cut at a character boundary.
inline constexpr std::size_t kReplyPart = kMessagePart;
// What a call may grow to in parts: the largest document (100 MiB) written
// as a JSON array of byte values, with room to spare.
inline constexpr std::size_t kMaxCallText = 512 * 1024 * 1024;

// 32 hexadecimal digits from the system's random source.
std::string fresh_token();

struct ReplyPart {
    std::string part;
    std::string next;  // the token for the rest; "" when this is the last part
};

// Long answers being handed over part by part, by token.
class LongReplies {
public:
    // Keeps `text` under a fresh token and answers its first part.
    ReplyPart start(std::string text);
    // The next part under `token`, or none when there is no such answer.
    std::optional<ReplyPart> next(std::string_view token);
    // A new document has no use for the answers to the one before.
    void clear() { pending_.clear(); }
    std::size_t size() const { return pending_.size(); }

private:
    struct Pending {
        std::string text;
        std::size_t offset = 0;  // where the next part starts
    };
    std::unordered_map<std::string, Pending> pending_;
};

struct CallPart {
    enum class Kind { Invalid, TooLarge, Pending, Complete };
    Kind kind = Kind::Invalid;
    std::string whole;  // the call "name\nargs" once Complete
};

// Long calls being received part by part, by the page's token.
class LongCalls {
public:
    explicit LongCalls(std::size_t max_text = kMaxCallText) : max_text_(max_text) {}
    // One part "<token>\n<last>\n<text>"; a call that grows past the limit is dropped.
    CallPart receive(std::string_view part);
    void clear() { pending_.clear(); }
    std::size_t size() const { return pending_.size(); }

private:
    std::size_t max_text_;
    std::unordered_map<std::string, std::string> pending_;
};

// Where one posted piece belongs: the text after kBytesPath,
// "<token>/<offset>/<total>" with both numbers in plain decimal digits.
struct PieceAddress {
    std::string_view token;
    std::size_t offset = 0;
    std::size_t total = 0;
};
std::optional<PieceAddress> parse_piece_address(std::string_view text);

// Byte arrays the page posts to the application's own address just before
// the call that names them: binary, where a script message would carry them
// as text. A long array goes in pieces posted side by side, each to
// kBytesPath + "<token>/<offset>/<total>", and each lands in place in the
// one buffer of its array, sized once. The call names the array by its
// token; it is given out once, and only when every byte came exactly once.
class ByteUploads {
public:
    explicit ByteUploads(std::size_t max_bytes = kMaxCallText) : max_bytes_(max_bytes) {}
    // Where the piece starting at `offset` of the array `token` of `total`
    // bytes is to be written (room for total - offset bytes), or none: a
    // token that is not 32 hexadecimal digits, an array that would grow the
    // uploads past the limit or was dropped already, and, dropping the
    // array, a total other than its first piece gave, an offset at or past
    // the end (0 of an empty array is fine) or an offset taken already.
    std::optional<std::uint8_t*> piece(std::string_view token, std::size_t total, std::size_t offset);
    // The piece at `offset` came whole in `length` bytes; false, and the
    // array dropped, when it runs into another piece.
    bool received(std::string_view token, std::size_t offset, std::size_t length);
    // A piece that failed: its array goes.
    void drop(std::string_view token);
    // The array, when every byte came exactly once; it goes either way.
    std::optional<std::vector<std::uint8_t>> take(std::string_view token);
    // Room left for a further array.
    std::size_t room() const { return max_bytes_ - held_; }
    void clear() {
        pending_.clear();
        held_ = 0;
    }
    std::size_t size() const { return pending_.size(); }

private:
    struct Pending {
        std::vector<std::uint8_t> bytes;
        std::map<std::size_t, std::size_t> pieces;  // offset → length, 0 until received
        bool dropped = false;
    };
    std::size_t max_bytes_;
    std::size_t held_ = 0;
    std::unordered_map<std::string, Pending> pending_;
};

}  // namespace tarvo
