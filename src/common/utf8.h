#pragma once
// Walking UTF-8 text by characters: the one decoder every layer uses.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo {

// A byte that continues a character rather than starting one.
inline bool is_utf8_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Moves `end` back so that text[begin, end) does not cut a character in two;
// never below begin + 1, so a part always holds at least one byte.
inline std::size_t utf8_part_end(std::string_view text, std::size_t begin, std::size_t end) {
    while (end < text.size() && end > begin + 1 && is_utf8_continuation(static_cast<unsigned char>(text[end]))) --end;
    return end;
}

// One character read at a position. A well-formed sequence gives its code
// point and length. Anything else is not valid, and `length` is its maximal
// ill-formed subpart (at least one byte), the unit a replacement character
// stands for; `cut` says that subpart is a sequence the text ended before
// it was complete.
struct Utf8Step {
    char32_t code_point = 0;
    std::size_t length = 1;
    bool valid = false;
    bool cut = false;
};

// Decodes the character at `at` (< text.size()) by the well-formed byte
// sequences of UTF-8: no overlong forms, surrogates or points past U+10FFFF.
inline Utf8Step utf8_step(std::string_view text, std::size_t at) {
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(at);
    if (lead < 0x80) return {lead, 1, true, false};
    std::size_t length = 0;
    std::uint8_t low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) length = 2;
    else if (lead == 0xE0) length = 3, low = 0xA0;
    else if (lead >= 0xE1 && lead <= 0xEC) length = 3;
    else if (lead == 0xED) length = 3, high = 0x9F;
    else if (lead >= 0xEE && lead <= 0xEF) length = 3;
    else if (lead == 0xF0) length = 4, low = 0x90;
    else if (lead >= 0xF1 && lead <= 0xF3) length = 4;
    else if (lead == 0xF4) length = 4, high = 0x8F;
    if (length == 0) return {};
    char32_t point = lead & (0x7F >> length);
    std::size_t taken = 1;
    for (; taken < length && at + taken < text.size(); ++taken) {
        const std::uint8_t next = byte(at + taken);
        if (next < (taken == 1 ? low : 0x80) || next > (taken == 1 ? high : 0xBF)) break;
        point = (point << 6) | (next & 0x3F);
    }
    if (taken < length) return {0, taken, false, at + taken == text.size()};
    return {point, length, true, false};
}

inline void append_utf8(std::string& out, char32_t point) {
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// Characters of well-formed text (every byte that starts one).
inline std::size_t utf8_length(std::string_view text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return !is_utf8_continuation(static_cast<unsigned char>(c)); }));
}

}  // namespace tarvo
