#include "host/preview_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

namespace tarvo {

namespace fs = std::filesystem;

bool is_preview_copy_name(std::string_view name) {
    // "<uuid>-<name>": 36 characters of lower-case hexadecimal digits in
    // groups of 8, 4, 4, 4 and 12, a "-" and at least one more character.
    if (name.size() < 38 || name[36] != '-') return false;
    for (std::size_t i = 0; i < 36; ++i) {
        const char c = name[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

namespace {

struct DirClose {
    void operator()(DIR* dir) const { closedir(dir); }
};

}  // namespace

Result<bool> clean_preview_folder(const fs::path& folder, fs::file_time_type now) {
    // The folder is opened once, never through a link, and every entry is
    // looked at and deleted relative to it: a link put in its place, or in
    // place of an entry, never leads the clean-up elsewhere.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        struct stat link{};
        if (::lstat(folder.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
            std::fprintf(stderr, "tarvo: %s é um link; as cópias antigas não foram apagadas\n", folder.c_str());
            return Result<bool>::success(false);
        }
        return Result<bool>::failure("não foi possível listar " + folder.string() + ": " + std::strerror(errno));
    }
    std::unique_ptr<DIR, DirClose> dir(::fdopendir(fd));
    if (!dir) {
        ::close(fd);
        return Result<bool>::failure("não foi possível listar " + folder.string());
    }
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        // Only the copies this program writes: other files stay.
        if (!is_preview_copy_name(name)) continue;
        struct stat info{};
        if (::fstatat(fd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) continue;
        const auto since_epoch = std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec);
        const fs::file_time_type written = fs::file_time_type::clock::from_sys(
            std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(since_epoch)));
        if (written > now) continue;
        if (now - written > kPreviewMaxAge) ::unlinkat(fd, entry->d_name, 0);  // a failure is ignored
    }
    return Result<bool>::success(true);
}

Result<fs::path> prepare_preview_folder(const fs::path& data_home, std::string_view identifier,
                                        fs::file_time_type now) {
    using R = Result<fs::path>;
    if (data_home.empty() || identifier.empty()) return R::failure("pasta de dados do usuário desconhecida");
    const fs::path folder = data_home / std::string(identifier) / "pdf-previews";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return R::failure("não foi possível criar " + folder.string() + ": " + error.message());
    auto cleaned = clean_preview_folder(folder, now);
    if (!cleaned.ok()) return R::failure(cleaned.error);
    return R::success(folder);
}

}  // namespace tarvo
