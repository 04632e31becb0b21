/*
 * Prepares the server's private files. prepare_data_folder checks an existing data folder with
 * check_existing, or creates it as 0700. create_private_file makes an empty 0600 file that SQLite
 * later opens. Both return "" on success, or a sentence naming the path and the reason.
 */
#include "server/data_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace tarvo::server {
namespace {

// Keeps the permission and special bits only, e.g. a mode of 040775 prints as "0775".
std::string octal(mode_t mode) {
    char text[8];
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

// Checks run in order: a non-directory, then a foreign owner, then group or other write, so each
// message names the first problem found.
std::string check_existing(const std::string& path, const struct stat& info) {
    if (!S_ISDIR(info.st_mode)) return "O caminho da pasta de dados " + path + " existe e não é uma pasta.";
    if (info.st_uid != geteuid())
        return "A pasta de dados " + path +
               " já existe e pertence a outro usuário do sistema. Escolha uma pasta sua com --data.";
    if (info.st_mode & (S_IWGRP | S_IWOTH))
        return "A pasta de dados " + path + " pode ser alterada por outros usuários (permissões " +
               octal(info.st_mode) +
               "). Escolha uma pasta só sua com --data, ou tire a escrita dos outros com chmod go-w " + path + ".";
    return {};
}

}  // namespace

std::string prepare_data_folder(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) return check_existing(path, info);
    // Any stat error except "does not exist", such as EACCES, stops here rather than trying to
    // create the folder.
    if (errno != ENOENT) return "Não foi possível ler a pasta de dados " + path + ": " + std::strerror(errno) + ".";
    std::error_code ec;
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // Parents get the default mode and umask; only the final folder is made private.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) return "Não foi possível criar a pasta de dados " + path + ": " + ec.message() + ".";
    if (::mkdir(path.c_str(), 0700) != 0) {
        // Created meanwhile by someone else: judged like any existing folder.
        if (errno == EEXIST && ::stat(path.c_str(), &info) == 0) return check_existing(path, info);
        return "Não foi possível criar a pasta de dados " + path + ": " + std::strerror(errno) + ".";
    }
    // The umask may have taken more than group and others away.
    if (::chmod(path.c_str(), 0700) != 0)
        return "Não foi possível proteger a pasta de dados " + path + ": " + std::strerror(errno) + ".";
    return {};
}

std::string create_private_file(const std::string& path) {
    // O_EXCL makes an existing path an immediate EEXIST, so an existing file is left as it is and
    // counts as success.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return errno == EEXIST ? std::string() : path + ": " + std::strerror(errno);
    // The umask can clear owner bits from the 0600 given to open; fchmod sets them again.
    const bool ok = ::fchmod(fd, 0600) == 0;
    ::close(fd);
    return ok ? std::string() : path + ": " + std::strerror(errno);
}

}  // namespace tarvo::server
