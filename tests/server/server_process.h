#pragma once
// Runs the real tarvo-server in a child process on a free port and talks to
// it over HTTPS, trusting the certificate the server created on first start.
#include <sys/types.h>

#include <chrono>
#include <map>
#include <nlohmann/json.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tarvo::testing {

struct Reply {
    long status = 0;
    std::string body;
    std::string set_cookie;  // the session cookie's "name=value", "" when none was set
    std::map<std::string, std::string> headers;  // lower-case names, last value
    nlohmann::json json() const;
};

class ServerProcess {
public:
    // `database` empty: SQLite in the data folder. `file_size_limit` > 0
    // caps every file the server writes (RLIMIT_FSIZE), as a full disk would.
    ServerProcess(std::string binary, std::string data_dir, std::string database = {},
                  std::vector<std::string> extra = {}, long file_size_limit = 0);
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    bool start();           // waits for the LISTENING line
    void kill_hard();       // SIGKILL, then reaps
    void stop();            // SIGTERM, then reaps
    // SIGTERM; true when the process ended by itself within `within` (it is
    // killed otherwise).
    bool stop_within(std::chrono::milliseconds within);
    bool running() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }

    const std::string& base() const { return base_; }      // https://127.0.0.1:PORT
    const std::string& printed() const { return printed_; }  // the address it printed
    std::string ca_file() const { return data_dir_ + "/tls/server.crt"; }

    // One request. `origin` "" sends none; "self" sends the server's own.
    // `headers` ("Name: value") are sent as they are.
    Reply request(const std::string& method, const std::string& path, const std::string& cookie = {},
                  const std::optional<std::string>& body = std::nullopt, const std::string& origin = "self",
                  const std::string& content_type = "application/json",
                  const std::vector<std::string>& headers = {}) const;

private:
    std::string binary_, data_dir_, database_;
    std::vector<std::string> extra_;
    long file_size_limit_;
    pid_t pid_ = -1;
    std::string base_, printed_;
};

std::string make_temp_dir(const std::string& prefix);
void remove_tree(const std::string& path);

// A fresh PostgreSQL database on the server named by TARVO_TEST_POSTGRES
// (a libpq connection string), dropped again at the end; none when unset.
class PostgresDatabase {
public:
    static std::optional<std::string> base();
    explicit PostgresDatabase(const std::string& base);
    ~PostgresDatabase();
    const std::string& conninfo() const { return conninfo_; }
    const std::string& name() const { return name_; }
    // Runs SQL on the administrative database (for fault set-ups).
    bool admin(const std::string& sql) const;

private:
    std::string base_, name_, conninfo_;
};

inline constexpr const char* kNoTestPostgres =
    "TARVO_TEST_POSTGRES não definido (scripts/test-server.sh inicia um PostgreSQL)";

// The database a test of `backend` ("sqlite" or "postgres") runs on: "" for
// SQLite in the data folder, else a fresh PostgreSQL database that `pg` keeps
// alive; none when the test PostgreSQL is not set (the test is skipped).
std::optional<std::string> backend_database(const std::string& backend, std::unique_ptr<PostgresDatabase>& pg);

}  // namespace tarvo::testing
