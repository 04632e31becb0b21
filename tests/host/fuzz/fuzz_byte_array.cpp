// Fuzzes the argument reader against the JSON library as an oracle: both
// must agree on what is a JSON object, and the byte-array reader must accept
// exactly the arrays of integers from 0 to 255 and the objects
// {"$bytes": <strict standard base64>}, with the same bytes.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/arguments.h"

namespace {

// Strict standard base64: groups of four, padding only at the end, unused
// bits zero.
bool base64_bytes(const std::string& text, std::vector<std::uint8_t>& out) {
    static constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    if (text.size() % 4 != 0) return false;
    for (std::size_t at = 0; at < text.size(); at += 4) {
        const bool last = at + 4 == text.size();
        std::size_t padding = 0;
        std::uint32_t group = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            const char c = text[at + i];
            if (c == '=') {
                if (!last || i < 2) return false;
                ++padding;
                group <<= 6;
                continue;
            }
            if (padding) return false;
            const auto digit = alphabet.find(c);
            if (digit == std::string_view::npos) return false;
            group = group << 6 | static_cast<std::uint32_t>(digit);
        }
        if ((padding == 1 && (group & 0xFF)) || (padding == 2 && (group & 0xFFFF))) return false;
        out.push_back(static_cast<std::uint8_t>(group >> 16));
        if (padding < 2) out.push_back(static_cast<std::uint8_t>(group >> 8));
        if (padding < 1) out.push_back(static_cast<std::uint8_t>(group));
    }
    return true;
}

bool is_byte_array(const nlohmann::json& value, std::vector<std::uint8_t>& out) {
    if (value.is_object() && value.size() == 1 && value.contains("$bytes") && value["$bytes"].is_string())
        return base64_bytes(value["$bytes"].get<std::string>(), out);
    if (!value.is_array()) return false;
    for (const auto& element : value) {
        if (!element.is_number_unsigned() || element.get<std::uint64_t>() > 255) return false;
        out.push_back(static_cast<std::uint8_t>(element.get<std::uint64_t>()));
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = tarvo::parse_arguments(text);

    // The library reads a NUL byte as the end of its input; JSON has none.
    if (text.find('\0') != std::string_view::npos) {
        if (parsed.ok()) std::abort();
        return 0;
    }
    nlohmann::json oracle;
    try {
        oracle = nlohmann::json::parse(text);
    } catch (const nlohmann::json::out_of_range&) {
        return 0;  // numbers beyond double range: the reader need not decode them
    } catch (const nlohmann::json::exception&) {
        if (parsed.ok()) std::abort();  // accepted what is no JSON
        return 0;
    }
    if (text.size() >= 3 && text.substr(0, 3) == "\xEF\xBB\xBF") return 0;  // the library skips a BOM
    if (!oracle.is_object()) {
        if (parsed.ok()) std::abort();
        return 0;
    }
    if (!parsed.ok()) std::abort();  // refused a valid object
    for (auto& [key, value] : oracle.items()) {
        std::vector<std::uint8_t> expected;
        const bool bytes = is_byte_array(value, expected);
        auto read = tarvo::read_bytes(*parsed.value, "fuzz", key);
        if (read.ok() != bytes) std::abort();
        if (bytes && *read.value != expected) std::abort();
        auto text_value = tarvo::read_string(*parsed.value, "fuzz", key);
        if (text_value.ok() != value.is_string()) std::abort();
        if (value.is_string() && *text_value.value != value.get<std::string>()) std::abort();
    }
    return 0;
}
