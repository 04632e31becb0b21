// A new installation as its first user meets it: the first administrator
// from the console (`--create-admin`) on both backends, the start message
// while nobody can sign in, and the modes of the files the server creates.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>

#include "server_process.h"

namespace tarvo::testing {
namespace {

using json = nlohmann::json;

// The binary path comes from the build definition TARVO_SERVER_BINARY.
const std::string kBinary = TARVO_SERVER_BINARY;

// status holds the exit code. It is -1 when the process ended by a signal, including the SIGKILL
// used by run, or when the pipes could not be made.
struct Finished {
    int status = -1;
    std::string out, err;
};

// Reads until end of file or a read error. End of file arrives only once every write end of the
// pipe is closed, which is why run closes its copies.
std::string read_all(int fd) {
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
    return text;
}

// Runs the server binary with `args` and `env` added to the environment,
// stdin from /dev/null; `until_line` set: stops it once stdout has that line.
Finished run(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& until_line = {}) {
    int out[2], err[2];
    // If a pipe fails, an empty Finished is returned, with status -1 and no output.
    if (pipe(out) != 0 || pipe(err) != 0) return {};
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_RDONLY);
        dup2(null, STDIN_FILENO);
        dup2(out[1], STDOUT_FILENO);
        dup2(err[1], STDERR_FILENO);
        // After dup2 the originals are not needed. Closing them keeps the child from holding a
        // write end that would delay end of file.
        for (int fd : {out[0], out[1], err[0], err[1], null}) close(fd);
        // putenv keeps the pointer rather than copying the text. The strings live in this forked
        // copy until execv replaces it.
        for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
        std::vector<std::string> all{kBinary};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(kBinary.c_str(), argv.data());
        // _exit with 127 is reached only if execv fails. It leaves without running the parent's
        // atexit handlers or flushing the test framework's buffers.
        _exit(127);
    }
    // The parent closes its write ends, so the reads below reach end of file when the child exits.
    close(out[1]);
    close(err[1]);
    Finished done;
    // A line counts when it starts with until_line (rfind at position 0 is a prefix test). Lines
    // longer than 1023 bytes arrive in pieces.
    if (!until_line.empty()) {
        FILE* stream = fdopen(out[0], "r");
        char line[1024];
        while (fgets(line, sizeof line, stream)) {
            done.out += line;
            if (std::string(line).rfind(until_line, 0) == 0) break;
        }
        ::kill(pid, SIGKILL);  // only its first lines count
        // fclose also closes out[0], which fdopen took over.
        fclose(stream);
    } else {
        done.out = read_all(out[0]);
        close(out[0]);
    }
    done.err = read_all(err[0]);
    close(err[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    // A process stopped by the SIGKILL above did not exit normally, so its status is -1.
    done.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return done;
}

mode_t mode_of(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// Runs once per backend name. When backend_database gives no database, the test is skipped. An
// empty database_ leaves out --database, so the server uses its default.
class FirstRun : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        dir_ = make_temp_dir("tarvo-first-run");
        const auto database = backend_database(GetParam(), pg_);
        if (!database) GTEST_SKIP() << kNoTestPostgres;
        database_ = *database;
    }
    void TearDown() override {
        // The Postgres handle is released before the test folder is removed.
        pg_.reset();
        remove_tree(dir_);
    }
    std::vector<std::string> where() const {
        std::vector<std::string> args{"--data", dir_ + "/data"};
        if (!database_.empty()) args.insert(args.end(), {"--database", database_});
        return args;
    }
    // Appends more to a copy of args, so where() can be reused.
    std::vector<std::string> with(std::vector<std::string> args, std::initializer_list<std::string> more) const {
        args.insert(args.end(), more);
        return args;
    }

    std::string dir_, database_;
    std::unique_ptr<PostgresDatabase> pg_;
};

// The cases run in order and depend on it. Stdin is /dev/null, so the first case has no terminal.
// The third case creates ana, and the fourth then finds users and exits with 3. No output may
// contain the password.
TEST_P(FirstRun, CreateAdminMakesTheFirstAdministratorOnce) {
    // Until then the start message says what to do.
    const Finished waiting = run(with(where(), {"--port", "0"}), {}, "LISTENING");
    EXPECT_NE(waiting.out.find("Ainda não há administrador: pare o servidor e rode tarvo-server --create-admin"),
              std::string::npos)
        << waiting.out;

    struct Case {
        const char* what;
        std::vector<std::string> env;
        int status;
        std::string says;  // in stdout or stderr
    };
    const std::vector<Case> cases = {
        {"no terminal and no answers", {}, 1, "Sem terminal para perguntar: defina TARVO_ADMIN_USERNAME"},
        {"a short password",
         {"TARVO_ADMIN_USERNAME=ana", "TARVO_ADMIN_PASSWORD=curta"},
         1,
         "A senha deve ter pelo menos 8 caracteres."},
        {"the answers from the environment",
         {"TARVO_ADMIN_USERNAME=ana", "TARVO_ADMIN_PASSWORD=segredo-forte", "TARVO_ADMIN_FULL_NAME=Ana Lima"},
         0,
         "Administrador ana criado."},
        {"once only",
         {"TARVO_ADMIN_USERNAME=outro", "TARVO_ADMIN_PASSWORD=segredo-forte"},
         3,
         "O sistema já tem usuários: nenhum administrador foi criado."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Finished done = run(with(where(), {"--create-admin"}), c.env);
        EXPECT_EQ(done.status, c.status) << done.out << done.err;
        EXPECT_NE((done.out + done.err).find(c.says), std::string::npos) << done.out << done.err;
        EXPECT_EQ((done.out + done.err).find("segredo-forte"), std::string::npos);
    }

    // A normal start must no longer need setup and must let ana sign in with the stored full name.
    // The 401 for "outro" shows the last case created nobody.
    ServerProcess server(kBinary, dir_ + "/data", database_);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.request("GET", "/api/auth/status").json()["needsSetup"], false);
    const Reply login =
        server.request("POST", "/api/auth/login", {}, R"({"username":"ana","password":"segredo-forte"})");
    ASSERT_EQ(login.status, 200) << login.body;
    EXPECT_EQ(login.json()["user"]["fullName"], "Ana Lima");
    EXPECT_EQ(login.json()["user"]["role"], "admin");
    EXPECT_EQ(
        server.request("POST", "/api/auth/login", {}, R"({"username":"outro","password":"segredo-forte"})").status,
        401);
}

TEST_P(FirstRun, CreateAdminAsksOnTheTerminalWithoutEchoingThePassword) {
    int terminal = -1;
    const std::vector<std::string> args = with(where(), {"--create-admin"});
    // forkpty gives the child a terminal, so the server asks its questions there. The variables
    // are unset so that inherited answers cannot bypass the prompts.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::vector<std::string> all{kBinary};
        all.insert(all.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (auto& a : all) argv.push_back(a.data());
        argv.push_back(nullptr);
        unsetenv("TARVO_ADMIN_USERNAME");
        unsetenv("TARVO_ADMIN_PASSWORD");
        execv(kBinary.c_str(), argv.data());
        _exit(127);
    }
    std::string screen;
    std::size_t seen = 0;
    // Reads until `prompt` shows after what was seen, then types `typed`.
    // A prompt that never comes ends the child, so the test fails instead
    // of waiting for it.
    const auto answer = [&](const std::string& prompt, const std::string& typed) {
        while (screen.find(prompt, seen) == std::string::npos) {
            pollfd ready{terminal, POLLIN, 0};
            char buffer[512];
            const ssize_t n = poll(&ready, 1, 20'000) > 0 ? ::read(terminal, buffer, sizeof buffer) : -1;
            if (n <= 0) {
                ::kill(pid, SIGKILL);
                return false;
            }
            screen.append(buffer, static_cast<std::size_t>(n));
        }
        // seen moves past the matched prompt. Prompts that repeat, such as "Repita a senha: " and
        // the password prompt, must then appear anew. The expected texts use "\r\n" because the
        // terminal turns a newline into CRLF.
        seen = screen.find(prompt, seen) + prompt.size();
        return ::write(terminal, (typed + "\n").data(), typed.size() + 1) == static_cast<ssize_t>(typed.size() + 1);
    };
    EXPECT_TRUE(answer("Usuário (para entrar): ", "ana")) << screen;
    EXPECT_TRUE(answer("Nome completo: ", "Ana Lima")) << screen;
    // A short password is refused as typed, a mismatch asks for the password
    // again: never the name anew.
    EXPECT_TRUE(answer("Senha (mínimo de 8 caracteres): ", "curta")) << screen;
    EXPECT_TRUE(answer("A senha deve ter pelo menos 8 caracteres. Digite outra.\r\nSenha (mínimo de 8 caracteres): ",
                       "segredo-forte"))
        << screen;
    EXPECT_TRUE(answer("Repita a senha: ", "outra-senha")) << screen;
    EXPECT_TRUE(answer("As senhas não conferem. Digite a senha de novo.\r\nSenha (mínimo de 8 caracteres): ",
                       "segredo-forte"))
        << screen;
    EXPECT_TRUE(answer("Repita a senha: ", "segredo-forte")) << screen;
    // Typing "" only sends a newline; this call is there to wait for the closing message.
    EXPECT_TRUE(answer("Administrador ana criado. Entre com ele quando o servidor estiver no ar.", "")) << screen;
    // The username prompt appears once, so neither the short password nor the mismatch restarted
    // from the name.
    EXPECT_EQ(screen.find("Usuário (para entrar): ", screen.find("Usuário (para entrar): ") + 1), std::string::npos)
        << screen;
    int status = 0;
    waitpid(pid, &status, 0);
    close(terminal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << screen;
    // The terminal echoes what is typed. The name is present, while both passwords are absent,
    // which shows echo was off for them.
    EXPECT_NE(screen.find("ana\r\n"), std::string::npos) << screen;  // the name is echoed as typed
    EXPECT_EQ(screen.find("segredo-forte"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("outra-senha"), std::string::npos) << screen;

    ServerProcess server(kBinary, dir_ + "/data", database_);
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.request("POST", "/api/auth/login", {}, R"({"username":"ana","password":"segredo-forte"})").status,
              200);
}

INSTANTIATE_TEST_SUITE_P(Backends, FirstRun, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return info.param; });

// With umask 0022, ordinary files would come out 0644. The database sits in a separate 0755
// folder, so its 0600 cannot come from the data folder. The setup request makes the server write
// before the modes are checked, and the inner block stops the server before the umask is restored.
TEST(Files, DatabaseFilesAreTheOwnersAloneWhateverTheUmask) {
    const std::string dir = make_temp_dir("tarvo-modes");
    const mode_t before = ::umask(0022);
    ::mkdir((dir + "/elsewhere").c_str(), 0755);
    const std::string db = dir + "/elsewhere/tarvo.db";
    {
        ServerProcess server(kBinary, dir + "/new-data", "sqlite:" + db);
        ASSERT_TRUE(server.start());
        ASSERT_EQ(
            server.request("POST", "/api/auth/setup", {}, R"({"username":"admin","password":"segredo-forte"})").status,
            200);
        for (const std::string& file : {db, db + "-wal", db + "-shm"}) EXPECT_EQ(mode_of(file), 0600u) << file;
        EXPECT_EQ(mode_of(dir + "/new-data"), 0700u);
        EXPECT_EQ(mode_of(dir + "/new-data/tls/server.key"), 0600u);
    }
    ::umask(before);
    remove_tree(dir);
}

// Run without until_line, the server must exit on its own with status 1. It must also leave the
// folder's mode unchanged and create no database inside it.
TEST(Files, AGroupWritableDataFolderIsRefusedAndLeftAsItIs) {
    const std::string dir = make_temp_dir("tarvo-shared");
    ::chmod(dir.c_str(), 0775);
    const Finished refused = run({"--data", dir, "--port", "0"}, {});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("A pasta de dados " + dir + " pode ser alterada por outros usuários (permissões 0775)."),
              std::string::npos)
        << refused.err;
    EXPECT_EQ(mode_of(dir), 0775u);
    EXPECT_FALSE(std::ifstream(dir + "/tarvo.db").good());
    remove_tree(dir);
}

}  // namespace
}  // namespace tarvo::testing
