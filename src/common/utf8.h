#pragma once
// Walking UTF-8 text by characters.
#include <cstddef>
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

}  // namespace tarvo
