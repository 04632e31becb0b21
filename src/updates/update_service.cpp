/*
 * Fetches the release feed and package over HTTPS with libcurl, reads the feed, checks minisign
 * signatures and starts the installer script. https_get sets up one easy handle per request, and
 * on_body enforces the size limit, refuses non-2xx bodies and forwards chunk progress.
 * build_update_checker validates settings, and check_for_update fetches the feed for
 * read_release_feed. That function copies the checker's settings and deadline into the
 * FoundUpdate, so the download, the signature checks and the install all use the settings in force
 * at check time. install_update writes the package into a new mkdtemp folder and hands it to an
 * InstallerLauncher, which in the product spawns a detached /bin/sh and then calls _exit.
 */
#include "updates/update_service.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <nlohmann/json.hpp>

#include "common/write_all.h"
#include "updates/semver.h"

// Passed to posix_spawn so the installer inherits this process's environment.
extern char** environ;

namespace tarvo {

namespace {

// A feed is a small JSON document; anything larger is not one.
constexpr std::size_t kFeedLimit = 1024 * 1024;

struct EasyDeleter {
    void operator()(CURL* easy) const { curl_easy_cleanup(easy); }
};

// Shared between https_get and on_body through CURLOPT_WRITEDATA. chunk is null for the feed, and
// limit is the largest size the body may reach.
struct Transfer {
    CURL* easy = nullptr;
    const ChunkCallback* chunk = nullptr;
    std::size_t limit = 0;
    std::string body;
};

// Before any response headers the code reads as 0, which counts as failure.
bool success_status(CURL* easy) {
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    return status >= 200 && status < 300;
}

// Called by curl, so nothing may leave it as an exception: any failure
// (an answer beyond the limit, memory, the progress callback) stops the
// transfer by answering a short count.
std::size_t on_body(char* data, std::size_t size, std::size_t count, void* user) noexcept {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t length = size * count;
    // An error page is not a package: stop before reporting any progress.
    if (!success_status(transfer.easy)) return 0;
    curl_off_t total = -1;
    curl_easy_getinfo(transfer.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &total);
    // An announced size beyond the limit ends the transfer before its body grows.
    if (total >= 0 && static_cast<std::uint64_t>(total) > transfer.limit) return 0;
    // Subtracting instead of adding avoids overflow: body.size() never exceeds limit. With a limit
    // of 1048576 and a body of 1048000, only 576 more bytes fit, so a 1000-byte chunk stops the
    // transfer.
    if (length > transfer.limit - transfer.body.size()) return 0;
    // Both append (on memory) and the progress callback can throw, and no exception may pass back
    // into curl.
    try {
        transfer.body.append(data, length);
        if (transfer.chunk && *transfer.chunk) {
            std::optional<std::uint64_t> known;
            if (total >= 0) known = static_cast<std::uint64_t>(total);
            (*transfer.chunk)(length, known);
        }
    } catch (...) {
        // Any count other than length makes curl abort with a write error, so curl_easy_perform
        // fails and https_get returns nothing.
        return 0;
    }
    return length;
}

// One HTTPS GET under a total deadline; the body of a 2xx answer or nothing.
std::optional<std::string> https_get(const std::string& url, std::chrono::milliseconds deadline,
                                     const std::string& extra_ca_pem, std::size_t limit, const ChunkCallback* chunk) {
    // EasyDeleter cleans up the handle on every return path.
    std::unique_ptr<CURL, EasyDeleter> easy(curl_easy_init());
    if (!easy) return std::nullopt;
    Transfer transfer{easy.get(), chunk, limit, {}};
    CURL* e = easy.get();
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    // Only https is allowed, both for the first request and for redirects, which are followed up
    // to 5 times.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    // CURLOPT_TIMEOUT_MS limits the whole transfer, body included, not just the connection.
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(deadline.count()));
    // Stops curl from using signals for its timeouts, as a multithreaded process requires.
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROXY, "");  // settings never come from the environment
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    // CURL_BLOB_COPY makes curl keep its own copy of the PEM. When the PEM is empty no CA blob is
    // set and curl's default store applies.
    curl_blob ca{const_cast<char*>(extra_ca_pem.data()), extra_ca_pem.size(), CURL_BLOB_COPY};
    if (!extra_ca_pem.empty()) curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &ca);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &on_body);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &transfer);
    // curl refuses an announced Content-Length beyond this before the body.
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
    // A non-2xx answer is refused here even when its body was empty and on_body never ran.
    if (curl_easy_perform(e) != CURLE_OK || !success_status(e)) return std::nullopt;
    return std::move(transfer.body);
}

