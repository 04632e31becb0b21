#pragma once
#include "webview/command_call.h"

namespace tarvo {

void check_desktop_update_command(CommandCall& call);
void install_desktop_update_command(CommandCall& call);

}  // namespace tarvo
