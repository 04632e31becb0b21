#include "host/bridge_protocol.h"

#include <sodium.h>

#include <algorithm>
#include <iterator>

#include "common/hex.h"
#include "common/utf8.h"

namespace tarvo {

std::string fresh_token() {
    unsigned char bytes[16];
    randombytes_buf(bytes, sizeof bytes);
    return hex(bytes, sizeof bytes);
}

namespace {

// The part of `text` from `offset`, and where the next one starts.
std::size_t part_end(const std::string& text, std::size_t offset) {
    return utf8_part_end(text, offset, std::min(text.size(), offset + kReplyPart));
}

}  // namespace

ReplyPart LongReplies::start(std::string text) {
    const std::string token = fresh_token();
    Pending& pending = pending_[token];
    pending.text = std::move(text);
    return *next(token);
}

std::optional<ReplyPart> LongReplies::next(std::string_view token) {
    const std::string key(token);
    auto found = pending_.find(key);
    if (found == pending_.end()) return std::nullopt;
    Pending& pending = found->second;
    const std::size_t end = part_end(pending.text, pending.offset);
    ReplyPart reply{pending.text.substr(pending.offset, end - pending.offset), end == pending.text.size() ? "" : key};
    pending.offset = end;
    if (pending.offset == pending.text.size()) pending_.erase(found);
    return reply;
}

CallPart LongCalls::receive(std::string_view part) {
    const auto token_end = part.find('\n');
    if (token_end == std::string_view::npos || part.size() < token_end + 3 || part[token_end + 2] != '\n')
        return {CallPart::Kind::Invalid, {}};
    const std::string token(part.substr(0, token_end));
    const bool last = part[token_end + 1] == '1';
    std::string& text = pending_[token];
    const std::string_view piece = part.substr(token_end + 3);
    if (text.size() + piece.size() > max_text_) {
        pending_.erase(token);
        return {CallPart::Kind::TooLarge, {}};
    }
    text.append(piece);
    if (!last) return {CallPart::Kind::Pending, {}};
    CallPart whole{CallPart::Kind::Complete, std::move(text)};
    pending_.erase(token);
    return whole;
}

namespace {

bool hex_token(std::string_view token) {
    return token.size() == 32 && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
}

// Plain decimal digits, at most 15 of them (far past any upload's size).
std::optional<std::size_t> decimal(std::string_view digits) {
    if (digits.empty() || digits.size() > 15) return std::nullopt;
    std::size_t value = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::size_t>(c - '0');
    }
    return value;
}

}  // namespace

std::optional<PieceAddress> parse_piece_address(std::string_view text) {
    const auto first = text.find('/');
    const auto second = first == std::string_view::npos ? first : text.find('/', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const auto offset = decimal(text.substr(first + 1, second - first - 1));
    const auto total = decimal(text.substr(second + 1));
    if (!offset || !total) return std::nullopt;
    return PieceAddress{text.substr(0, first), *offset, *total};
}

std::optional<std::uint8_t*> ByteUploads::piece(std::string_view token, std::size_t total, std::size_t offset) {
    if (!hex_token(token)) return std::nullopt;
    auto found = pending_.find(std::string(token));
    // A piece that does not fit spoils its array: only the page's own relay
    // knows the token, so such a piece means the array is not what it sent.
    if (offset >= total && !(offset == 0 && total == 0)) {
        drop(token);
        return std::nullopt;
    }
    if (found == pending_.end()) {
        if (total > room()) return std::nullopt;
        found = pending_.try_emplace(std::string(token)).first;
        // Sized once: every piece is written where it belongs, never moved.
        found->second.bytes.resize(total);
        held_ += total;
    }
    Pending& array = found->second;
    if (array.dropped) return std::nullopt;
    if (array.bytes.size() != total || !array.pieces.try_emplace(offset, 0).second) {
        drop(token);
        return std::nullopt;
    }
    return array.bytes.data() + offset;
}

bool ByteUploads::received(std::string_view token, std::size_t offset, std::size_t length) {
    const auto found = pending_.find(std::string(token));
    if (found == pending_.end()) return false;
    Pending& array = found->second;
    const auto at = array.pieces.find(offset);
    if (array.dropped || at == array.pieces.end() || length > array.bytes.size() - offset) {
        drop(token);
        return false;
    }
    at->second = length;
    // A piece reaching into the next one's start, or a later one reaching
    // into this one, overlaps.
    const auto next = std::next(at);
    const bool into_next = next != array.pieces.end() && offset + length > next->first;
    const bool from_previous = at != array.pieces.begin() && std::prev(at)->first + std::prev(at)->second > offset;
    if (into_next || from_previous) {
        drop(token);
        return false;
    }
    return true;
}

void ByteUploads::drop(std::string_view token) {
    const auto found = pending_.find(std::string(token));
    if (found == pending_.end() || found->second.dropped) return;
    // Kept, marked, so that a late piece of it is refused too; the bytes go.
    held_ -= found->second.bytes.size();
    found->second.bytes = {};
    found->second.dropped = true;
}

std::optional<std::vector<std::uint8_t>> ByteUploads::take(std::string_view token) {
    const auto found = pending_.find(std::string(token));
    if (found == pending_.end()) return std::nullopt;
    Pending array = std::move(found->second);
    pending_.erase(found);
    if (array.dropped) return std::nullopt;
    held_ -= array.bytes.size();
    // Whole: the pieces follow one another from the start to the end.
    std::size_t end = 0;
    for (const auto& [offset, length] : array.pieces) {
        if (offset != end) return std::nullopt;
        end = offset + length;
    }
    if (end != array.bytes.size()) return std::nullopt;
    return std::move(array.bytes);
}

}  // namespace tarvo