bool https_address(std::string_view url) { return url.substr(0, 8) == "https://" && url.size() > 8; }

}  // namespace

// The key is chosen at compile time from the target architecture and must match a key under
// "platforms" in the feed.
std::string update_platform_key() {
#if defined(__x86_64__)
    return "linux-x86_64-sh";
#elif defined(__aarch64__)
    return "linux-aarch64-sh";
#elif defined(__i386__)
    return "linux-i686-sh";
#else
    return "linux-unknown-sh";
#endif
}

Result<UpdateChecker> build_update_checker(const UpdateServiceSettings& settings, std::chrono::milliseconds deadline) {
    using R = Result<UpdateChecker>;
    const std::string_view endpoint = settings.endpoint;
    constexpr std::string_view kFeedName = "/latest.json";
    // The size test runs before substr because substr throws when its start is past the end.
    if (!https_address(endpoint) || endpoint.size() < kFeedName.size() ||
        endpoint.substr(endpoint.size() - kFeedName.size()) != kFeedName)
        return R::failure("endereço do canal de atualizações inválido");
    if (!parse_semver(settings.current_version)) return R::failure("versão instalada inválida");
    Result<MinisignPublicKey> key = parse_minisign_public_key(settings.pubkey);
    if (!key.ok()) return R::failure(key.error);
    return R::success(UpdateChecker{settings, *key.value, deadline});
}

Result<std::optional<FoundUpdate>> read_release_feed(std::string_view feed, const UpdateChecker& checker) {
    using R = Result<std::optional<FoundUpdate>>;
    // The false argument turns off exceptions. Malformed text yields a discarded value, which
    // is_object then rejects.
    const nlohmann::json document = nlohmann::json::parse(feed, nullptr, false);
    if (!document.is_object()) return R::failure("canal de atualizações inválido");
    const auto version = document.find("version");
    if (version == document.end() || !version->is_string()) return R::failure("canal sem versão");
    const std::optional<SemVer> offered = parse_semver(version->get<std::string>());
    const std::optional<SemVer> running = parse_semver(checker.settings.current_version);
    if (!offered || !running) return R::failure("versão inválida no canal");
    // An equal or older version is a success with no update, not a failure. For example, running
    // 1.2.0 and offered 1.2.0-rc.1 compares less, so nothing is found.
    if (compare_semver(*offered, *running) != std::strong_ordering::greater) return R::success(std::nullopt);

    FoundUpdate update;
    update.version = version->get<std::string>();
    // notes is optional: absent or null leaves it empty, and any other type fails the whole feed.
    if (const auto notes = document.find("notes"); notes != document.end()) {
        if (notes->is_string()) update.notes = notes->get<std::string>();
        else if (!notes->is_null()) return R::failure("notas inválidas no canal");
    }
    const auto platforms = document.find("platforms");
    if (platforms == document.end() || !platforms->is_object()) return R::failure("canal sem plataformas");
    // Only this system's entry is read; the other platforms are ignored.
    const auto entry = platforms->find(update_platform_key());
    if (entry == platforms->end() || !entry->is_object()) return R::failure("canal sem esta plataforma");
    const auto url = entry->find("url");
    const auto signature = entry->find("signature");
    if (url == entry->end() || !url->is_string() || !https_address(url->get<std::string>()))
        return R::failure("endereço do pacote inválido");
    if (signature == entry->end() || !signature->is_string()) return R::failure("assinatura ausente");
    // The feed carries the .minisig file as base64; the decoded text is what gets stored.
    const std::optional<std::string> signature_text = decode_base64(signature->get<std::string>());
    if (!signature_text) return R::failure("assinatura ausente");
    update.url = url->get<std::string>();
    update.signature = *signature_text;
    // The update carries its own deadline and settings, so the download and install never look up
    // the UpdateService for them.
    update.deadline = checker.deadline;
    update.settings = checker.settings;
    return R::success(std::move(update));
}

