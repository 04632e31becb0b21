#pragma once
// Lower-case hexadecimal text of bytes.
#include <cstddef>
#include <string>

namespace tarvo {

// Appends the two digits of `byte`.
inline void append_hex(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out.push_back(kDigits[byte >> 4]);
    out.push_back(kDigits[byte & 0xF]);
}

inline std::string hex(const unsigned char* bytes, std::size_t size) {
    std::string text;
    text.reserve(2 * size);
    for (std::size_t i = 0; i < size; ++i) append_hex(text, bytes[i]);
    return text;
}

}  // namespace tarvo
