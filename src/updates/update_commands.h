#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "host/command_call.h"

namespace tarvo {

inline constexpr const char* kUpdateProgressEvent = "desktop:update-progress";

void check_desktop_update_command(CommandCall& call);
void install_desktop_update_command(CommandCall& call);

// The progress payload, members in the order the page documents.
std::string update_progress_json(std::uint64_t downloaded, std::optional<std::uint64_t> total, bool finished);

}  // namespace tarvo
