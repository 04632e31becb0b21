// The text helpers on arbitrary text up to the length the server takes:
// none may crash or hang (libFuzzer's timeout), and the same input always
// gives the same answer.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/text_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvo::server;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    if (refuse_long_text(text)) return 0;
    // The first byte picks the context and the gender; the rest is the text.
    const std::string_view rest = text.empty() ? text : text.substr(1);
    const bool receipt = !text.empty() && (text[0] & 1);
    const std::string_view gender = !text.empty() && (text[0] & 2) ? "Feminino" : "Masculino";
    const std::string improved = improve_text(rest, receipt ? "receipt_reference" : "warning_reason");
    if (improved != improve_text(rest, receipt ? "receipt_reference" : "warning_reason")) std::abort();
    (void)warning_reason(rest, gender);
    (void)infer_gender(rest, rest);
    return 0;
}
