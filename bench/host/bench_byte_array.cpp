// The byte-array reader on a 10 MiB document, against building the whole
// JSON tree with the JSON library, and on the same bytes in base64.
#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <sodium.h>
#include <string>

#include "bench_util.h"
#include "host/arguments.h"

int main() {
    constexpr std::size_t kSize = 10 * 1024 * 1024;
    std::string json = "{\"name\":\"relatorio.pdf\",\"bytes\":[";
    json.reserve(kSize * 4);
    std::uint32_t seed = 12345;
    for (std::size_t i = 0; i < kSize; ++i) {
        seed = seed * 1103515245u + 12345u;
        if (i) json += ',';
        json += std::to_string((seed >> 16) & 0xFF);
    }
    json += "]}";

    using clock = std::chrono::steady_clock;
    std::vector<double> reader, tree;
    for (int run = 0; run < 7; ++run) {
        auto start = clock::now();
        auto args = tarvo::parse_arguments(json);
        auto bytes = tarvo::read_bytes(*args.value, "save_document", "bytes");
        reader.push_back(std::chrono::duration<double, std::milli>(clock::now() - start).count());
        if (!bytes.ok() || bytes.value->size() != kSize) {
            std::fprintf(stderr, "reader failed: %s\n", bytes.error.c_str());
            return 1;
        }
    }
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
        if (!bytes.ok() || *bytes.value != raw) {
            std::fprintf(stderr, "base64 reader failed: %s\n", bytes.error.c_str());
            return 1;
        }
    }
    const double r = tarvo::bench::median(reader), t = tarvo::bench::median(tree);
    std::printf("byte-array reader, 10 MiB document (%.1f MB of JSON): median %.1f ms (7 runs; aim < 100 ms)\n",
                json.size() / 1e6, r);
    std::printf("  JSON tree + conversion: median %.1f ms (3 runs); ratio tree/reader %.1fx\n", t, t / r);
    std::printf("  the same bytes as base64 (%.1f MB of JSON): median %.1f ms (7 runs)\n", compact.size() / 1e6,
                tarvo::bench::median(base64));
    return 0;
}
