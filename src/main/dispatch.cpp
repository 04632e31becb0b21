#include "main/dispatch.h"

#include <array>
#include <memory>

#include "saved_login/saved_login.h"
#include "host/api_request.h"
#include "host/documents.h"
#include "host/task_runtime.h"
#include "updates/update_commands.h"

namespace tarvo {
namespace {

// The saved-login commands run on tasks too: the keyring may wait for an
// unlock prompt, never on the window's loop. A short api_request only reads
// its arguments and hands the exchange to the client's I/O thread, so it
// saves a thread hop each way by running inline.
constexpr std::array kCommands = {
    HostCommand{"api_request", &api_request_command, "allow-api-request", Runs::InlineWhenShort},
    HostCommand{"check_desktop_update", &check_desktop_update_command, "allow-check-desktop-update", Runs::OnTask},
    HostCommand{"install_desktop_update", &install_desktop_update_command, "allow-install-desktop-update",
                Runs::OnTask},
    HostCommand{"preview_pdf", &preview_pdf_command, "allow-preview-pdf", Runs::OnTask},
    HostCommand{"save_document", &save_document_command, "allow-save-document", Runs::OnTask},
    HostCommand{"desktop_login", &desktop_login_command, "allow-saved-login", Runs::OnTask},
    HostCommand{"saved_login_user", &saved_login_user_command, "allow-saved-login", Runs::OnTask},
    HostCommand{"forget_login", &forget_login_command, "allow-saved-login", Runs::OnTask},
};

constexpr std::size_t kInlineArguments = 16 * 1024;

void spawn(CommandCall& call, void (*handler)(CommandCall&)) {
    // The task owns the whole call; the switch keeps no handle on it.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    TaskRuntime* tasks = owned->tasks;
    tasks->spawn([owned, handler] { handler(*owned); });
}

}  // namespace

std::span<const HostCommand> host_commands() { return kCommands; }

const HostCommand* find_command(std::string_view name) {
    for (const HostCommand& command : kCommands)
        if (command.name == name) return &command;
    return nullptr;
}

bool dispatch_command(CommandCall& call) {
    const HostCommand* command = find_command(call.name);
    if (!command || !call.tasks) return false;
    // A long body is read on a worker, off the caller's loop.
    if (command->runs == Runs::InlineWhenShort && call.args.size() + call.binary.size() <= kInlineArguments)
        command->handler(call);
    else
        spawn(call, command->handler);
    return true;
}

}  // namespace tarvo
