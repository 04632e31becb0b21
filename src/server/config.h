#pragma once
// Settings of one server run: command-line flags, each with an environment
// variable behind it, and first-run defaults that need no set-up.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::server {

struct ServerConfig {
    std::string data_dir;      // database file, certificate
    std::string database;      // "sqlite:PATH" (default in data_dir) or a PostgreSQL connection string
    std::string listen = "127.0.0.1";
    int port = 8443;           // 0: any free port
    std::string name = "tarvo.localhost";  // certificate name and printed address
    std::string tls_cert;      // default data_dir/tls/server.crt, created with its key when both are missing
    std::string tls_key;
    std::string static_dir;    // the browser build; none serves the API alone
    std::string app_origin = "https://tarvo.localhost";
    long session_idle_minutes = 480;
    std::vector<std::string> trusted_proxies;  // addresses of reverse proxies whose X-Forwarded-For counts
    bool create_admin = false;  // create the first administrator and end
    int threads = 0;           // 0: four per processor, at least 32 (database connections: at most 16)
    std::size_t max_connections = 1000;  // open client connections; at the cap the idlest give way
    std::size_t max_connections_per_address = 256;  // of one client address (the trusted proxies: no limit)
};

// Answers the config, or the message for a wrong flag (help text included).
struct ConfigResult {
    std::optional<ServerConfig> config;
    std::string message;
    bool help = false;
};
ConfigResult parse_config(const std::vector<std::string>& args);

}  // namespace tarvo::server
