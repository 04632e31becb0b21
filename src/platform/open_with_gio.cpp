#include "host/open_with.h"

#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#include <signal.h>
#include <sys/stat.h>

#include "platform/gobject_ptr.h"

namespace tarvo {
namespace {

// Runs in the viewer's process before it starts: this process ignores
// SIGPIPE (GLib does) and keeps a private umask; the viewer gets the
// defaults and the user's umask back.
void as_the_user(gpointer user_umask) {
    signal(SIGPIPE, SIG_DFL);
    umask(*static_cast<const mode_t*>(user_umask));
}

// The default application of the file's type, started as a program of its
// own with the default SIGPIPE; false when there is none to start that way.
bool launch_desktop_app(GFile* file, const char* uri, const mode_t* user_umask) {
    GObjectPtr<GFileInfo> info(
        g_file_query_info(file, G_FILE_ATTRIBUTE_STANDARD_CONTENT_TYPE, G_FILE_QUERY_INFO_NONE, nullptr, nullptr));
    const char* type = info ? g_file_info_get_content_type(info.get()) : nullptr;
    if (!type) return false;
    GObjectPtr<GAppInfo> app(g_app_info_get_default_for_type(type, FALSE));
    if (!app || !G_IS_DESKTOP_APP_INFO(app.get())) return false;
    GList uris{const_cast<char*>(uri), nullptr, nullptr};
    GError* raw = nullptr;
    const gboolean launched = g_desktop_app_info_launch_uris_as_manager(
        G_DESKTOP_APP_INFO(app.get()), &uris, nullptr, G_SPAWN_SEARCH_PATH, &as_the_user, const_cast<mode_t*>(user_umask), nullptr,
        nullptr, &raw);
    GErrorPtr error(raw);
    return launched && !error;
}

class GioLauncher final : public DefaultAppLauncher {
public:
    explicit GioLauncher(mode_t user_umask) : user_umask_(user_umask) {}

    bool open(const std::string& path) override {
        GObjectPtr<GFile> file(g_file_new_for_path(path.c_str()));
        GCharPtr uri(g_file_get_uri(file.get()));
        if (launch_desktop_app(file.get(), uri.get(), &user_umask_)) return true;
        GError* raw = nullptr;
        const gboolean launched = g_app_info_launch_default_for_uri(uri.get(), nullptr, &raw);
        GErrorPtr error(raw);
        return launched && !error;
    }

private:
    mode_t user_umask_;
};

}  // namespace

std::shared_ptr<DefaultAppLauncher> make_gio_launcher(mode_t user_umask) {
    return std::make_shared<GioLauncher>(user_umask);
}

}  // namespace tarvo
