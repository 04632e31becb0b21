// Fuzzes the API origin check: whatever it accepts is a bare https origin
// that passes the check again unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/api_origin.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto result = tarvo::check_api_origin(text);
    if (!result.ok()) {
        if (result.error != tarvo::kOriginUnparsable && result.error != tarvo::kOriginNotHttps &&
            result.error != tarvo::kOriginNotBare)
            std::abort();
        return 0;
    }
    const std::string& origin = result.value->text;
    if (origin.rfind("https://", 0) != 0 || origin.back() != '/') std::abort();
    if (origin.find_first_of("?#@", 8) != std::string::npos) std::abort();
    if (origin.find('/', 8) != origin.size() - 1) std::abort();
    if (text.find_first_of("?#") != std::string::npos) std::abort();
    const auto again = tarvo::check_api_origin(origin);
    if (!again.ok() || again.value->text != origin) std::abort();
    return 0;
}
