#pragma once
// The scripts injected into the application's pages: a relay in the page's
// own world and the channel end in an isolated world, which alone can reach
// the host's message handler.
#include <string_view>

namespace tarvo {

inline constexpr std::string_view kBridgeWorld = "tarvo-bridge";
inline constexpr std::string_view kBridgeHandler = "tarvo";

std::string_view page_relay_script();
std::string_view isolated_channel_script();

}  // namespace tarvo
