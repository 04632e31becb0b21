#include "server/api.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>

#include "server/bodies.h"
#include "server/secrets.h"
#include "server/store.h"
#include "server/text_services.h"

namespace tarvo::server {
namespace {

using json = nlohmann::json;

constexpr std::string_view kNoSession = "Sua sessão expirou ou não existe. Entre novamente.";
constexpr std::string_view kAdminsOnly = "Apenas administradores podem gerenciar usuários.";
constexpr std::string_view kBadCredentials = "Usuário ou senha inválidos.";
constexpr std::string_view kInactive = "Este usuário está desativado. Fale com um administrador.";
constexpr std::string_view kConflict =
    "Os dados foram alterados em outro computador depois que esta página os carregou. Clique em "
    "\"Recarregar dados\" para ver a versão atual antes de continuar.";
constexpr std::string_view kDatabaseDown =
    "O banco de dados do servidor está indisponível no momento (somente leitura, cheio ou fora do ar). Tente "
    "novamente em instantes.";
constexpr std::string_view kInternal = "O servidor encontrou um erro inesperado. Tente novamente.";
constexpr std::string_view kOriginRefused = "Solicitação recusada: a origem não é a deste sistema.";
constexpr std::int64_t kFreeUserFailures = 5;
constexpr std::int64_t kFreeAddressFailures = 20;

HttpReply json_reply(int status, const json& value) {
    HttpReply reply;
    reply.status = status;
    reply.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return reply;
}

std::string session_cookie(const std::string& token) {
    return std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; Secure; SameSite=Strict";
}

std::string cleared_cookie() {
    return std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Strict";
}

std::string cookie_value(std::string_view header, std::string_view name) {
    std::size_t at = 0;
    while (at < header.size()) {
        std::size_t end = header.find(';', at);
        if (end == std::string_view::npos) end = header.size();
        std::string_view part = header.substr(at, end - at);
        while (!part.empty() && part.front() == ' ') part.remove_prefix(1);
        if (part.size() > name.size() && part.substr(0, name.size()) == name && part[name.size()] == '=')
            return std::string(part.substr(name.size() + 1));
        at = end + 1;
    }
    return {};
}

std::string lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

}  // namespace

HttpReply error_reply(int status, std::string_view sentence) {
    return json_reply(status, json{{"error", std::string(sentence)}});
}

std::size_t body_limit(std::string_view method, std::string_view path) {
    if (method == "PUT" && path == "/api/state") return kMaxStateBody;
    if (path == "/api/infer-genders") return kMaxPeopleBody;
    return kMaxSmallBody;
}

struct Api::Context {
    const Api& api;
    const HttpRequest& request;
    std::int64_t now;
    std::string digest;  // of the session cookie, "" without one

