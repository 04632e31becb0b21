#pragma once
// The scripts injected into the application's pages: a relay in the page's
// own world and the channel end in an isolated world, which alone can reach
// the host's message handler.
#include <string_view>

namespace tarvo {

inline constexpr std::string_view kBridgeWorld = "tarvo-bridge";
inline constexpr std::string_view kBridgeHandler = "tarvo";
// The isolated world's request for the next part of a long answer, which the
// host hands over in parts so that no part holds its main loop for long.
inline constexpr std::string_view kReplyNext = "reply|next";

// Both texts end in a NUL (they go to WebKit as C strings).
std::string_view page_relay_script();
std::string_view isolated_channel_script();

}  // namespace tarvo