Result<std::optional<FoundUpdate>> check_for_update(const UpdateChecker& checker) {
    const std::optional<std::string> feed =
        https_get(checker.settings.endpoint, checker.deadline, checker.settings.extra_ca_pem, kFeedLimit, nullptr);
    if (!feed) return Result<std::optional<FoundUpdate>>::failure("canal de atualizações indisponível");
    return read_release_feed(*feed, checker);
}

Result<std::string> download_update(const FoundUpdate& update, const ChunkCallback& chunk,
                                    const std::function<void()>& finished) {
    std::optional<std::string> package =
        https_get(update.url, update.deadline, update.settings.extra_ca_pem, update.settings.max_package_size, &chunk);
    if (!package) return Result<std::string>::failure("download falhou");
    // This runs only after the whole body arrived with a 2xx status.
    if (finished) finished();
    return Result<std::string>::success(std::move(*package));
}

// The key is parsed again from the settings text. A parse failure on either side gives false.
bool verify_update_signature(std::string_view package, std::string_view signature, std::string_view pubkey) {
    const Result<MinisignPublicKey> key = parse_minisign_public_key(pubkey);
    const Result<MinisignSignature> parsed = parse_minisign_signature(signature);
    return key.ok() && parsed.ok() && minisign_verify(package, *parsed.value, *key.value);
}

std::string package_file_name(std::string_view url) {
    const std::size_t scheme = url.find("://");
    if (scheme == std::string_view::npos) return {};
    std::string_view rest = url.substr(scheme + 3);
    rest = rest.substr(0, rest.find_first_of("?#"));
    const std::size_t path = rest.find('/');
    if (path == std::string_view::npos) return {};
    const std::string_view segment = rest.substr(rest.find_last_of('/') + 1);
    std::string name;
    for (std::size_t i = 0; i < segment.size(); ++i) {
        const auto digit = [](char c) -> int {
            if (c >= '0' && c <= '9') return c - '0';
            if (c >= 'a' && c <= 'f') return c - 'a' + 10;
            if (c >= 'A' && c <= 'F') return c - 'A' + 10;
            return -1;
        };
        // Incomplete or non-hex escapes such as "%4" or "%zz" are copied literally.
        if (segment[i] == '%' && i + 2 < segment.size() && digit(segment[i + 1]) >= 0 && digit(segment[i + 2]) >= 0) {
            // Each escape decodes to high digit times 16 plus low digit: "%41" gives 4*16+1 = 65.
            name += static_cast<char>(digit(segment[i + 1]) * 16 + digit(segment[i + 2]));
            i += 2;
        } else {
            name += segment[i];
        }
    }
    return name;
}

bool signature_names_release(std::string_view signature, const FoundUpdate& update) {
    const Result<MinisignSignature> parsed = parse_minisign_signature(signature);
    if (!parsed.ok()) return false;
    const std::string& comment = parsed.value->trusted_comment;
    const std::optional<std::string> signed_name = trusted_comment_field(comment, "file");
    const std::string offered = package_file_name(update.url);
    // An empty file name never matches, even against an empty signed field.
    if (!signed_name || offered.empty() || *signed_name != offered) return false;
    const std::optional<std::string> signed_version = trusted_comment_field(comment, "version");
    if (!signed_version || *signed_version != update.version) return false;
    const std::optional<SemVer> release = parse_semver(*signed_version);
    const std::optional<SemVer> running = parse_semver(update.settings.current_version);
    // The version is compared with the running one again here, independently of the feed check.
    return release && running && compare_semver(*release, *running) == std::strong_ordering::greater;
}

