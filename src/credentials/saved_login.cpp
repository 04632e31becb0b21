#include "credentials/saved_login.h"

#include "main/not_available.h"

namespace tarvo {

// The saved login arrives in a later version.
void desktop_login_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }
void saved_login_user_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }
void forget_login_command(CommandCall& call) { call.responder.reject(std::string(kNotAvailable)); }

}  // namespace tarvo
