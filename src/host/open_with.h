#pragma once
// Opening a file with the user's default application for its type.
#include <memory>
#include <string>
#include <sys/types.h>

namespace tarvo {

class DefaultAppLauncher {
public:
    virtual ~DefaultAppLauncher() = default;
    // Returns once the launch attempt has finished: true when an
    // application was started for the file.
    virtual bool open(const std::string& path) = 0;
};

// GIO's default application for the file's content type, started with
// `user_umask` (this process keeps a private one) and the default SIGPIPE.
std::shared_ptr<DefaultAppLauncher> make_gio_launcher(mode_t user_umask);

}  // namespace tarvo
