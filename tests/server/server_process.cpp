#include "server_process.h"

#include <curl/curl.h>
#include <libpq-fe.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <thread>

namespace tarvo::testing {

// With exceptions off, a body that is not JSON yields a discarded value instead of throwing.
nlohmann::json Reply::json() const { return nlohmann::json::parse(body, nullptr, false); }

ServerProcess::ServerProcess(std::string binary, std::string data_dir, std::string database,
                             std::vector<std::string> extra, long file_size_limit)
    : binary_(std::move(binary)), data_dir_(std::move(data_dir)), database_(std::move(database)),
      extra_(std::move(extra)), file_size_limit_(file_size_limit) {}

ServerProcess::~ServerProcess() { stop(); }

bool ServerProcess::start() {
    int out[2];
    if (pipe(out) != 0) return false;
    // Port 0 leaves the choice of port to the server; the real port is read back from its
    // LISTENING line below.
    std::vector<std::string> args{binary_, "--data", data_dir_, "--port", "0", "--threads", "8"};
    if (!database_.empty()) args.insert(args.end(), {"--database", database_});
    args.insert(args.end(), extra_.begin(), extra_.end());
    pid_ = fork();
    // In the child, stdout goes into the pipe and both original ends are closed, so the parent
    // sees EOF once the server exits. If fork fails, pid_ is -1, the parent's read hits EOF at
    // once and start() returns false.
    if (pid_ == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        // Set before execv so the server inherits it; soft and hard limit get the same value.
        if (file_size_limit_ > 0) {
            rlimit limit{static_cast<rlim_t>(file_size_limit_), static_cast<rlim_t>(file_size_limit_)};
            setrlimit(RLIMIT_FSIZE, &limit);
        }
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(binary_.c_str(), argv.data());
        // _exit rather than exit, so a failed execv does not run the parent's atexit handlers or
        // flush stdio buffers copied by fork.
        _exit(127);
    }
    close(out[1]);
    FILE* stream = fdopen(out[0], "r");
    char line[512];
    bool ready = false;
    // If the child exits before announcing itself, fgets reaches EOF and start() fails.
    while (stream && fgets(line, sizeof line, stream)) {
        const std::string text(line);
        if (text.rfind("LISTENING ", 0) == 0) {
            printed_ = text.substr(10, text.find_last_not_of("\r\n") - 9);
            const auto colon = printed_.rfind(':');
            base_ = "https://127.0.0.1:" + printed_.substr(colon + 1, printed_.size() - colon - 2);
            ready = true;
            break;
        }
    }
    // The rest of its output is not read; keep the pipe open so writes never fail.
    if (ready) {
        // The detached thread owns the stream from here on: it drains the output so the server
        // never blocks on a full pipe, and closes the stream at EOF when the child ends.
        std::thread([stream] {
            char sink[512];
            while (fgets(sink, sizeof sink, stream)) {
            }
            fclose(stream);
        }).detach();
    } else if (stream) {
        fclose(stream);
    }
    if (!ready) stop();
    return ready;
}

void ServerProcess::kill_hard() {
    // Does nothing when no child runs; pid_ becomes -1, so a later stop() or the destructor does
    // nothing either.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

void ServerProcess::stop() { stop_within(std::chrono::seconds(5)); }

// Polls every 20 ms with WNOHANG until the deadline; stop()'s 5 s allows about 250 polls. A child
// still alive then is killed and reaped, and false is returned.
bool ServerProcess::stop_within(std::chrono::milliseconds within) {
    if (pid_ <= 0) return true;
    ::kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill_hard();
    return false;
}

namespace {

// libcurl body callback; returning the full byte count tells libcurl every byte was taken, and any
// other value would abort the transfer.
std::size_t collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// Called once per header line, including the status line and the closing blank line; lines without
// ':' are skipped. A repeated name keeps its last value, and Set-Cookie keeps only the part before
// ';', so "sid=abc; HttpOnly" becomes "sid=abc".
std::size_t collect_header(char* data, std::size_t size, std::size_t count, void* user) {
    auto& reply = *static_cast<Reply*>(user);
    std::string line(data, size * count);
    const auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        std::string value = line.substr(colon + 1);
        value.erase(0, value.find_first_not_of(' '));
        value.erase(value.find_last_not_of("\r\n") + 1);
        if (name == "set-cookie") {
            const std::string pair = value.substr(0, value.find(';'));
            reply.set_cookie = pair;
        }
        reply.headers[name] = value;
    }
    return size * count;
}

}  // namespace

// origin "self" sends the server's own base URL, and Content-Type is sent only with a body. The
// empty "Expect:" stops libcurl from waiting for 100-continue before large bodies.
// CURLOPT_POSTFIELDS does not copy the body, which works here because the body outlives
// curl_easy_perform.
Reply ServerProcess::request(const std::string& method, const std::string& path, const std::string& cookie,
                             const std::optional<std::string>& body, const std::string& origin,
                             const std::string& content_type, const std::vector<std::string>& extra) const {
    Reply reply;
    CURL* h = curl_easy_init();
    const std::string url = base_ + path;
    curl_slist* headers = nullptr;
    if (origin == "self")
        headers = curl_slist_append(headers, ("Origin: " + base_).c_str());
    else if (!origin.empty())
        headers = curl_slist_append(headers, ("Origin: " + origin).c_str());
    if (body) headers = curl_slist_append(headers, ("Content-Type: " + content_type).c_str());
    headers = curl_slist_append(headers, "Expect:");
    for (const std::string& line : extra) headers = curl_slist_append(headers, line.c_str());
    curl_easy_setopt(h, CURLOPT_URL, url.c_str());
    curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, method.c_str());
    if (body) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body->size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body->data());
    }
    if (!cookie.empty()) curl_easy_setopt(h, CURLOPT_COOKIE, cookie.c_str());
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, headers);
    const std::string ca = ca_file();
    curl_easy_setopt(h, CURLOPT_CAINFO, ca.c_str());
    curl_easy_setopt(h, CURLOPT_TIMEOUT, 60L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, &reply.body);
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, &reply);
    // On a transport failure, such as a refused connection or the 60 s timeout, status stays 0.
    if (curl_easy_perform(h) == CURLE_OK) curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &reply.status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(h);
    return reply;
}

