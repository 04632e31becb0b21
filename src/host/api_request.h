#pragma once
#include "host/command_call.h"

namespace tarvo {

// Task body of api_request: reads api, path, method, body in that order and
// answers the JSON form of the ApiResponse or the request's sentence.
void api_request_command(CommandCall& call);

}  // namespace tarvo
