/*
 * Builds the two injected bridge scripts by replacing each HOST_ placeholder name in the embedded
 * sources with the host's matching constant as a JavaScript literal: numbers through
 * std::to_string, texts through json_string. Each script is built on its first request and kept in
 * a function-local static, so the returned view stays valid for the rest of the program.
 */
#include "host/bridge_scripts.h"

#include <string>
#include <utility>

#include "bridge_sources.h"
#include "common/endpoints.h"
#include "host/api_client.h"
#include "host/api_response.h"
#include "host/command_call.h"

namespace tarvo {
namespace {

// The host's values the scripts name (declared for the type check in
// bridge/host_values.d.ts), as JavaScript literals.
std::string with_host_values(std::string_view source) {
    const std::pair<std::string_view, std::string> values[] = {
        {"HOST_MAX_API_BODY", std::to_string(kMaxApiBody)},
        {"HOST_MESSAGE_PART", std::to_string(kMessagePart)},
        {"HOST_REPLY_NEXT", json_string(kReplyNext)},
        {"HOST_CALL_PART", json_string(kCallPart)},
        {"HOST_CALL_BYTES", json_string(kCallBytes)},
        {"HOST_BYTES_PATH", json_string(kBytesPath)},
        {"HOST_BODY_TOO_LARGE", json_string(kBodyTooLarge)},
        {"HOST_ARGUMENTS_NOT_SENT", json_string(kArgumentsNotSent)},
        {"HOST_INVALID_REPLY", json_string(kInvalidReply)},
        {"HOST_CHANNEL_UNAVAILABLE", json_string(kChannelUnavailable)},
        {"HOST_DROPPED_ANSWER", json_string(kDroppedAnswer)},
    };
    std::string text(source);
    // The search resumes just past the inserted literal, so a literal is never scanned again for
    // names. For example, a name found at offset 10 and replaced by a 6-byte literal resumes the
    // search at offset 16.
    for (const auto& [name, literal] : values)
        for (auto at = text.find(name); at != std::string::npos; at = text.find(name, at + literal.size()))
            text.replace(at, name.size(), literal);
    return text;
}

}  // namespace

std::string_view page_relay_script() {
    static const std::string script = with_host_values(kPageRelaySource);
    return script;
}

std::string_view isolated_channel_script() {
    static const std::string script = with_host_values(kIsolatedChannelSource);
    return script;
}

}  // namespace tarvo