Result<Done> install_update(const FoundUpdate& update, std::string_view package, const InstallerLauncher& launcher) {
    std::error_code error;
    const std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) return Result<Done>::failure("pasta temporária indisponível");
    std::string folder = (base / "tarvo-update-XXXXXX").string();
    // mkdtemp replaces XXXXXX inside folder's own buffer, so folder then holds the real path.
    if (!mkdtemp(folder.data())) return Result<Done>::failure("pasta temporária indisponível");  // created 0700
    const std::string script = folder + "/installer.sh";
    // O_EXCL refuses a file that already exists. O_CLOEXEC keeps this descriptor out of the
    // spawned installer, and 0700 lets the owner execute the script.
    const int fd = open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    bool written = fd >= 0 && write_all(fd, package.data(), package.size());
    // A failed fsync or close marks the write as failed, so a script not yet on disk is never
    // started.
    if (fd >= 0 && (fsync(fd) != 0 || close(fd) != 0)) written = false;
    // start must be set and return true; only then is end_process called.
    if (written && launcher.start && launcher.start(script, update.settings.install_mode)) {
        if (launcher.end_process) launcher.end_process();
        // This is reached only when end_process returns, which the product launcher's never does.
        return Result<Done>::success({});
    }
    // On any failure the folder and the script inside it are removed; removal errors are ignored.
    std::filesystem::remove_all(folder, error);
    return Result<Done>::failure(written ? "o instalador não iniciou" : "o pacote não pôde ser gravado");
}

InstallerLauncher system_installer_launcher(mode_t user_umask) {
    InstallerLauncher launcher;
    launcher.start = [user_umask](const std::string& script, const std::string& mode) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The installer's stdin, stdout and stderr all point at /dev/null.
        for (int fd : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
            posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY, 0);
        // Nothing else of this process (sockets, pipes, the web view's files) goes along.
        posix_spawn_file_actions_addclosefrom_np(&actions, 3);
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        // Its own session, so the installer outlives this process; every
        // signal at its default and none blocked (this process ignores
        // SIGPIPE, as GLib makes it), as a program started from a shell.
        sigset_t all, none;
        // setsigdefault and setsigmask take effect only with the matching flags set further down.
        sigfillset(&all);
        sigemptyset(&none);
        posix_spawnattr_setsigdefault(&attributes, &all);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
        // posix_spawn cannot set a umask: a first shell sets the user's and
        // becomes the installer's shell.
        char mask[8];
        // Formatted as four octal digits: a umask of 022 becomes "0022", which fits in the 8-byte
        // buffer.
        std::snprintf(mask, sizeof mask, "%04o", static_cast<unsigned>(user_umask & 0777));
        // Under sh -c, "tarvo-installer" becomes $0 and the mask becomes $1. After shift, exec
        // runs /bin/sh with the script and the flag, for example "--passive".
        std::string shell = "/bin/sh", dash_c = "-c", program = "umask \"$1\" && shift && exec /bin/sh \"$@\"",
                    name = "tarvo-installer", path = script, flag = "--" + mode;
        // posix_spawn needs non-const char*. The strings are locals, so they live until the spawn
        // returns.
        char* argv[] = {shell.data(), dash_c.data(), program.data(), name.data(), mask, path.data(), flag.data(), nullptr};
        pid_t pid = 0;
        // Success means only that the shell started; the installer's exit status is never awaited.
        const int started = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, environ);
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
        return started == 0;
    };
    launcher.end_process = [] {
        // _exit skips stdio flushing and atexit handlers, so buffered output is flushed first.
        std::fflush(nullptr);
        _exit(0);
    };
    return launcher;
}

}  // namespace tarvo
