#pragma once
// Opening a file with the user's default application for its type.
#include <memory>
#include <string>

namespace tarvo {

class DefaultAppLauncher {
public:
    virtual ~DefaultAppLauncher() = default;
    // Returns once the launch attempt has finished: true when an
    // application was started for the file.
    virtual bool open(const std::string& path) = 0;
};

// GIO's default application for the file's content type.
std::shared_ptr<DefaultAppLauncher> make_gio_launcher();

}  // namespace tarvo
