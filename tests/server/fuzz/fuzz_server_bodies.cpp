// Every request-body reader on arbitrary bytes: none may crash, hang or leak,
// and every refusal is a sentence.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "server/bodies.h"
#include "server/text_services.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarvo::server;
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto check = [](const auto& result) {
        if (!result.ok() && result.error.empty()) std::abort();
    };
    check(read_login(body));
    check(read_setup(body));
    check(read_user(body, false));
    check(read_user(body, true));
    check(read_state(body));
    // The scan and the full reader agree on the revision of a valid document.
    const bool one_revision_key = body.find("\"revision\"") == body.rfind("\"revision\"");
    if (auto state = read_state(body); one_revision_key && state.ok() && state.value->revision >= 0)
        if (auto peeked = peek_revision(body); peeked && *peeked != state.value->revision) std::abort();
    check(read_gender_request(body));
    if (auto improve = read_improve_request(body); improve.ok()) (void)improve_text(improve.value->text, improve.value->context);
    if (auto warning = read_warning_request(body); warning.ok())
        (void)warning_reason(warning.value->description, warning.value->gender);
    (void)fold(body);
    return 0;
}
