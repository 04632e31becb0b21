#pragma once
#include <webkit2/webkit2.h>

#include "host/context.h"

namespace tarvo {

// Registers the application's scheme on the web context as a secure scheme
// whose only host is the application's; `context` must outlive `web`.
void register_app_scheme(WebKitWebContext* web, const AppContext& context);

}  // namespace tarvo
