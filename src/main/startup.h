#pragma once
// The host's start-up, from the compiled-in settings to the event loop.
#include <chrono>
#include <optional>
#include <string>
#include <sys/types.h>

namespace tarvo {

struct StartupSettings {
    std::string api_base_url;
    std::chrono::milliseconds api_timeout{90'000};
    std::string app_https_origin;
    std::string api_ca_file;  // PEM certificates the API client trusts; empty: the system's store
};

struct AppContext;
struct UpdateService;

// The PEM text of a certificate file, or none when it cannot be read or
// holds no certificate.
std::optional<std::string> read_ca_file(const std::string& path);

// The update service of the product, from the context's update settings. A
// feed on the group's own server is reached with the API client's
// certificates (`trusted_ca_pem`, the CA-file setting; empty: the system's store).
UpdateService update_service_from(const AppContext& context, mode_t user_umask, std::string trusted_ca_pem = {});

// Never returns: ends the process with exit code 101 after a message on the
// error output when a start-up step fails, with 0 when the window closes.
[[noreturn]] void run_host(const StartupSettings& settings);

}  // namespace tarvo
