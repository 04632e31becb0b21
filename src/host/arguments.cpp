/*
 * Parses a command's arguments object with a hand-written scanner that walks the text itself. It
 * hands only scalars, strings and non-byte values to the JSON library, and turns integer arrays
 * and the {"$bytes":...} form straight into byte vectors. A byte array that breaks the rules does
 * not fail the call: its first reason is kept in bytes_refusal and surfaces only when read_bytes
 * asks for that key. Malformed JSON anywhere throws the internal Invalid marker, which
 * parse_arguments turns into one fixed message. The read_ functions then check each key's kind and
 * word their refusals through argument_message.
 */
#include "host/arguments.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <nlohmann/json.hpp>
#include <optional>

namespace tarvo {
namespace {

// Caps the up-front reserve in parse_array. Below the cap, half the remaining text is used,
// because every element takes at least one digit plus a separator.
constexpr std::size_t kReserveAhead = 1024 * 1024;

// The reasons land in bytes_refusal and are placed inside argument_message's sentence. Only the
// first one met in an array is kept.
constexpr std::string_view kReasonNegative = "lista de bytes com número negativo";
constexpr std::string_view kReasonAbove = "lista de bytes com número acima de 255";
constexpr std::string_view kReasonFraction = "lista de bytes com número com fração ou expoente";
constexpr std::string_view kReasonNotNumber = "lista de bytes com elemento que não é número";
constexpr std::string_view kReasonBase64 = "bytes em base64 malformados";

// The compact byte form must have this as its only member; any further member makes the value a
// plain Object.
constexpr std::string_view kBytesKey = "$bytes";
// The one message for every parse failure, whatever and wherever the fault; no position is
// reported.
constexpr std::string_view kInvalidArguments = "Os argumentos do comando não são um objeto JSON válido.";

// The value of each base64 digit; 0x40 for every other byte ('=' included:
// padding is handled where it may stand).
constexpr auto kBase64Digit = [] {
    // Digit values are 0 to 63, so bit 0x40 never appears in one. ORing four lookups and testing
    // that bit checks four characters at once.
    std::array<std::uint8_t, 256> table{};
    table.fill(0x40);
    constexpr std::string_view digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < digits.size(); ++i) table[static_cast<unsigned char>(digits[i])] = static_cast<std::uint8_t>(i);
    return table;
}();

// Thrown from any depth of the scanner. Only parse_arguments and the binary overload catch it.
struct Invalid {};

nlohmann::json decode_json(std::string_view token) {
    // The library ends its input at a NUL byte, which JSON never holds,
    // and skips a byte-order mark at its start, which no JSON value begins with.
    if (token.find('\0') != std::string_view::npos) throw Invalid{};
    if (token.substr(0, 3) == "\xEF\xBB\xBF") throw Invalid{};
    // Every library exception becomes Invalid, so callers need to catch a single type.
    try {
        return nlohmann::json::parse(token);
    } catch (const nlohmann::json::exception&) {
        throw Invalid{};
    }
}

// Finds the extent of each value by itself and leaves checking and decoding of everything except
// byte arrays to the JSON library. pos_ only moves forward, except when parse_bytes_object backs
// out.
class Scanner {
public:
    explicit Scanner(std::string_view text) : text_(text) {}

    // Duplicate keys are allowed and the last one wins through insert_or_assign. A trailing comma
    // fails, because parse_string then expects '"' and finds '}'.
    Arguments parse_object() {
        Arguments args;
        skip_ws();
        expect('{');
        skip_ws();
        if (peek() == '}') {
            ++pos_;
        } else {
            for (;;) {
                skip_ws();
                std::string key = parse_string();
                skip_ws();
                expect(':');
                skip_ws();
                args.members.insert_or_assign(std::move(key), parse_value());
                skip_ws();
                if (peek() == ',') {
                    ++pos_;
                    continue;
                }
                expect('}');
                break;
            }
        }
        skip_ws();
        // Anything after the closing brace other than whitespace makes the whole text invalid.
        if (pos_ != text_.size()) throw Invalid{};
        return args;
    }

private:
    // Past the end this returns '\0', which matches none of the characters the scanner looks for.
    // Every check therefore fails there without a bounds test of its own.
    char peek() const { return pos_ < text_.size() ? text_[pos_] : '\0'; }
    void expect(char c) {
        if (peek() != c) throw Invalid{};
        ++pos_;
    }
    void skip_ws() {
        while (pos_ < text_.size() &&
               (text_[pos_] == ' ' || text_[pos_] == '\t' || text_[pos_] == '\n' || text_[pos_] == '\r'))
            ++pos_;
    }

