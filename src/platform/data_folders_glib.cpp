/*
 * Sets the process umask to 077, then, for the data root and the cache root, creates the webview
 * subfolder and walks the whole tree, setting folders to owner-only 0700 and regular files to
 * 0600. Links and other file types keep their modes, and every filesystem error is ignored.
 */
#include "platform/data_folders.h"

#include <glib.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace tarvo {
namespace {

namespace fs = std::filesystem;

constexpr auto kFolderMode = fs::perms::owner_all;
constexpr auto kFileMode = fs::perms::owner_read | fs::perms::owner_write;

void narrow(const fs::path& path, fs::file_type type) {
    std::error_code ignored;
    if (type == fs::file_type::directory) fs::permissions(path, kFolderMode, fs::perm_options::replace, ignored);
    else if (type == fs::file_type::regular) fs::permissions(path, kFileMode, fs::perm_options::replace, ignored);
}

// Creates `root`/`sub` and narrows everything under `root`. A root that is a
// link leads somewhere the user chose: nothing there is created or changed.
std::string private_folder(const fs::path& root, const char* sub) {
    std::error_code ignored;
    const fs::path folder = root / sub;
    // symlink_status looks at the root itself rather than its target, so a root that is a link is
    // reported and left untouched.
    if (fs::is_symlink(fs::symlink_status(root, ignored))) {
        std::fprintf(stderr, "tarvo: %s é um link; as permissões não foram alteradas\n", root.c_str());
        return folder.string();
    }
    fs::create_directories(folder, ignored);
    narrow(root, fs::symlink_status(root, ignored).type());
    // The iterator does not follow directory links by default, and each entry's symlink_status
    // keeps a link from being narrowed.
    for (auto it = fs::recursive_directory_iterator(root, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored))
        narrow(it->path(), it->symlink_status(ignored).type());
    return folder.string();
}

}  // namespace

PrivateFolders prepare_private_folders(const std::string& identifier) {
    umask(077);
    return {private_folder(fs::path(g_get_user_data_dir()) / identifier, "webview"),
            private_folder(fs::path(g_get_user_cache_dir()) / identifier, "webview")};
}

}  // namespace tarvo
