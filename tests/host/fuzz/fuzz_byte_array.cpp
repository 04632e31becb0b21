// Fuzzes the argument reader against the JSON library as an oracle: both
// must agree on what is a JSON object, and the byte-array reader must accept
// exactly the arrays of integers from 0 to 255.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "host/arguments.h"

namespace {

bool is_byte_array(const nlohmann::json& value, std::vector<std::uint8_t>& out) {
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