    // The extent of one string token; the JSON library decodes it.
    std::string parse_string() {
        const std::size_t start = pos_;
        skip_string();
        // The raw token, quotes and escapes included, goes to the library, which checks the
        // escapes and produces the text.
        return decode(text_.substr(start, pos_ - start)).get<std::string>();
    }

    static nlohmann::json decode(std::string_view token) { return decode_json(token); }

    // A backslash skips the byte after it, so an escaped quote does not end the string. A
    // backslash at the very end can leave pos_ one past the size, and peek then makes expect fail.
    void skip_string() {
        expect('"');
        while (pos_ < text_.size() && text_[pos_] != '"') pos_ += text_[pos_] == '\\' ? 2 : 1;
        expect('"');
    }

    // Finds the extent of any value (used for everything but byte arrays);
    // the JSON library then checks and decodes it.
    std::string_view skip_value() {
        // The string_view returned points into text_, so it lives only as long as the caller's
        // input.
        const std::size_t start = pos_;
        const char first = peek();
        if (first == '"') {
            skip_string();
        } else if (first == '{' || first == '[') {
            // Braces and brackets are counted alike, so a mismatch such as {] passes here and is
            // refused when the library decodes the token. Quotes inside are skipped with their
            // strings, so brackets in text are not counted.
            int depth = 0;
            do {
                if (pos_ >= text_.size()) throw Invalid{};
                const char c = text_[pos_];
                if (c == '"') {
                    skip_string();
                    continue;
                }
                if (c == '{' || c == '[') ++depth;
                else if (c == '}' || c == ']') --depth;
                ++pos_;
            } while (depth > 0);
        } else {
            // A scalar ends at a separator or whitespace. "tru e" yields "tru", which the library
            // refuses.
            while (pos_ < text_.size() && std::string_view(",}] \t\n\r").find(text_[pos_]) == std::string_view::npos)
                ++pos_;
        }
        const std::string_view token = text_.substr(start, pos_ - start);
        // An empty token means a value was missing, as in {"a":}: the scalar loop stops at once on
        // '}'.
        if (token.empty()) throw Invalid{};
        return token;
    }

    // Every array goes to parse_array, so an array of strings becomes an Array with a refusal
    // rather than an error. Numbers and objects keep only their kind, not their contents.
    ArgumentValue parse_value() {
        if (peek() == '[') return parse_array();
        if (peek() == '{')
            if (std::optional<ArgumentValue> bytes = parse_bytes_object()) return std::move(*bytes);
        const std::string_view token = skip_value();
        const nlohmann::json value = decode(token);
        ArgumentValue result;
        if (value.is_null()) result.kind = ArgumentValue::Kind::Null;
        else if (value.is_boolean()) {
            result.kind = ArgumentValue::Kind::Bool;
            result.boolean = value.get<bool>();
        } else if (value.is_number()) result.kind = ArgumentValue::Kind::Number;
        else if (value.is_string()) {
            result.kind = ArgumentValue::Kind::String;
            result.text = value.get<std::string>();
        } else if (const auto* encoded = bytes_object(value)) {
            return bytes_from_base64(*encoded);
        } else {
            result.kind = ArgumentValue::Kind::Object;
        }
        return result;
    }

    // The string of {"$bytes": "<base64>"} (exactly that one member), or none.
    static const std::string* bytes_object(const nlohmann::json& value) {
        if (!value.is_object() || value.size() != 1) return nullptr;
        const auto member = value.find(kBytesKey);
        return member != value.end() && member->is_string() ? member->get_ptr<const std::string*>() : nullptr;
    }

    // The kind is Array even when refused, so read_bytes reports the base64 reason instead of a
    // kind mismatch.
    static ArgumentValue bytes_from_base64(std::string_view encoded) {
        ArgumentValue result;
        result.kind = ArgumentValue::Kind::Array;
        if (!decode_base64(encoded, result.bytes)) {
            // decode_base64 may already have resized and partly filled the vector before it
            // failed.
            result.bytes.clear();
            refuse(result, kReasonBase64);
        }
        return result;
    }