    std::optional<SessionUser> session() const {
        if (digest.empty()) return std::nullopt;
        const std::int64_t cutoff = now - api.settings_.session_idle_seconds;
        auto found = api.db_.read([&](Connection& c) { return session_user(c, digest, cutoff); });
        if (found && now - found->last_seen >= 60) {
            // Keeping the session alive is best effort: a read-only database
            // still answers reads.
            try {
                api.db_.transaction([&](Connection& c) { touch_session(c, digest, now); });
            } catch (const DbError&) {
            }
        }
        return found;
    }
};

Api::Api(Database& db, ApiSettings settings) : db_(db), settings_(std::move(settings)) {}

std::shared_ptr<const std::string> Api::state_body(std::int64_t revision, std::string document) const {
    // The stored text is an object: the revision is spliced in front.
    auto body = std::make_shared<const std::string>("{\"revision\":" + std::to_string(revision) +
                                                    (document.size() > 2 ? "," + document.substr(1) : "}"));
    std::lock_guard lock(state_mutex_);
    if (revision >= cached_revision_) {
        cached_revision_ = revision;
        cached_state_ = body;
    }
    return body;
}

HttpReply Api::handle(const HttpRequest& request) const {
    try {
        return route(request);
    } catch (const DbError& e) {
        std::fprintf(stderr, "tarvo-server: %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
        return error_reply(e.kind == DbFailure::Unavailable ? 503 : 500,
                           e.kind == DbFailure::Unavailable ? kDatabaseDown : kInternal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo-server: %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
        return error_reply(500, kInternal);
    }
}

HttpReply Api::route(const HttpRequest& request) const {
    const std::string& method = request.method;
    const std::string& path = request.path;
    const std::int64_t now =
        settings_.clock ? settings_.clock()
                        : std::chrono::duration_cast<std::chrono::seconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();

    struct Endpoint {
        const char* path;
        const char* methods;
    };
    static constexpr Endpoint kEndpoints[] = {
        {"/api/health", "GET"},         {"/api/auth/status", "GET"},     {"/api/auth/session", "GET"},
        {"/api/auth/login", "POST"},    {"/api/auth/setup", "POST"},     {"/api/auth/logout", "POST"},
        {"/api/users", "GET POST PUT"}, {"/api/state", "GET PUT"},       {"/api/infer-genders", "POST"},
        {"/api/improve-text", "POST"},  {"/api/warning-reason", "POST"},
    };
    const Endpoint* endpoint = nullptr;
    for (const Endpoint& e : kEndpoints)
        if (path == e.path) endpoint = &e;
    if (!endpoint) return error_reply(404, "Endpoint não encontrado.");
    if (method.empty() || method.find(' ') != std::string::npos ||
        (std::string(" ") + endpoint->methods + " ").find(" " + method + " ") == std::string::npos)
        return error_reply(405, "Método não permitido para este endpoint.");

    // Changing requests come from this system's own page or from the desktop
    // application; a page of any other site cannot ride on the cookie.
    if (method != "GET" && method != "HEAD") {
        const std::string origin = lower(request.origin);
        if (origin.empty() || (origin != "https://" + lower(request.host) && origin != lower(settings_.app_origin)))
            return error_reply(403, kOriginRefused);
    }
    if (request.body.size() > body_limit(method, path)) return error_reply(413, "A solicitação é grande demais.");

    Context ctx{*this, request, now, {}};
    if (const std::string token = cookie_value(request.cookie, kSessionCookie); !token.empty())
        ctx.digest = token_digest(token);

    if (path == "/api/health") {
        db_.read([](Connection& c) { c.query("SELECT 1"); });
        return json_reply(200, {{"status", "ok"}, {"database", "ok"}});
    }
    if (path == "/api/auth/status") {
        const std::int64_t users = db_.read([](Connection& c) { return count_users(c); });
        return json_reply(200, {{"needsSetup", users == 0}});
    }
    if (path == "/api/auth/session") {
        const auto session = ctx.session();
        return json_reply(200, {{"user", session ? public_user(session->user) : json(nullptr)}});
    }
    if (path == "/api/auth/logout") {
        if (!ctx.digest.empty()) db_.transaction([&](Connection& c) { delete_session(c, ctx.digest); });
        HttpReply reply = json_reply(200, {{"ok", true}});
        reply.headers.emplace_back("Set-Cookie", cleared_cookie());
        return reply;
    }

    const auto open_session = [&](const UserRecord& user) {
        const std::string token = new_session_token();
        db_.transaction([&](Connection& c) {
            delete_idle_sessions(c, now - settings_.session_idle_seconds);
            insert_session(c, token_digest(token), user.id, now);
        });
        HttpReply reply = json_reply(200, {{"ok", true}, {"user", public_user(user)}});
        reply.headers.emplace_back("Set-Cookie", session_cookie(token));
        return reply;
    };

    if (path == "/api/auth/setup") {
        auto body = read_setup(request.body);
        if (!body.ok()) return error_reply(400, body.error);
        UserRecord admin;
        admin.username = body.value->username;
        admin.full_name = body.value->full_name;
        admin.role = "admin";
        admin.modules = {"people", "finance", "transit", "administrative"};
        admin.store_access = {"*"};
        auto hash = hash_password(body.value->password);
        if (!hash) return error_reply(500, kInternal);
        admin.password_hash = *hash;
        const bool created = db_.transaction([&](Connection& c) {
            lock_users(c, db_.dialect());
            if (count_users(c) != 0) return false;
            admin.id = insert_user(c, admin, now);
            return true;
        });
        if (!created) return error_reply(409, "O sistema já foi configurado: entre com um usuário existente.");
        return open_session(admin);
    }

    if (path == "/api/auth/login") {
        auto body = read_login(request.body);
        if (!body.ok()) return error_reply(400, body.error);
        const std::string user_subject = "u:" + username_key(body.value->username);
        const std::string address_subject = "a:" + request.remote_addr;
        struct Lookup {
            std::int64_t blocked;
            std::optional<UserRecord> user;
        };
        const Lookup lookup = db_.read([&](Connection& c) {
            return Lookup{std::max(blocked_until(c, user_subject), blocked_until(c, address_subject)),
                          find_user_by_name(c, body.value->username)};
        });
        if (lookup.blocked > now) {
            const std::int64_t wait = lookup.blocked - now;
            return error_reply(429, "Muitas tentativas de entrada sem sucesso. Aguarde " + std::to_string(wait) +
                                        (wait == 1 ? " segundo" : " segundos") + " e tente novamente.");
        }
        // The password is checked outside any transaction: it is the slow part.
        bool good = false;
        if (lookup.user)
            good = verify_password(lookup.user->password_hash, body.value->password);
        else
            verify_dummy_password(body.value->password);
        if (!good) {
            db_.transaction([&](Connection& c) {
                record_failure(c, user_subject, now, kFreeUserFailures);
                record_failure(c, address_subject, now, kFreeAddressFailures);
            });
            return error_reply(401, kBadCredentials);
        }
        db_.transaction([&](Connection& c) {
            clear_failures(c, user_subject);
            clear_failures(c, address_subject);
        });
        if (!lookup.user->active) return error_reply(403, kInactive);
        return open_session(*lookup.user);
    }

    const auto session = ctx.session();
    if (!session) return error_reply(401, kNoSession);

    if (path == "/api/state") {
        if (method == "GET") {
            HttpReply reply;
            // Another instance may have saved since: the revision is asked
            // every time, the document only when it is not the cached one.
            const std::int64_t revision = db_.read([](Connection& c) { return current_revision(c); });
            {
                std::lock_guard lock(state_mutex_);
                if (cached_state_ && cached_revision_ == revision) reply.shared_body = cached_state_;
            }
            if (!reply.shared_body) {
                StateRow row = db_.read([](Connection& c) { return load_state(c); });
                reply.shared_body = state_body(row.revision, std::move(row.document));
            }
            return reply;
        }
        // A stale save is refused before the document is read whole.
        if (const auto sent = peek_revision(request.body)) {
            if (*sent != db_.read([](Connection& c) { return current_revision(c); })) return error_reply(409, kConflict);
        }
        state_writers_.acquire();
        struct Release {
            std::counting_semaphore<2>& s;
            ~Release() { s.release(); }
        } release{state_writers_};
        auto body = read_state(request.body);
        if (!body.ok()) return error_reply(400, body.error);
        const std::string document = body.value->document.dump(-1, ' ', false, json::error_handler_t::replace);
        const auto saved = db_.transaction(
            [&](Connection& c) { return save_state(c, body.value->revision, document, now); });
        if (!saved) return error_reply(409, kConflict);
        return json_reply(200, {{"revision", *saved}});
    }

    if (path == "/api/users") {
        if (session->user.role != "admin") return error_reply(403, kAdminsOnly);
        if (method == "GET") {
            json users = json::array();
            for (const UserRecord& u : db_.read([](Connection& c) { return list_users(c); }))
                users.push_back(public_user(u));
            return json_reply(200, {{"users", users}});
        }
        const bool update = method == "PUT";
        auto body = read_user(request.body, update);
        if (!body.ok()) return error_reply(400, body.error);
        UserRecord user;
        user.id = body.value->id;
        user.username = body.value->username;
        user.full_name = body.value->full_name;
        user.role = body.value->role;
        user.active = body.value->active;
        user.modules = body.value->modules;
        user.store_access = body.value->store_access;
        const bool new_password = !body.value->password.empty();
        if (new_password) {
            auto hash = hash_password(body.value->password);
            if (!hash) return error_reply(500, kInternal);
            user.password_hash = *hash;
        }
        enum class Outcome { Done, Missing, LastAdmin, Taken };
        const Outcome outcome = db_.transaction([&](Connection& c) {
            lock_users(c, db_.dialect());
            if (const auto other = find_user_by_name(c, user.username); other && other->id != user.id)
                return Outcome::Taken;
            if (!update) {
                user.id = insert_user(c, user, now);
                return Outcome::Done;
            }
            const auto current = find_user(c, user.id);
            if (!current) return Outcome::Missing;
            const bool was_active_admin = current->role == "admin" && current->active;
            const bool stays_active_admin = user.role == "admin" && user.active;
            if (was_active_admin && !stays_active_admin && count_other_active_admins(c, user.id) == 0)
                return Outcome::LastAdmin;
            update_user(c, user, new_password, now);
            if (!user.active) delete_user_sessions(c, user.id);
            return Outcome::Done;
        });
        switch (outcome) {
            case Outcome::Missing:
                return error_reply(404, "Usuário não encontrado.");
            case Outcome::LastAdmin:
                return error_reply(409, "Não é possível desativar nem tirar a permissão de administrador do último "
                                        "administrador ativo.");
            case Outcome::Taken:
                return error_reply(409, "Já existe um usuário com este nome de usuário.");
            case Outcome::Done:
                break;
        }
        return json_reply(update ? 200 : 201, {{"ok", true}, {"user", public_user(user)}});
    }

    if (path == "/api/infer-genders") {
        auto people = read_gender_request(request.body);
        if (!people.ok()) return error_reply(400, people.error);
        for (const GenderPerson& person : *people.value)
            for (const std::string_view text : {std::string_view(person.name), std::string_view(person.role)})
                if (auto refusal = refuse_long_text(text)) return error_reply(413, *refusal);
        json results = json::array();
        for (const GenderPerson& person : *people.value)
            if (auto gender = infer_gender(person.name, person.role))
                results.push_back({{"id", person.id}, {"gender", *gender}});
        return json_reply(200, {{"results", results}});
    }
    if (path == "/api/improve-text") {
        auto body = read_improve_request(request.body);
        if (!body.ok()) return error_reply(400, body.error);
        if (auto refusal = refuse_long_text(body.value->text)) return error_reply(413, *refusal);
        return json_reply(200, {{"text", improve_text(body.value->text, body.value->context)}});
    }
    // "/api/warning-reason"
    auto body = read_warning_request(request.body);
    if (!body.ok()) return error_reply(400, body.error);
    if (auto refusal = refuse_long_text(body.value->description)) return error_reply(413, *refusal);
    const std::string reason = warning_reason(body.value->description, body.value->gender);
    if (reason.empty()) return error_reply(400, "Conte resumidamente o que aconteceu para criar o motivo.");
    return json_reply(200, {{"reason", reason}});
}

}  // namespace tarvo::server
