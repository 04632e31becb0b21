/*
 * Creates the first administrator from the server's console. create_admin_command starts
 * libsodium, prepares the data folder, then opens and migrates the database. Only while the system
 * has no user does it take answers from the TARVO_ADMIN_* environment variables or ask on the
 * terminal. The answers are turned into JSON and read by read_setup, so the console follows the
 * set-up endpoint's rules and sentences. The password is hashed, and insert_first_admin inserts
 * the record in a transaction that locks the users and counts them again, so a user created
 * meanwhile makes the insert a no-op.
 */
#include "server/admin_setup.h"

#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <nlohmann/json.hpp>
#include <optional>

#include "server/audit_log.h"
#include "server/data_folder.h"
#include "server/migrations.h"
#include "server/secrets.h"

namespace tarvo::server {
namespace {

// These are the process exit statuses create_admin_command returns.
constexpr int kCreated = 0, kFailed = 1, kAlreadySetUp = 3;

int fail(const std::string& sentence) {
    std::fprintf(stderr, "tarvo-server: %s\n", sentence.c_str());
    return kFailed;
}

// An unset variable and an empty one both come back as "". A variable that is set but empty
// therefore counts as not given.
std::string env(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Echo off on the terminal for as long as it lives. It is switched off
// before the prompt shows, so nothing typed after the prompt is echoed,
// and nothing already typed is thrown away on either switch.
class HiddenInput {
public:
    HiddenInput() {
        // When standard input is not a terminal, tcgetattr fails and nothing is changed. active_
        // then stays false, so the destructor restores nothing.
        if (tcgetattr(STDIN_FILENO, &saved_) != 0) return;
        termios quiet = saved_;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        // TCSANOW applies the change at once without discarding pending input. active_ records
        // whether the change took, so only a real change is undone.
        active_ = tcsetattr(STDIN_FILENO, TCSANOW, &quiet) == 0;
    }
    ~HiddenInput() {
        if (active_) tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
    }
    HiddenInput(const HiddenInput&) = delete;
    HiddenInput& operator=(const HiddenInput&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

std::optional<std::string> ask(const char* prompt, bool hidden = false) {
    std::string line;
    bool read = false;
    {
        // The guard lives inside this block, so echo is back on before the newline below is
        // printed.
        std::optional<HiddenInput> quiet;
        if (hidden) quiet.emplace();
        std::fputs(prompt, stdout);
        std::fflush(stdout);
        read = static_cast<bool>(std::getline(std::cin, line));
    }
    // The user's Enter was not echoed. The newline moves the next prompt onto its own line, and it
    // is printed even when input has ended.
    if (hidden) std::fputs("\n", stdout);
    // End of input or a read error gives nullopt. The callers treat that as input that was closed.
    if (!read) return std::nullopt;
    return line;
}

// The answers read as the set-up endpoint reads its body: the same rules
// and sentences.
Result<SetupBody> answers(const std::string& username, const std::string& full_name, const std::string& password) {
    // nlohmann::json escapes the three strings. The key is "fullName", the name read_setup
    // expects.
    return read_setup(nlohmann::json{{"username", username}, {"fullName", full_name}, {"password", password}}.dump());
}

Result<SetupBody> ask_on_terminal() {
    std::printf("Primeiro administrador do sistema.\n");
    const auto closed = [] { return Result<SetupBody>::failure("Entrada encerrada: nenhum administrador foi criado."); };
    for (;;) {
        const auto username = ask("Usuário (para entrar): ");
        // When input ends at the user name, the full name is never asked: both come out empty, and
        // the single check below ends the set-up.
        const auto full_name = username ? ask("Nome completo: ") : std::nullopt;
        if (!full_name) return closed();
        // A wrong password is asked again alone: each one is checked as it
        // is typed, before it is repeated.
        std::optional<std::string> password;
        for (;;) {
            password = ask("Senha (mínimo de 8 caracteres): ", true);
            if (!password) return closed();
            // utf8_length counts characters, not bytes. A password of accented letters is measured
            // as it was typed, not by its longer UTF-8 encoding.
            if (utf8_length(*password) < kMinPasswordLength) {
                std::printf("A senha deve ter pelo menos 8 caracteres. Digite outra.\n");
                continue;
            }
            const auto again = ask("Repita a senha: ", true);
            if (!again) return closed();
            if (*again == *password) break;
            std::printf("As senhas não conferem. Digite a senha de novo.\n");
        }
        // read_setup may still refuse the answers, for example a user name it does not accept. Its
        // sentence is shown and the whole set of questions starts again.
        auto body = answers(*username, *full_name, *password);
        if (body.ok()) return body;
        std::printf("%s Tente de novo.\n", body.error.c_str());
    }
}

}  // namespace

UserRecord first_admin_record(const SetupBody& body, std::string password_hash) {
    UserRecord admin;
    admin.username = body.username;
    admin.full_name = body.full_name;
    admin.role = "admin";
    // The record always gets this fixed list of modules and a single "*" store entry, whatever the
    // answers were.
    admin.modules = {"people", "finance", "transit", "administrative"};
    admin.store_access = {"*"};
    admin.password_hash = std::move(password_hash);
    return admin;
}

bool insert_first_admin(Database& db, UserRecord& admin, std::int64_t now) {
    // Locking the users before counting them means two concurrent creators cannot both see zero
    // users. On false, admin.id is left as it was.
    return db.transaction([&](Connection& c) {
        lock_users(c, db.dialect());
        if (count_users(c) != 0) return false;
        admin.id = insert_user(c, admin, now);
        return true;
    });
}

std::string setup_hint(Database& db) {
    // Any user at all makes the hint empty. create_admin_command uses that as its test that no
    // user exists yet.
    if (db.read([](Connection& c) { return count_users(c); }) != 0) return {};
    return "Ainda não há administrador: pare o servidor e rode tarvo-server --create-admin com as mesmas opções "
           "(--data, --database), ou bash scripts/run.sh --server num terminal.";
}

int create_admin_command(const ServerConfig& config) {
    if (!init_secrets()) return fail("libsodium não pôde ser iniciada.");
    if (const std::string why = prepare_data_folder(config.data_dir); !why.empty()) return fail(why);
    // Seconds since the epoch. The same value is used for the migration and for the new user's
    // insert.
    const auto now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    std::unique_ptr<Database> db;
    try {
        db = open_database(parse_database_target(config.database), 1);
        migrate(*db, now);
        // When users already exist, this block is skipped and the command ends with kAlreadySetUp.
        if (!setup_hint(*db).empty()) {
            // Setting either variable chooses the scripted path. A missing user name or password
            // is then left to read_setup to refuse, rather than being asked for.
            const bool scripted = !env("TARVO_ADMIN_USERNAME").empty() || !env("TARVO_ADMIN_PASSWORD").empty();
            // With no script and no terminal, the command fails at once instead of waiting on
            // input that cannot come.
            if (!scripted && !isatty(STDIN_FILENO))
                return fail(
                    "Sem terminal para perguntar: defina TARVO_ADMIN_USERNAME e TARVO_ADMIN_PASSWORD (e, se "
                    "quiser, TARVO_ADMIN_FULL_NAME).");
            const Result<SetupBody> body = scripted ? answers(env("TARVO_ADMIN_USERNAME"), env("TARVO_ADMIN_FULL_NAME"),
                                                              env("TARVO_ADMIN_PASSWORD"))
                                                    : ask_on_terminal();
            if (!body.ok()) return fail(body.error);
            const auto hash = hash_password(body.value->password);
            if (!hash) return fail("Não foi possível proteger a senha.");
            UserRecord admin = first_admin_record(*body.value, *hash);
            // False means a user appeared between the hint check and the insert. The command then
            // falls through to the already-set-up message and status.
            if (insert_first_admin(*db, admin, now)) {
                log_event({}, "configuração inicial: administrador " + quote_for_log(admin.username) + " (id " +
                                  std::to_string(admin.id) + ") criado no terminal do servidor");
                // Said the same whether the server starts next (scripts/run.sh
                // --server) or is started later by hand.
                std::printf("Administrador %s criado. Entre com ele quando o servidor estiver no ar.\n",
                            admin.username.c_str());
                return kCreated;
            }
        }
    } catch (const std::exception& e) {
        // Failures to open, migrate or write the database become exit status 1, with the
        // database's own message.
        return fail(std::string("banco de dados: ") + e.what());
    }
    std::printf("O sistema já tem usuários: nenhum administrador foi criado. Entre com um usuário existente.\n");
    return kAlreadySetUp;
}

}  // namespace tarvo::server