    // Reads an array as bytes for as long as its elements are integers from
    // 0 to 255; the first other element names the refusal, the rest of the
    // array is still checked as JSON.
    ArgumentValue parse_array() {
        ArgumentValue result;
        result.kind = ArgumentValue::Kind::Array;
        expect('[');
        result.bytes.reserve(std::min(kReserveAhead, (text_.size() - pos_) / 2));
        skip_ws();
        if (peek() == ']') {
            ++pos_;
            return result;
        }
        // The hot loop of large documents: plain integers are read straight
        // from the text; everything else takes the general path.
        const char* const data = text_.data();
        const char* const end = data + text_.size();
        const auto is_ws = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
        for (;;) {
            const char* p = data + pos_;
            while (p < end && is_ws(*p)) ++p;
            // The fast path runs only until the first refusal. After that, elements go through
            // read_number or skip_value_checked, which still check the grammar but add no bytes.
            if (p < end && *p >= '0' && *p <= '9' && result.bytes_refusal.empty()) {
                const char* const start = p;
                unsigned number = static_cast<unsigned>(*p++ - '0');
                // A leading 0 ends the number, so "012" leaves pos_ at '1', and expect(']') then
                // throws: leading zeros are invalid.
                if (number != 0)
                    while (p < end && *p >= '0' && *p <= '9') {
                        // Growth stops once the value passes 255, so it can never overflow. For
                        // "1000" it goes 1, 10, 100, 1000, and any further digits are skipped; the
                        // largest reachable value is 2559.
                        if (number <= 255) number = number * 10 + static_cast<unsigned>(*p - '0');
                        ++p;
                    }
                // A fraction or exponent restarts at the first digit under the full grammar, which
                // records the fraction refusal.
                if (p < end && (*p == '.' || *p == 'e' || *p == 'E')) {
                    pos_ = static_cast<std::size_t>(start - data);
                    read_number(result);
                } else {
                    pos_ = static_cast<std::size_t>(p - data);
                    if (number > 255) refuse(result, kReasonAbove);
                    else result.bytes.push_back(static_cast<std::uint8_t>(number));
                }
            } else {
                pos_ = static_cast<std::size_t>(p - data);
                const char c = peek();
                if (c == '-' || (c >= '0' && c <= '9')) {
                    read_number(result);
                } else {
                    // Strings, literals, objects and nested arrays must still be valid JSON. A ']'
                    // right after a comma yields an empty token here and throws, so a trailing
                    // comma is invalid.
                    skip_value_checked();
                    refuse(result, kReasonNotNumber);
                }
            }
            p = data + pos_;
            while (p < end && is_ws(*p)) ++p;
            pos_ = static_cast<std::size_t>(p - data);
            if (peek() == ',') {
                ++pos_;
                continue;
            }
            expect(']');
            return result;
        }
    }

    // {"$bytes":"<base64>"}, the compact form of a byte array, in its plain
    // shape read straight from the text; any other spelling (escapes, more
    // members) takes the general path from the restored position.
    std::optional<ArgumentValue> parse_bytes_object() {
        // Returns none with pos_ restored, so parse_value goes on with the general path from the
        // opening brace.
        const std::size_t start = pos_;
        const auto other = [&]() -> std::optional<ArgumentValue> {
            pos_ = start;
            return std::nullopt;
        };
        ++pos_;
        skip_ws();
        if (peek() != '"') return other();
        // The key is compared after decoding. A malformed key throws here, the same outcome the
        // general path would reach.
        if (parse_string() != kBytesKey) return other();
        skip_ws();
        if (peek() != ':') return other();
        ++pos_;
        skip_ws();
        if (peek() != '"') return other();
        // Base64 holds no quote and no backslash: the string ends at the next quote.
        const char* const first = text_.data() + pos_ + 1;
        const std::size_t rest = text_.size() - pos_ - 1;
        // With no closing quote the general path is taken, and it will then fail the text.
        const auto* quote = static_cast<const char*>(std::memchr(first, '"', rest));
        if (!quote || std::memchr(first, '\\', static_cast<std::size_t>(quote - first))) return other();
        const std::string_view encoded(first, static_cast<std::size_t>(quote - first));
        // pos_ moves before the closing brace is checked; other() restores it if that check fails.
        pos_ = static_cast<std::size_t>(quote - text_.data()) + 1;
        skip_ws();
        if (peek() != '}') return other();
        ++pos_;
        ArgumentValue result;
        result.kind = ArgumentValue::Kind::Array;
        // Anything but base64 (control characters too) is judged on the general path.
        if (!decode_base64(encoded, result.bytes)) return other();
        return result;
    }

