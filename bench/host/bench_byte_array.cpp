// The byte-array reader on a 10 MiB document, against building the whole
// JSON tree with the JSON library and against the library's event (SAX)
// parser doing the least a reader must, and on the same bytes in base64.
// The event parser is the cheapest way the library offers; it is the
// measure of whether the hand reader still earns its place.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <sodium.h>
#ifdef TARVO_BENCH_SIMDJSON
#include <simdjson.h>
#endif
#include <string>

#include "bench_util.h"
#include "host/arguments.h"

namespace {

// The library's events, keeping only the bytes: a lower bound for any
// reader built on them.
struct EventBytes : nlohmann::json_sax<nlohmann::json> {
    // Depth is 1 inside the top object and 2 inside the "bytes" array or the {"$bytes": …} object,
    // so only those values are kept and the "name" string is skipped.
    std::vector<std::uint8_t> bytes;
    std::string base64;
    int depth = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    // The value is narrowed to a byte with no range check; every number in the generated document
    // is already 0 to 255.
    bool number_unsigned(number_unsigned_t value) override {
        if (depth == 2) bytes.push_back(static_cast<std::uint8_t>(value));
        return true;
    }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t& value) override {
        if (depth == 2) base64 = std::move(value);
        return true;
    }
    // Returning false from any handler makes sax_parse stop and return false.
    bool binary(binary_t&) override { return false; }
    // The comma expression changes the depth, then returns true so parsing goes on.
    bool start_object(std::size_t) override { return ++depth, true; }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return ++depth, true; }
    bool end_array() override { return --depth, true; }
    bool key(string_t&) override { return true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// Median milliseconds of the library's event parser over `text`.
double event_parser_ms(const std::string& text, std::size_t expected, bool compact) {
    // Five runs; the timer covers building EventBytes and its reserve as well as the parse, and
    // the checks after it only reject a failed parse, an empty base64 string or a wrong byte
    // count.
    std::vector<double> runs;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        EventBytes events;
        events.bytes.reserve(expected);
        const bool ok = nlohmann::json::sax_parse(text, &events);
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!ok || (compact ? events.base64.empty() : events.bytes.size() != expected)) std::exit(1);
    }
    return tarvo::bench::median(runs);
}

#ifdef TARVO_BENCH_SIMDJSON
// simdjson's On-Demand reader taking the bytes (a padded copy of the text
// included, as it needs one), again with no other checks.
double simdjson_ms(const std::string& text, std::size_t expected, bool compact) {
    std::vector<double> runs;
    // The parser is reused across runs, but the padded copy is made inside each timed run.
    simdjson::ondemand::parser parser;
    for (int run = 0; run < 5; ++run) {
        const auto start = std::chrono::steady_clock::now();
        const simdjson::padded_string padded(text);
        auto document = parser.iterate(padded);
        std::size_t got = 0;
        if (compact) {
            std::string_view base64 = document["bytes"]["$bytes"].get_string();
            got = base64.size();
        } else {
            std::vector<std::uint8_t> bytes;
            bytes.reserve(expected);
            for (auto element : document["bytes"].get_array())
                bytes.push_back(static_cast<std::uint8_t>(std::uint64_t(element.get_uint64())));
            // In the array case got holds 1 or 0 as the result of the size comparison; in the
            // base64 case it is the string length, which is zero only when the string is empty.
            got = bytes.size() == expected;
        }
        runs.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (!got) std::exit(1);
    }
    return tarvo::bench::median(runs);
}
#endif

}  // namespace

