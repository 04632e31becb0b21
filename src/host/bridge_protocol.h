#pragma once
// Long messages across the bridge, without a display: a long answer leaves in
// parts, one per request of the isolated world; a long call arrives in parts
// "<token>\n<1 when last>\n<text>" and is put together again. The window turns
// the results into script values.
#include <cstddef>
#include <cstdint>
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

// Byte arrays the page posts to the application's own address (kBytesPath +
// a token of its own) just before the call that names them: binary, where a
// script message would carry them as text. A long array goes in pieces, one
// token each, posted side by side. Each token takes one upload, the first,
// and is given out once.
class ByteUploads {
public:
    explicit ByteUploads(std::size_t max_bytes = kMaxCallText) : max_bytes_(max_bytes) {}
    // False for a token that is not 32 hexadecimal digits or is taken
    // already, and when the uploads waiting would grow past the limit.
    bool put(std::string_view token, std::vector<std::uint8_t> bytes);
    std::optional<std::vector<std::uint8_t>> take(std::string_view token);
    // The pieces named "<token>+<token>+…", joined in that order. Every named
    // piece is taken, also when one is missing (then none is answered).
    std::optional<std::vector<std::uint8_t>> take_joined(std::string_view tokens);
    // Room left for a further upload.
    std::size_t room() const { return max_bytes_ - held_; }
    void clear() {
        pending_.clear();
        held_ = 0;
    }
    std::size_t size() const { return pending_.size(); }

private:
    std::size_t max_bytes_;
    std::size_t held_ = 0;
    std::unordered_map<std::string, std::vector<std::uint8_t>> pending_;
};

}  // namespace tarvo