    // Standard base64 with padding, nothing else: no line breaks, no spaces,
    // no bits left over in the last group. (libsodium's decoder is built for
    // secrets and runs in constant time, an order of magnitude slower.)
    static bool decode_base64(std::string_view encoded, std::vector<std::uint8_t>& out) {
        // A length that is not a multiple of four fails; an empty string decodes to zero bytes.
        if (encoded.size() % 4 != 0) return false;
        if (encoded.empty()) return true;
        const auto* in = reinterpret_cast<const unsigned char*>(encoded.data());
        const std::size_t groups = encoded.size() / 4;
        // Counts '=' in the last two characters only. The output size is then three bytes per
        // group minus that count: two groups ending in "==" give 4 bytes.
        const std::size_t padding = (in[encoded.size() - 1] == '=') + (in[encoded.size() - 2] == '=');
        out.resize(groups * 3 - padding);
        std::uint8_t* o = out.data();
        // All groups but the last. An '=' here maps to 0x40 and fails the group.
        for (std::size_t g = 0; g + 1 < groups; ++g, in += 4, o += 3) {
            const std::uint32_t a = kBase64Digit[in[0]], b = kBase64Digit[in[1]], c = kBase64Digit[in[2]],
                                d = kBase64Digit[in[3]];
            if ((a | b | c | d) & 0x40) return false;
            const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
            o[0] = static_cast<std::uint8_t>(v >> 16);
            o[1] = static_cast<std::uint8_t>(v >> 8);
            o[2] = static_cast<std::uint8_t>(v);
        }
        // The last group, where padding may stand.
        const std::uint32_t a = kBase64Digit[in[0]], b = kBase64Digit[in[1]];
        // Padded positions count as zero digits. An '=' earlier in the last group, such as in its
        // second character, still looks up 0x40 and fails.
        const std::uint32_t c = padding >= 2 ? 0 : kBase64Digit[in[2]], d = padding >= 1 ? 0 : kBase64Digit[in[3]];
        if ((a | b | c | d) & 0x40) return false;
        const std::uint32_t v = a << 18 | b << 12 | c << 6 | d;
        // Bits that fall outside the output bytes must be zero. With two '=' only the first digit
        // and the top two bits of the second form the byte, so a second digit of 16 passes and 17
        // is refused.
        if ((padding == 1 && (v & 0xFF)) || (padding == 2 && (v & 0xFFFF))) return false;
        o[0] = static_cast<std::uint8_t>(v >> 16);
        if (padding < 2) o[1] = static_cast<std::uint8_t>(v >> 8);
        if (padding < 1) o[2] = static_cast<std::uint8_t>(v);
        return true;
    }

    // A non-number element still has to be valid JSON, though its value is discarded.
    void skip_value_checked() {
        const std::string_view token = skip_value();
        (void)decode(token);
    }

    // The first reason stays; later faults in the same array do not replace it.
    static void refuse(ArgumentValue& value, std::string_view reason) {
        if (value.bytes_refusal.empty()) value.bytes_refusal = reason;
    }

    // JSON number grammar: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    void read_number(ArgumentValue& value) {
        const bool negative = peek() == '-';
        if (negative) ++pos_;
        if (!is_digit(peek())) throw Invalid{};
        unsigned number = 0;
        if (peek() == '0') {
            ++pos_;
        } else {
            while (is_digit(peek())) {
                // The same cap as the fast path, so long digit runs cannot overflow.
                if (number <= 255) number = number * 10 + static_cast<unsigned>(text_[pos_] - '0');
                ++pos_;
            }
        }
        bool fraction = false;
        if (peek() == '.') {
            fraction = true;
            ++pos_;
            if (!is_digit(peek())) throw Invalid{};
            while (is_digit(peek())) ++pos_;
        }
        if (peek() == 'e' || peek() == 'E') {
            fraction = true;
            ++pos_;
            if (peek() == '+' || peek() == '-') ++pos_;
            if (!is_digit(peek())) throw Invalid{};
            while (is_digit(peek())) ++pos_;
        }
        // After a refusal the grammar is still checked, but no byte is added.
        if (!value.bytes_refusal.empty()) return;
        // An exponent counts as a fraction even when the value is whole, so 1e2 is refused, not
        // taken as 100.
        if (fraction) refuse(value, kReasonFraction);
        else if (negative) refuse(value, kReasonNegative);  // "-0" included
        else if (number > 255) refuse(value, kReasonAbove);
        else value.bytes.push_back(static_cast<std::uint8_t>(number));
    }

