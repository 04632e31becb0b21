#pragma once
// The scripts injected into the application's pages: a relay in the page's
// own world and the channel end in an isolated world, which alone can reach
// the host's message handler.
#include <cstddef>
#include <string_view>

namespace tarvo {

inline constexpr std::string_view kBridgeWorld = "tarvo-bridge";
inline constexpr std::string_view kBridgeHandler = "tarvo";
// The isolated world's request for the next part of a long answer, which the
// host hands over in parts so that no part holds its main loop for long.
inline constexpr std::string_view kReplyNext = "reply|next";
// Likewise a long call comes in parts: "call|part\n<token>\n<1 when last>\n<text>".
inline constexpr std::string_view kCallPart = "call|part";
// A call whose byte arrays were posted ahead as binary:
// "call|bytes\n<their tokens, comma-separated>\n<their keys as a JSON array>\n<name>\n<args>".
inline constexpr std::string_view kCallBytes = "call|bytes";
// Where the page posts each piece of a byte array, followed by
// "<token>/<offset>/<total>".
inline constexpr std::string_view kBytesPath = "/__tarvo_bytes/";
// The size of one part, in bytes of the host's answer text and in UTF-16
// units of the page's call text.
inline constexpr std::size_t kMessagePart = 512 * 1024;

// The bridge's own sentences, for failures before a call reaches the host
// (the answer the host drops is kDroppedAnswer, command_call.h).
inline constexpr std::string_view kArgumentsNotSent = "Os argumentos do comando não puderam ser enviados.";
inline constexpr std::string_view kInvalidReply = "O aplicativo respondeu em um formato inválido.";
inline constexpr std::string_view kChannelUnavailable = "O canal de comandos não está disponível.";

// Both texts end in a NUL (they go to WebKit as C strings).
std::string_view page_relay_script();
std::string_view isolated_channel_script();

}  // namespace tarvo
