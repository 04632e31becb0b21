#pragma once
// The command switch: matches the page's command name and starts its handler.
#include <optional>
#include <string_view>

#include "host/command_call.h"

namespace tarvo {

enum class Command {
    ApiRequest,
    PreviewPdf,
    ForgetLogin,
    SaveDocument,
    DesktopLogin,
    SavedLoginUser,
    CheckDesktopUpdate,
    InstallDesktopUpdate,
};

// Exact, byte-for-byte match: first by length, then by bytes.
std::optional<Command> match_command(std::string_view name);

// Moves every command into a task, so the calling (window) thread never waits
// for the network or the vault. False (the call untouched) for unknown names.
bool dispatch_command(CommandCall& call);

}  // namespace tarvo