    static bool is_digit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text_;
    std::size_t pos_ = 0;
};

// The transparent std::less<> comparator allows lookup by string_view without building a string.
const ArgumentValue* find(const Arguments& args, std::string_view key) {
    const auto it = args.members.find(key);
    return it == args.members.end() ? nullptr : &it->second;
}

}  // namespace

std::string argument_message(std::string_view command, std::string_view key, std::string_view reason) {
    return "Comando " + std::string(command) + ": argumento \"" + std::string(key) + "\" inválido: " +
           std::string(reason) + ".";
}

// Only Invalid is caught; other exceptions, such as allocation failures, still propagate.
Result<Arguments> parse_arguments(std::string_view json) {
    try {
        return Result<Arguments>::success(Scanner(json).parse_object());
    } catch (const Invalid&) {
        return Result<Arguments>::failure(std::string(kInvalidArguments));
    }
}

// The text is parsed first. A failed parse or an empty binary set returns unchanged, and the keys
// are read only after that.
Result<Arguments> parse_arguments(std::string_view json, BinaryArguments binary) {
    auto args = parse_arguments(json);
    if (!args.ok() || binary.empty()) return args;
    const auto invalid = [] { return Result<Arguments>::failure(std::string(kInvalidArguments)); };
    nlohmann::json keys;
    try {
        keys = decode_json(binary.keys);
    } catch (const Invalid&) {
        return invalid();
    }
    // Keys must be a JSON array with exactly one entry per binary value; otherwise the call is
    // invalid.
    if (!keys.is_array() || keys.size() != binary.values.size()) return invalid();
    // Each key names one byte array, and no member of the text: one call,
    // one value per key.
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (!keys[i].is_string()) return invalid();
        ArgumentValue value;
        value.kind = ArgumentValue::Kind::Array;
        // binary is taken by value, so its vectors move straight into the members.
        value.bytes = std::move(binary.values[i]);
        // emplace fails when the key came in the text or earlier in the list. The partly filled
        // args is then discarded with the failure.
        if (!args.value->members.emplace(keys[i].get<std::string>(), std::move(value)).second) return invalid();
    }
    return args;
}

// A null value is a wrong kind here, unlike in read_optional_string.
Result<std::string> read_string(const Arguments& args, std::string_view command, std::string_view key) {
    const ArgumentValue* value = find(args, key);
    if (!value) return Result<std::string>::failure(argument_message(command, key, "ausente"));
    if (value->kind != ArgumentValue::Kind::String)
        return Result<std::string>::failure(argument_message(command, key, "esperado um texto"));
    return Result<std::string>::success(value->text);
}

Result<std::optional<std::string>> read_optional_string(const Arguments& args, std::string_view command,
                                                        std::string_view key) {
    using R = Result<std::optional<std::string>>;
    const ArgumentValue* value = find(args, key);
    // A missing key and an explicit null both answer an empty optional.
    if (!value || value->kind == ArgumentValue::Kind::Null) return R::success(std::nullopt);
    if (value->kind != ArgumentValue::Kind::String)
        return R::failure(argument_message(command, key, "esperado um texto ou null"));
    return R::success(value->text);
}

Result<bool> read_bool(const Arguments& args, std::string_view command, std::string_view key) {
    const ArgumentValue* value = find(args, key);
    if (!value) return Result<bool>::failure(argument_message(command, key, "ausente"));
    if (value->kind != ArgumentValue::Kind::Bool)
        return Result<bool>::failure(argument_message(command, key, "esperado true ou false"));
    return Result<bool>::success(value->boolean);
}

// Takes non-const args because the bytes are moved out of the member.
Result<std::vector<std::uint8_t>> read_bytes(Arguments& args, std::string_view command, std::string_view key) {
    using R = Result<std::vector<std::uint8_t>>;
    const auto it = args.members.find(key);
    if (it == args.members.end()) return R::failure(argument_message(command, key, "ausente"));
    ArgumentValue& value = it->second;
    // An array of non-numbers has kind Array, so it passes this check and is reported below with
    // its own refusal.
    if (value.kind != ArgumentValue::Kind::Array)
        return R::failure(argument_message(command, key, "esperada uma lista de bytes"));
    if (!value.bytes_refusal.empty())
        return R::failure(argument_message(command, key, value.bytes_refusal));
    return R::success(std::move(value.bytes));  // read once: the bytes move out
}

}  // namespace tarvo
