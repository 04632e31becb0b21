#include "host/open_with.h"

#include <gio/gio.h>

#include "platform/gobject_ptr.h"

namespace tarvo {
namespace {

class GioLauncher final : public DefaultAppLauncher {
public:
    bool open(const std::string& path) override {
        GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
        GCharPtr uri(g_file_get_uri(file.get()));
        GError* raw = nullptr;
        const gboolean launched = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
        GErrorPtr error(raw);
        return launched && !error;
    }
};

}  // namespace

std::shared_ptr<DefaultAppLauncher> make_gio_launcher() { return std::make_shared<GioLauncher>(); }

}  // namespace tarvo