int main() {
    // 10 MiB is 10,485,760 numbers in the array form.
    constexpr std::size_t kSize = 10 * 1024 * 1024;
    std::string json = "{\"name\":\"relatorio.pdf\",\"bytes\":[";
    // Each entry takes at most three digits and a comma, so four bytes per entry cover the text
    // without reallocating.
    json.reserve(kSize * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < kSize; ++i) {
        // A fixed-seed linear congruential step whose bits 16 to 23 give each byte; the same
        // sequence is rebuilt from the same seed below, so raw equals the array exactly.
        seed = seed * 1103515245u + 12345u;
        if (i) json += ',';
        json += std::to_string((seed >> 16) & 0xFF);
    }
    json += "]}";

    using clock = std::chrono::steady_clock;
    std::vector<double> reader, tree;
    for (int run = 0; run < 7; ++run) {
        auto start = clock::now();
        // Both parsing the arguments and reading the bytes fall inside the timed span.
        auto args = tarvo::parse_arguments(json);
        auto bytes = tarvo::read_bytes(*args.value, "save_document", "bytes");
        reader.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
        if (!bytes.ok() || bytes.value->size() != kSize) {
            std::fprintf(stderr, "reader failed: %s\n", bytes.error.c_str());
            return 1;
        }
    }
    // The tree is timed over only three runs, as against seven for the reader.
    for (int run = 0; run < 3; ++run) {
        auto start = clock::now();
        auto parsed = nlohmann::json::parse(json);
        std::vector<std::uint8_t> out = parsed["bytes"].get<std::vector<std::uint8_t>>();
        tree.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
        if (out.size() != kSize) return 1;
    }
    // The compact form the bridge sends: the same bytes as base64.
    std::vector<std::uint8_t> raw(kSize);
    seed = 12345;
    for (std::size_t i = 0; i < kSize; ++i) {
        seed = seed * 1103515245u + 12345u;
        raw[i] = static_cast<std::uint8_t>((seed >> 16) & 0xFF);
    }
    std::string compact = "{\"name\":\"relatorio.pdf\",\"bytes\":{\"$bytes\":\"";
    const std::size_t at = compact.size();
    // The encoded length counts a terminating NUL: for 10,485,760 bytes it is 4 × 3,495,254 =
    // 13,981,016 characters plus one, and pop_back removes that NUL before the closing quote is
    // added.
    compact.resize(at + sodium_base64_ENCODED_LEN(kSize, sodium_base64_VARIANT_ORIGINAL));
    sodium_bin2base64(compact.data() + at, compact.size() - at, raw.data(), kSize, sodium_base64_VARIANT_ORIGINAL);
    compact.pop_back();
    compact += "\"}}";
    std::vector<double> base64;
    for (int run = 0; run < 7; ++run) {
        auto start = clock::now();
        auto args = tarvo::parse_arguments(compact);
        auto bytes = tarvo::read_bytes(*args.value, "save_document", "bytes");
        base64.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
        // The decoded bytes must equal raw exactly, not just match in size.
        if (!bytes.ok() || *bytes.value != raw) {
            std::fprintf(stderr, "base64 reader failed: %s\n", bytes.error.c_str());
            return 1;
        }
    }
    const double r = tarvo::bench::median(reader), t = tarvo::bench::median(tree);
    std::printf("byte-array reader, 10 MiB document (%.1f MB of JSON): median %.1f ms (7 runs; aim < 100 ms)\n",
                json.size() / 1e6, r);
    std::printf("  JSON tree + conversion: median %.1f ms (3 runs); ratio tree/reader %.1fx\n", t, t / r);
    const double b = tarvo::bench::median(base64);
    std::printf("  the same bytes as base64 (%.1f MB of JSON): median %.1f ms (7 runs)\n", compact.size() / 1e6, b);
    // The library's event parser, before any base64 decoding or checks.
    const double events = event_parser_ms(json, kSize, false), events_compact = event_parser_ms(compact, kSize, true);
    // Dividing by 100 shows the time as a multiple of the 100 ms aim, so 150 ms prints 1.50x.
    std::printf("  JSON library event parser, numbers: median %.1f ms (5 runs; %.2fx the aim); ratio events/reader %.1fx\n",
                events, events / 100.0, events / r);
    std::printf("  JSON library event parser, base64: median %.1f ms (5 runs); ratio events/reader %.1fx\n",
                events_compact, events_compact / b);
#ifdef TARVO_BENCH_SIMDJSON
    // Built only when TARVO_BENCH_SIMDJSON is defined; the base64 form is only located here, never
    // decoded, so its ratio sets a lower bound against the reader, which does decode.
    const double simd = simdjson_ms(json, kSize, false), simd_compact = simdjson_ms(compact, kSize, true);
    std::printf("  simdjson On-Demand, numbers: median %.1f ms (5 runs; %.2fx the aim); ratio simdjson/reader %.1fx\n",
                simd, simd / 100.0, simd / r);
    std::printf("  simdjson On-Demand, base64 (not decoded): median %.1f ms (5 runs); ratio simdjson/reader %.1fx\n",
                simd_compact, simd_compact / b);
#endif
    return 0;
}
