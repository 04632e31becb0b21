// Fuzzes the answer encoder: fed in chunks cut anywhere, it must give the
// same text as the one-shot encoding of the whole answer, and that text must
// be JSON whose body is the lossy UTF-8 decoding of the bytes.
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "host/api_response.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    // The first byte picks the chunk sizes, the second the status; the rest is the body.
    const unsigned cut_seed = data[0];
    const int status = 100 + data[1] * 3;
    const std::string_view body(reinterpret_cast<const char*>(data + 2), size - 2);

    tarvo::AnswerEncoder encoder;
    encoder.start(status, body.size());
    std::size_t at = 0;
    for (unsigned step = 0; at < body.size(); ++step) {
        const std::size_t length = 1 + ((cut_seed >> (step % 8)) ^ step) % 7;
        encoder.append(body.substr(at, length));
        at += std::min(length, body.size() - at);
    }
    if (encoder.body_bytes() != body.size()) std::abort();
    const std::string streamed = encoder.finish("application/json");
    const tarvo::ApiResponse whole{status, tarvo::lossy_utf8(body), "application/json"};
    if (streamed != tarvo::to_json(whole)) std::abort();

    const auto parsed = nlohmann::json::parse(streamed, nullptr, false);
    if (parsed.is_discarded() || parsed["status"] != status || parsed["body"] != whole.body) std::abort();
    return 0;
}
