#pragma once
// The host's commands: one table (name, handler, permission, where it runs)
// from which the command switch, the test that ties config/'s permission
// files to it and the command list of docs/desktop-bridge.md all come.
#include <span>
#include <string_view>

#include "host/command_call.h"

namespace tarvo {

enum class Runs {
    OnTask,           // a worker of the task runtime: the caller never waits
    InlineWhenShort,  // on the calling thread while the arguments are short, else on a task
};

struct HostCommand {
    std::string_view name;
    void (*handler)(CommandCall&);
    std::string_view permission;  // the permission of config/permissions that allows it
    Runs runs;
};

std::span<const HostCommand> host_commands();

// Exact, byte-for-byte match on the name; nullptr for unknown names.
const HostCommand* find_command(std::string_view name);

// Starts the command's handler where its entry says. False (the call
// untouched) for unknown names.
bool dispatch_command(CommandCall& call);

}  // namespace tarvo
