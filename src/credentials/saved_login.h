#pragma once
#include "webview/command_call.h"

namespace tarvo {

void desktop_login_command(CommandCall& call);     // task
void saved_login_user_command(CommandCall& call);  // immediate, on the calling thread
void forget_login_command(CommandCall& call);      // immediate, on the calling thread

}  // namespace tarvo
