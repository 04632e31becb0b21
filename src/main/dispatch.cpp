#include "main/dispatch.h"

#include "credentials/saved_login.h"
#include "host/api_request.h"
#include "host/documents.h"
#include "updates/update_commands.h"
#include "host/task_runtime.h"

namespace tarvo {

std::optional<Command> match_command(std::string_view name) {
    switch (name.size()) {
        case 11:
            if (name == "api_request") return Command::ApiRequest;
            if (name == "preview_pdf") return Command::PreviewPdf;
            break;
        case 12:
            if (name == "forget_login") return Command::ForgetLogin;
            break;
        case 13:
            if (name == "save_document") return Command::SaveDocument;
            if (name == "desktop_login") return Command::DesktopLogin;
            break;
        case 16:
            if (name == "saved_login_user") return Command::SavedLoginUser;
            break;
        case 20:
            if (name == "check_desktop_update") return Command::CheckDesktopUpdate;
            break;
        case 22:
            if (name == "install_desktop_update") return Command::InstallDesktopUpdate;
            break;
        default:
            break;
    }
    return std::nullopt;
}

namespace {

using TaskBody = void (*)(CommandCall&);

constexpr std::size_t kInlineApiArguments = 16 * 1024;

void spawn(CommandCall& call, TaskBody body) {
    // The task owns the whole call; the switch keeps no handle on it.
    auto owned = std::make_shared<CommandCall>(std::move(call));
    TaskRuntime* tasks = owned->tasks;
    tasks->spawn([owned, body] { body(*owned); });
}

}  // namespace

bool dispatch_command(CommandCall& call) {
    const std::optional<Command> command = match_command(call.name);
    if (!command || !call.tasks) return false;
    switch (*command) {
        // The vault may wait for an unlock prompt: never on the window's loop.
        case Command::SavedLoginUser: spawn(call, &saved_login_user_command); return true;
        case Command::ForgetLogin: spawn(call, &forget_login_command); return true;
        case Command::ApiRequest:
            // A request only reads its arguments and hands the exchange to the
            // client's I/O thread: a short one is read here, saving a thread
            // hop each way; a long body is read on a worker, off the caller's loop.
            if (call.args.size() <= kInlineApiArguments) api_request_command(call);
            else spawn(call, &api_request_command);
            return true;
        case Command::DesktopLogin: spawn(call, &desktop_login_command); return true;
        case Command::SaveDocument: spawn(call, &save_document_command); return true;
        case Command::PreviewPdf: spawn(call, &preview_pdf_command); return true;
        case Command::CheckDesktopUpdate: spawn(call, &check_desktop_update_command); return true;
        case Command::InstallDesktopUpdate: spawn(call, &install_desktop_update_command); return true;
    }
    return false;
}

}  // namespace tarvo