// mkdtemp fills in the XXXXXX in place and creates the folder; on failure the result is "".
std::string make_temp_dir(const std::string& prefix) {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

// Errors go to ec and are dropped, so a missing path does not throw.
void remove_tree(const std::string& path) {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::optional<std::string> PostgresDatabase::base() {
    const char* value = std::getenv("TARVO_TEST_POSTGRES");
    if (!value || !*value) return std::nullopt;
    return std::string(value);
}

// Any backend but "postgres" gets "" (SQLite) and leaves pg untouched. "postgres" without the
// variable gets nullopt, so the caller can skip.
std::optional<std::string> backend_database(const std::string& backend, std::unique_ptr<PostgresDatabase>& pg) {
    if (backend != "postgres") return std::string();
    const auto server = PostgresDatabase::base();
    if (!server) return std::nullopt;
    pg = std::make_unique<PostgresDatabase>(*server);
    return pg->conninfo();
}

PostgresDatabase::PostgresDatabase(const std::string& base) : base_(base) {
    std::random_device random;
    // The name is a lower-case prefix plus decimal digits, so it can go unquoted into CREATE and
    // DROP. The CREATE result is not checked; conninfo_ is set either way.
    name_ = "tarvo_test_" + std::to_string(random()) + std::to_string(getpid());
    admin("CREATE DATABASE " + name_);
    conninfo_ = base_ + " dbname=" + name_;
}

// WITH (FORCE) drops the database even while connections to it remain open.
PostgresDatabase::~PostgresDatabase() { admin("DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)"); }

bool PostgresDatabase::admin(const std::string& sql) const {
    // Each call opens its own connection to "postgres", since a database cannot be created or
    // dropped over a connection to itself. Errors are printed to stderr and reported as false.
    PGconn* conn = PQconnectdb((base_ + " dbname=postgres").c_str());
    bool ok = false;
    if (PQstatus(conn) == CONNECTION_OK) {
        PGresult* result = PQexec(conn, sql.c_str());
        ok = PQresultStatus(result) == PGRES_COMMAND_OK || PQresultStatus(result) == PGRES_TUPLES_OK;
        if (!ok) std::fprintf(stderr, "postgres: %s", PQerrorMessage(conn));
        PQclear(result);
    } else {
        std::fprintf(stderr, "postgres: %s", PQerrorMessage(conn));
    }
    PQfinish(conn);
    return ok;
}

}  // namespace tarvo::testing
