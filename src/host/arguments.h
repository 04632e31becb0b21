#pragma once
// Reading command arguments: the page sends one JSON object; each command
// reads its keys in a fixed order with the rules of its argument types.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "host/command_call.h"

namespace tarvo {

struct ArgumentValue {
    enum class Kind { Null, Bool, Number, String, Array, Object };
    Kind kind = Kind::Null;
    bool boolean = false;
    std::string text;
    // For byte arrays (either form): the bytes, or why they are refused.
    std::vector<std::uint8_t> bytes;
    std::string bytes_refusal;
};

struct Arguments {
    std::map<std::string, ArgumentValue, std::less<>> members;
};

// Parses the arguments object. A byte array is either a JSON array of
// integers 0-255, read element by element straight into bytes, or the compact
// form the bridge sends, {"$bytes":"<standard base64 with padding>"}, decoded
// in one pass; a document of many megabytes never becomes a tree of values.
// Invalid JSON or a non-object answers a message.
Result<Arguments> parse_arguments(std::string_view json);
// The same, with the byte arrays that crossed as binary beside the text: each
// becomes the member its key names. A key that is not a text, that the text
// holds already or that comes twice makes the call invalid.
Result<Arguments> parse_arguments(std::string_view json, BinaryArguments binary);

// The readers answer the value or the host's message naming the command, the
// key and the reason.
Result<std::string> read_string(const Arguments& args, std::string_view command, std::string_view key);
Result<std::optional<std::string>> read_optional_string(const Arguments& args, std::string_view command,
                                                        std::string_view key);
Result<bool> read_bool(const Arguments& args, std::string_view command, std::string_view key);
Result<std::vector<std::uint8_t>> read_bytes(Arguments& args, std::string_view command, std::string_view key);

std::string argument_message(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace tarvo
