#pragma once
// The update service: the release feed, the package download, signature
// verification and the installer start. It stands in for the platform's
// updater, so the host's commands only decide states and sentences.
//
// Feed ("latest.json"):
//   {"version": "1.2.0", "notes": "…",
//    "platforms": {"linux-x86_64-sh": {"url": "https://…", "signature": "<base64 of the .minisig file>"}}}
// The package of kind "sh" is a self-contained installer script, started as
// `/bin/sh <script> --<install mode>` after this process has ended.
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <sys/types.h>

#include "common/result.h"
#include "updates/minisign.h"

namespace tarvo {

inline constexpr std::chrono::milliseconds kUpdateTimeout{20'000};

// Largest package downloaded: far above a real installer script, far below
// what would strain the memory it is held in.
inline constexpr std::size_t kMaxPackageSize = 256ull * 1024 * 1024;

struct UpdateServiceSettings {
    std::string endpoint;         // https address ending "/latest.json"
    std::string pubkey;           // the minisign public-key setting
    std::string install_mode;     // "passive"
    std::string current_version;  // the running version
    std::string extra_ca_pem;     // PEM certificates to trust instead of the system's store (the CA-file setting)
    std::size_t max_package_size = kMaxPackageSize;
};

// Starts the installer script and, when it started, ends this process with
// exit code 0. Returns only on failure. A seam, so tests record the call.
struct InstallerLauncher {
    std::function<bool(const std::string& script, const std::string& mode)> start;
    std::function<void()> end_process;
};

// Registered once at start-up: what the update commands need from the service.
struct UpdateService {
    UpdateServiceSettings settings;
    InstallerLauncher launcher;
    std::chrono::milliseconds deadline{kUpdateTimeout};  // of the feed request and of the whole download
};

// What a successful check found; carries the settings that found it.
struct FoundUpdate {
    std::string version;
    std::string notes;
    std::string url;
    std::string signature;  // the text of the .minisig file
    std::chrono::milliseconds deadline{kUpdateTimeout};
    UpdateServiceSettings settings;
};

struct UpdateChecker {
    UpdateServiceSettings settings;
    MinisignPublicKey key;
    std::chrono::milliseconds deadline;
};

// This system's entry in the feed: "linux-<architecture>-sh".
std::string update_platform_key();

Result<UpdateChecker> build_update_checker(const UpdateServiceSettings& settings, std::chrono::milliseconds deadline);

// The release for this system when the feed's version is newer than the
// running one; nothing when it is not. `feed` is the document's text.
Result<std::optional<FoundUpdate>> read_release_feed(std::string_view feed, const UpdateChecker& checker);

Result<std::optional<FoundUpdate>> check_for_update(const UpdateChecker& checker);

// Chunk callback: the chunk's length and the Content-Length when valid.
using ChunkCallback = std::function<void(std::uint64_t length, std::optional<std::uint64_t> total)>;

// The whole package, fetched under the update's deadline; `finished` runs
// once, after the last byte.
Result<std::string> download_update(const FoundUpdate& update, const ChunkCallback& chunk,
                                    const std::function<void()>& finished);

bool verify_update_signature(std::string_view package, std::string_view signature, std::string_view pubkey);

// The last path segment of the package address, percent-decoded; empty
// when there is none.
std::string package_file_name(std::string_view url);

// True when the signature's trusted comment names the release the feed
// offers: its "file:" field equals the package's file name and its
// "version:" field equals the offered version, which is newer than the
// running one. A validly signed older package is refused whatever address
// or version the feed gives it.
bool signature_names_release(std::string_view signature, const FoundUpdate& update);

// Writes the package to a private temporary folder and hands it to the
// launcher; in the product it returns only with an error.
Result<Done> install_update(const FoundUpdate& update, std::string_view package, const InstallerLauncher& launcher);

// The launcher of the product: a detached /bin/sh with `user_umask` (this
// process keeps a private one) and default signals, then _exit(0).
InstallerLauncher system_installer_launcher(mode_t user_umask);

}  // namespace tarvo
