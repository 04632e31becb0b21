#include "host/bridge_protocol.h"

#include <sodium.h>

#include <algorithm>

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

bool ByteUploads::put(std::string_view token, std::vector<std::uint8_t> bytes) {
    const bool hex_token = token.size() == 32 && std::all_of(token.begin(), token.end(), [](char c) {
        return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
    });
    if (!hex_token || bytes.size() > room()) return false;
    const auto [at, added] = pending_.try_emplace(std::string(token), std::move(bytes));
    if (added) held_ += at->second.size();
    return added;
}

std::optional<std::vector<std::uint8_t>> ByteUploads::take(std::string_view token) {
    const auto found = pending_.find(std::string(token));
    if (found == pending_.end()) return std::nullopt;
    std::vector<std::uint8_t> bytes = std::move(found->second);
    pending_.erase(found);
    held_ -= bytes.size();
    return bytes;
}

std::optional<std::vector<std::uint8_t>> ByteUploads::take_joined(std::string_view tokens) {
    std::vector<std::vector<std::uint8_t>> pieces;
    bool missing = false;
    for (;;) {
        const auto plus = tokens.find('+');
        std::optional<std::vector<std::uint8_t>> piece = take(tokens.substr(0, plus));
        if (piece) pieces.push_back(std::move(*piece));
        else missing = true;
        if (plus == std::string_view::npos) break;
        tokens.remove_prefix(plus + 1);
    }
    if (missing) return std::nullopt;
    if (pieces.size() == 1) return std::move(pieces.front());
    std::size_t total = 0;
    for (const auto& piece : pieces) total += piece.size();
    std::vector<std::uint8_t> joined;
    joined.reserve(total);
    for (const auto& piece : pieces) joined.insert(joined.end(), piece.begin(), piece.end());
    return joined;
}

}  // namespace tarvo
