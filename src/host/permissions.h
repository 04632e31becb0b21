#pragma once
// The host's check of a command call against the resolved command table:
// the command must be granted, to this window, for a page of the
// application's own origin. The host's code never sees a refused call.
#include <optional>
#include <string>
#include <string_view>

#include "host/context.h"

namespace tarvo {

// The origin ("scheme://host[:port]") of an address, or empty when it has none.
std::string origin_of(std::string_view uri);

// Empty when the call may pass; otherwise the host's refusal.
std::optional<std::string> refuse_call(const AppContext& context, std::string_view command,
                                       std::string_view window, std::string_view page_uri);

}  // namespace tarvo
