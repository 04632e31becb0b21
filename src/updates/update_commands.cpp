#include "updates/update_commands.h"

#include "main/not_available.h"

namespace tarvo {

// Updates arrive in a later version.
void check_desktop_update_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }
void install_desktop_update_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }

}  // namespace tarvo
