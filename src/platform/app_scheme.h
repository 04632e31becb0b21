#pragma once
#include <webkit2/webkit2.h>

#include <memory>

#include "host/context.h"

namespace tarvo {

class ByteUploads;

// Registers the application's scheme on the web context as a secure scheme
// whose only host is the application's; `context` must outlive `web`. With
// `uploads`, byte arrays posted to the bridge's address are kept there for
// the call that names them.
void register_app_scheme(WebKitWebContext* web, const AppContext& context,
                         std::shared_ptr<ByteUploads> uploads = nullptr);

}  // namespace tarvo
