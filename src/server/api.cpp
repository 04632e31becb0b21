/*
 * Answers the server's JSON API. route checks the path, method, origin and body size against the
 * endpoint table, turns the session cookie into a Context, and dispatches through a table of
 * member pointers built from the same TARVO_ENDPOINTS macro as that table. handle turns database
 * and other exceptions into 503 or 500 answers. The state document is served from one shared
 * cached answer, reloaded under a separate mutex when the stored revision moves ahead, and
 * answer_at_once can serve it on the I/O thread. Saves are serialized under save_mutex_, and a
 * large document may be written ahead on a second connection while it is checked. Password hashing
 * and verification share a counting semaphore that bounds how many run at once.
 */
#include "server/api.h"

#include <chrono>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <optional>
#include <system_error>
#include <thread>

#include "server/admin_setup.h"
#include "server/bodies.h"
#include "server/save_rights.h"
#include "server/secrets.h"
#include "server/queries.h"
#include "server/text_services.h"
#include "server/write_ahead.h"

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
// The upper bound, in seconds, on how long a session goes without its last-seen time being
// refreshed.
constexpr std::int64_t kMaxTouchInterval = 60;
// Below this the check ends before a thread could begin to write.
constexpr std::size_t kWriteAheadFrom = 256 * 1024;

HttpReply json_reply(int status, const json& value) {
    HttpReply reply;
    reply.status = status;
    // The answer is compact, keeps non-ASCII characters as UTF-8, and replaces invalid UTF-8
    // rather than throwing in the middle of an answer.
    reply.body = value.dump(-1, ' ', false, json::error_handler_t::replace);
    return reply;
}

std::string session_cookie(const std::string& token) {
    // The cookie has no Max-Age or Expires, so the browser drops it when it closes. The server's
    // idle limit ends it sooner.
    return std::string(kSessionCookie) + "=" + token + "; Path=/; HttpOnly; Secure; SameSite=Strict";
}

std::string cleared_cookie() {
    // Max-Age=0, with the same path and flags, makes the browser delete the cookie that
    // session_cookie set.
    return std::string(kSessionCookie) + "=; Path=/; Max-Age=0; HttpOnly; Secure; SameSite=Strict";
}

// Splits the header on ';', trims leading spaces, and returns the value of the first part that is
// exactly `name=` followed by at least one character. For "a=1; sid=xyz" and name "sid" it gives
// "xyz". "sidx=1" does not match, and an empty value gives "".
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
    // The cast to unsigned char keeps bytes above 127 valid for std::tolower.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Changing requests come from this system's own page or from the desktop
// application; a page of any other site cannot ride on the cookie.
bool origin_refused(const HttpRequest& request, const std::string& app_origin) {
    // Reading methods are never refused, so pages and links can still load.
    if (request.method == "GET" || request.method == "HEAD") return false;
    const std::string origin = lower(request.origin);
    return origin.empty() || (origin != "https://" + lower(request.host) && origin != lower(app_origin));
}

}  // namespace

HttpReply error_reply(int status, std::string_view sentence) {
    return json_reply(status, json{{"error", std::string(sentence)}});
}

std::size_t body_limit(std::string_view method, std::string_view path) {
    // A known method and path use the endpoint's own limit.
    if (const Endpoint* endpoint = find_endpoint(method, path)) return endpoint->body_limit;
    // A wrong method on a known path is read as far as the path's smallest
    // limit, to be answered 405; anything else as far as a small body.
    std::size_t limit = 0;
    // Example: a path with a 1 MiB limit for one method and a 64 KiB limit for another is read up
    // to 64 KiB for any other method.
    for (const Endpoint& e : kEndpoints)
        if (e.path == path && (limit == 0 || e.body_limit < limit)) limit = e.body_limit;
    return limit ? limit : kMaxSmallBody;
}

struct Api::Context {
    const Api& api;
    const HttpRequest& request;
    std::int64_t now;
    std::string digest;  // of the session cookie, "" without one
    std::optional<SessionUser> signed_in;  // for endpoints of signed-in callers

    // Without a cookie digest there is no lookup at all. The idle cutoff makes a session that has
    // been idle too long read as absent.
    std::optional<SessionUser> session() const {
        if (digest.empty()) return std::nullopt;
        auto found = api.db_.read([&](Connection& c) { return session_user(c, digest, api.idle_cutoff(now)); });
        if (found && api.needs_touch(*found, now)) {
            // Keeping the session alive is best effort: a read-only database
            // still answers reads.
            try {
                // A touch that fails on the database is ignored: the session found is still
                // returned.
                api.db_.transaction([&](Connection& c) { touch_session(c, digest, now); });
            } catch (const DbError&) {
            }
        }
        return found;
    }
};

namespace {

std::ptrdiff_t password_slots(unsigned wanted) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    // 0 lets the number of cores decide. The result is kept within 1..1024, the most the semaphore
    // below can hold.
    return static_cast<std::ptrdiff_t>(std::clamp(wanted == 0 ? password_checks_at_once(cores) : wanted, 1u, 1024u));
}

std::string role_label(const std::string& role) { return role == "admin" ? "administrador" : "operador"; }

std::string joined(const std::vector<std::string>& items) {
    std::string out;
    // Example: {"people","finance"} gives "people,finance". Module names are written without
    // quoting.
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + item;
    return out;
}

// Store names are whatever an administrator typed: each is quoted as the
// log quotes a user name, so a newline in one cannot forge a line.
std::string quoted_list(const std::vector<std::string>& items) {
    std::string out;
    for (const std::string& item : items) out += (out.empty() ? "" : ",") + quote_for_log(item);
    return out;
}

}  // namespace

Api::Api(Database& db, ApiSettings settings)
    : db_(db), settings_(std::move(settings)), password_checks_(password_slots(settings_.password_checks)) {}

template <class Check>
auto Api::with_password_slot(Check&& check) const {
    // Blocks until a slot is free. The Release guard gives the slot back even when check throws.
    password_checks_.acquire();
    struct Release {
        std::counting_semaphore<1024>& s;
        ~Release() { s.release(); }
    } release{password_checks_};
    return check();
}

std::shared_ptr<const StateAnswer> Api::cached_state(std::int64_t revision) const {
    std::lock_guard lock(state_mutex_);
    // The cache serves any revision at least as new as the one asked for. An older or empty cache
    // gives nullptr, which makes the caller reload.
    return cached_state_ && cached_state_->revision >= revision ? cached_state_ : nullptr;
}

void Api::publish_state(std::shared_ptr<const StateAnswer> answer) const {
    // Declared before the lock guard, so a replaced answer is destroyed after the guard unlocks.
    std::shared_ptr<const StateAnswer> old;  // freed outside the lock
    std::lock_guard lock(state_mutex_);
    // Only a newer revision replaces the cache, so a slow reload cannot overwrite a later save.
    if (!cached_state_ || answer->revision > cached_state_->revision) {
        old = std::move(cached_state_);
        cached_state_ = std::move(answer);
    }
}

HttpReply Api::load_state_answer(const HttpRequest& request) const {
    // Another instance may have saved since: the revision is asked every
    // time, the document only when it is newer than the cached one.
    const std::int64_t revision = db_.read([](Connection& c) { return current_revision(c); });
    auto answer = cached_state(revision);
    if (!answer) {
        // Only one reader rebuilds the answer at a time. Readers queued behind it find the fresh
        // answer on their second look.
        std::lock_guard reload(reload_mutex_);
        answer = cached_state(revision);  // reloaded meanwhile by another reader
        if (!answer) {
            StateRow row = db_.read([](Connection& c) { return load_state(c); });
            // The stored text is an object: the revision goes in front.
            std::string body = "{\"revision\":" + std::to_string(row.revision);
            // The document's opening brace is dropped and its members follow the revision.
            // Revision 7 and {"a":1} give {"revision":7,"a":1}, while "{}" gives {"revision":7}.
            if (row.document.size() > 2) {
                body.reserve(body.size() + row.document.size());
                body += ',';
                body.append(row.document, 1);
            } else {
                body += '}';
            }
            // Frees the stored copy before the shared answer is built, so both copies are not held
            // at once.
            row.document = std::string();
            answer = std::make_shared<const StateAnswer>(row.revision, std::move(body));
            publish_state(answer);
        }
    }
    return state_reply(answer, accepts_brotli(request.accept_encoding));
}

HttpReply Api::state_reply(const std::shared_ptr<const StateAnswer>& answer, bool brotli) const {
    HttpReply reply;
    // Vary is sent on both kinds of answer, so a cache keeps the brotli and plain bodies apart.
    reply.headers.emplace_back("Vary", "Accept-Encoding");
    if (brotli) {
        // A null body from brotli_body falls back to the plain text.
        if ((reply.shared_body = brotli_body(answer))) {
            reply.content_encoding = "br";
            return reply;
        }
    }
    reply.shared_body = plain_body(answer);
    return reply;
}

std::int64_t Api::idle_cutoff(std::int64_t now) const { return now - settings_.session_idle_seconds; }

bool Api::needs_touch(const SessionUser& session, std::int64_t now) const {
    // Refreshed well before the idle limit, however short it is.
    const std::int64_t touch_after =
        std::max<std::int64_t>(1, std::min(kMaxTouchInterval, settings_.session_idle_seconds / 2));
    return now - session.last_seen >= touch_after;
}

std::int64_t Api::now() const {
    // A configured clock replaces the system clock for every time this API uses.
    return settings_.clock ? settings_.clock()
                           : std::chrono::duration_cast<std::chrono::seconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
}

// The page's load after each start and every reader of a revision: the
// session and the revision are read as on a worker, but on the I/O thread,
// when that cannot wait (see Database::read_now) and the answer is made
// already. Anything else (no session, one to refresh, a revision not yet
// loaded, a compression not yet done) goes to a worker, which decides as
// ever.
std::optional<HttpReply> Api::answer_state_now(const HttpRequest& request) const {
    const std::string token = cookie_value(request.cookie, kSessionCookie);
    if (token.empty()) return std::nullopt;
    const std::string digest = token_digest(token);
    const std::int64_t at = now();
    struct Found {
        std::optional<SessionUser> session;
        std::int64_t revision = 0;
    };
    // Reads the session and the revision in one go. The revision is read only for a session that
    // was found.
    const auto found = db_.read_now([&](Connection& c) {
        Found out{session_user(c, digest, idle_cutoff(at))};
        if (out.session) out.revision = current_revision(c);
        return out;
    });
    // A session due for a touch goes to a worker, because touching it is a write.
    if (!found || !found->session || needs_touch(*found->session, at)) return std::nullopt;
    const auto answer = cached_state(found->revision);
    if (!answer) return std::nullopt;
    const bool brotli = accepts_brotli(request.accept_encoding);
    // A brotli body that is not compressed yet is also left to a worker, so this path never
    // compresses.
    if (brotli && !brotli_ready(*answer)) return std::nullopt;
    HttpReply reply = state_reply(answer, brotli);
    reply.signed_in = true;
    return reply;
}

HttpReply Api::save_state_answer(const HttpRequest& request, const UserRecord& user, std::int64_t now) const {
    // A stale save is refused before its document is read, and again once
    // the saves before it are done.
    const auto current = [&] { return db_.read([](Connection& c) { return current_revision(c); }); };
    // leading_revision reads the revision at the start of the body, without reading the whole
    // document. A body without one skips both checks.
    const auto sent = leading_revision(request.body);
    if (sent && *sent != current()) return error_reply(409, kConflict);
    std::lock_guard slot(save_mutex_);
    // Checked again inside the lock, because a save that was waiting ahead of this one may have
    // moved the revision.
    if (sent && *sent != current()) return error_reply(409, kConflict);
    // The document is written while it is checked, and committed once it
    // has passed. An operator's check may read the stored document meanwhile:
    // that takes a second connection.
    std::optional<WriteAhead> ahead;
    const EarlyDocument early{[&](std::int64_t revision, std::string_view document) {
                                  // Documents under kWriteAheadFrom are not written ahead: they
                                  // are saved after the check.
                                  if (document.size() < kWriteAheadFrom) return;
                                  try {
                                      ahead.emplace(ahead_thread_, db_, revision, document, now);
                                  } catch (const std::system_error&) {
                                      // No thread to spare: written after the check.
                                  }
                              },
                              [&] {
                                  // The second callback releases the write-ahead's hold when the
                                  // reader signals it.
                                  if (ahead) ahead->release();
                              }};
    // Writing ahead holds a connection while the operator check may need another, so it is used
    // only with more than one connection.
    const EarlyDocument* beside = db_.max_connections() > 1 ? &early : nullptr;
    // The body is read in its own string when it has one: no copy.
    auto text = request.body_owner && request.body_owner->data() == request.body.data() &&
                        request.body_owner->size() == request.body.size()
                    ? state_reader_.read(std::move(*request.body_owner), beside)
                    : state_reader_.read(request.body, beside);
    if (!text.ok()) return error_reply(400, text.error);
    if (auto refused = refuse_operator_save(db_, user, text.value->revision(), *text.value, stored_index_))
        return error_reply(403, *refused);
    // What was written ahead is what was checked when it was read in place.
    std::optional<WriteAhead::Written> written;
    // The written-ahead rows are committed only when the reader kept an index and its document is
    // the very memory that was written ahead.
    if (ahead && text.value->index() && ahead->document().data() == text.value->document().data() &&
        ahead->document().size() == text.value->document().size())
        written = ahead->commit();
    ahead.reset();  // rolls back one that was not committed
    // Without a write-ahead commit, the save runs in its own transaction. An empty result means
    // the stored revision moved, which is answered 409.
    const auto saved = written ? written->saved : db_.transaction([&](Connection& c) {
        return save_state(c, text.value->revision(), text.value->document(), now);
    });
    if (!saved) return error_reply(409, kConflict);
    std::optional<DocumentIndex> index = text.value->take_index();
    auto answer = std::make_shared<const StateAnswer>(*saved, std::move(*text.value).into_answer(*saved));
    // The next operator's save compares against this text as it now sits
    // in the answer, after `{"revision":N` where the document's `{` was.
    const std::size_t comma = answer->plain.find(',');
    stored_index_ = {*saved, comma == std::string::npos ? std::nullopt : std::move(index)};
    if (stored_index_.index) {
        // `keep` holds the answer, so the view into its text stays valid while the index is
        // stored.
        stored_index_.index->text = std::string_view(answer->plain).substr(comma);
        stored_index_.index->keep = answer;
    }
    publish_state(answer);
    // The compressor receives the answer for a brotli body. Until that is ready, state_reply falls
    // back to plain text.
    compressor_.offer(std::move(answer));
    return json_reply(200, {{"revision", *saved}});
}

HttpReply Api::handle(const HttpRequest& request) const {
    try {
        return route(request);
    } catch (const DbError& e) {
        std::fprintf(stderr, "tarvo-server: %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
        // Only an unavailable database is answered 503 with the "try again" sentence. Every other
        // failure is 500.
        return error_reply(e.kind == DbFailure::Unavailable ? 503 : 500,
                           e.kind == DbFailure::Unavailable ? kDatabaseDown : kInternal);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tarvo-server: %s %s: %s\n", request.method.c_str(), request.path.c_str(), e.what());
        return error_reply(500, kInternal);
    }
}

HttpReply Api::route(const HttpRequest& request) const {
    struct Route {
        HttpReply (Api::*handler)(Context&) const;
    };
    // In the order of the endpoint table: the entry at an endpoint's index
    // is its handler.
#define TARVO_ROUTE_ROW(method, path, limit, caller, handler) Route{&Api::handler},
    // Built from the same macro as kEndpoints, so kRoutes[i] is the handler of kEndpoints[i]. The
    // static_assert below keeps the two the same length.
    static constexpr auto kRoutes = std::to_array<Route>({TARVO_ENDPOINTS(TARVO_ROUTE_ROW)});
#undef TARVO_ROUTE_ROW
    static_assert(kRoutes.size() == kEndpoints.size());

    const std::string& method = request.method;
    const std::string& path = request.path;
    const std::int64_t now = this->now();

    // An unknown path is 404 before any method check. A known path with the wrong method is 405.
    if (!endpoint_path_known(path)) return error_reply(404, "Endpoint não encontrado.");
    const Endpoint* endpoint = find_endpoint(method, path);
    if (!endpoint) return error_reply(405, "Método não permitido para este endpoint.");

    // The origin is checked before the size, and both before the session, so refused requests
    // never reach the database.
    if (origin_refused(request, settings_.app_origin)) return error_reply(403, kOriginRefused);
    if (request.body.size() > endpoint->body_limit) return error_reply(413, "A solicitação é grande demais.");

    Context ctx{*this, request, now, {}, {}};
    if (const std::string token = cookie_value(request.cookie, kSessionCookie); !token.empty())
        ctx.digest = token_digest(token);
    // For signed-in endpoints an invalid or idle session ends here with 401. Other endpoints leave
    // signed_in empty.
    if (endpoint->caller == Caller::SignedIn) {
        ctx.signed_in = ctx.session();
        if (!ctx.signed_in) return error_reply(401, kNoSession);
    }
    // The endpoint's offset in kEndpoints is the index of its handler.
    HttpReply reply = (this->*kRoutes[static_cast<std::size_t>(endpoint - kEndpoints.data())].handler)(ctx);
    if (ctx.signed_in) reply.signed_in = true;
    return reply;
}

// Uses the same checks as route, without the database. Here a session is only required to be
// present in the cookie, not to be valid.
std::optional<HttpReply> Api::refuse_head(const HttpRequest& request) const {
    if (!endpoint_path_known(request.path)) return error_reply(404, "Endpoint não encontrado.");
    const Endpoint* endpoint = find_endpoint(request.method, request.path);
    if (!endpoint) return error_reply(405, "Método não permitido para este endpoint.");
    if (origin_refused(request, settings_.app_origin)) return error_reply(403, kOriginRefused);
    if (endpoint->caller == Caller::SignedIn && cookie_value(request.cookie, kSessionCookie).empty())
        return error_reply(401, kNoSession);
    return std::nullopt;
}

std::optional<HttpReply> Api::refuse_without_session(const HttpRequest& request) const {
    // The full lookup, with its touch, is done here, unlike refuse_head.
    Context ctx{*this, request, 0, {}, {}};
    ctx.now = settings_.clock ? settings_.clock()
                              : std::chrono::duration_cast<std::chrono::seconds>(
                                    std::chrono::system_clock::now().time_since_epoch())
                                    .count();
    if (const std::string token = cookie_value(request.cookie, kSessionCookie); !token.empty())
        ctx.digest = token_digest(token);
    if (!ctx.session()) return error_reply(401, kNoSession);
    return std::nullopt;
}

std::optional<HttpReply> Api::refuse_stale_start(std::string_view start) const {
    const auto sent = leading_revision(start);
    // A start whose revision is not the stored one is refused 409. A start without a revision
    // passes.
    if (sent && *sent != db_.read([](Connection& c) { return current_revision(c); }))
        return error_reply(409, kConflict);
    return std::nullopt;
}

HttpReply Api::health(Context&) const {
    // A database that fails this query throws, and handle answers it with 503 or 500.
    db_.read([](Connection& c) { c.query("SELECT 1"); });
    return json_reply(200, {{"status", "ok"}, {"database", "ok"}});
}

HttpReply Api::auth_status(Context&) const {
    // Once a user is seen, the flag stays set and the count is not read again. Until then every
    // call counts the users.
    if (!set_up_ && db_.read([](Connection& c) { return count_users(c); }) != 0) set_up_ = true;
    return json_reply(200, {{"needsSetup", !set_up_}});
}

std::optional<HttpReply> Api::answer_at_once(const HttpRequest& request) const {
    // After set-up, the status is answered from the flag alone, with no database read.
    if (set_up_ && request.method == "GET" && request.path == "/api/auth/status")
        return json_reply(200, {{"needsSetup", false}});
    if (request.method == "GET" && request.path == "/api/state") {
        try {
            return answer_state_now(request);
        } catch (...) {
            return std::nullopt;  // a worker answers it, or reports what failed
        }
    }
    return std::nullopt;
}

HttpReply Api::auth_session(Context& ctx) const {
    const auto session = ctx.session();
    // This endpoint may be called without a session: an absent or idle one is answered with a null
    // user.
    HttpReply reply = json_reply(200, {{"user", session ? public_user(session->user) : json(nullptr)}});
    reply.signed_in = session.has_value();
    return reply;
}

HttpReply Api::logout(Context& ctx) const {
    // The session row is deleted by its digest, and the cookie is cleared whether or not a session
    // existed.
    if (!ctx.digest.empty()) db_.transaction([&](Connection& c) { delete_session(c, ctx.digest); });
    HttpReply reply = json_reply(200, {{"ok", true}});
    reply.headers.emplace_back("Set-Cookie", cleared_cookie());
    return reply;
}

HttpReply Api::open_session(const UserRecord& user, std::int64_t now) const {
    const std::string token = new_session_token();
    db_.transaction([&](Connection& c) {
        // Idle sessions are purged in the same transaction as the insert. Only the digest of the
        // new token is stored; the token itself goes only into the cookie.
        delete_idle_sessions(c, idle_cutoff(now));
        insert_session(c, token_digest(token), user.id, now);
    });
    HttpReply reply = json_reply(200, {{"ok", true}, {"user", public_user(user)}});
    reply.headers.emplace_back("Set-Cookie", session_cookie(token));
    reply.signed_in = true;
    return reply;
}

HttpReply Api::setup(Context& ctx) const {
    const HttpRequest& request = ctx.request;
    auto body = read_setup(request.body);
    if (!body.ok()) return error_reply(400, body.error);
    // Hashing takes a password slot, like every other hash and verification here.
    auto hash = with_password_slot([&] { return hash_password(body.value->password); });
    if (!hash) return error_reply(500, kInternal);
    UserRecord admin = first_admin_record(*body.value, *hash);
    const bool created = insert_first_admin(db_, admin, ctx.now);
    // A refused insert also means users exist, so the flag is set in both cases.
    set_up_ = true;  // by this request or an earlier one
    if (!created) return error_reply(409, "O sistema já foi configurado: entre com um usuário existente.");
    log_event(settings_.log, "configuração inicial: administrador " + quote_for_log(admin.username) + " (id " +
                                 std::to_string(admin.id) + ") criado a partir de " +
                                 client_address(request.remote_addr, request.forwarded_for,
                                                settings_.trusted_proxies));
    return open_session(admin, ctx.now);
}

HttpReply Api::login(Context& ctx) const {
    const HttpRequest& request = ctx.request;
    const std::int64_t now = ctx.now;
    auto body = read_login(request.body);
    if (!body.ok()) return error_reply(400, body.error);
    const std::string address =
        client_address(request.remote_addr, request.forwarded_for, settings_.trusted_proxies);
    const std::string who = quote_for_log(body.value->username) + " a partir de " + address;
    const LoginSubjects subjects = login_subjects(address, body.value->username);
    // The attempt counts before its password is checked: parallel guesses
    // queue here and at most the free ones reach the check.
    const Reservation reservation = db_.transaction(
        [&](Connection& c) { return reserve_attempt(c, db_.dialect(), subjects, now, settings_.throttle); });
    // Example: a wait of 1 gives "Aguarde 1 segundo", any other wait the plural.
    if (const std::int64_t wait = reservation.wait; wait > 0) {
        log_event(settings_.log,
                  "entrada bloqueada por " + std::to_string(wait) + " s (tentativas demais): " + who);
        return error_reply(429, "Muitas tentativas de entrada sem sucesso. Aguarde " + std::to_string(wait) +
                                    (wait == 1 ? " segundo" : " segundos") + " e tente novamente.");
    }
    const std::optional<UserRecord> user =
        db_.read([&](Connection& c) { return find_user_by_name(c, body.value->username); });
    // The password is checked outside any transaction: it is the slow part.
    const bool good = with_password_slot([&] {
        // An unknown user name still runs a dummy verification, so the answer takes about as long
        // as for a known name.
        if (user) return verify_password(user->password_hash, body.value->password);
        verify_dummy_password(body.value->password);
        return false;
    });
    // A failed check keeps its reserved attempt. Only a correct password releases it.
    if (!good) {
        log_event(settings_.log, "entrada recusada (usuário ou senha inválidos): " + who);
        return error_reply(401, kBadCredentials);
    }
    db_.transaction([&](Connection& c) { release_attempt(c, subjects, reservation); });
    // The inactive state is told only to someone who gave the right password.
    if (!user->active) {
        log_event(settings_.log, "entrada recusada (usuário desativado): " + who);
        return error_reply(403, kInactive);
    }
    return open_session(*user, now);
}

HttpReply Api::get_state(Context& ctx) const { return load_state_answer(ctx.request); }

// What a page asks to learn, cheaply, whether another computer saved since
// it loaded the document: the stored revision alone.
HttpReply Api::state_revision(Context&) const {
    const std::int64_t revision = db_.read([](Connection& c) { return current_revision(c); });
    return json_reply(200, {{"revision", revision}});
}

HttpReply Api::put_state(Context& ctx) const { return save_state_answer(ctx.request, ctx.signed_in->user, ctx.now); }

HttpReply Api::get_users(Context& ctx) const {
    if (ctx.signed_in->user.role != "admin") return error_reply(403, kAdminsOnly);
    json users = json::array();
    for (const UserRecord& u : db_.read([](Connection& c) { return list_users(c); })) users.push_back(public_user(u));
    return json_reply(200, {{"users", users}});
}

HttpReply Api::put_users(Context& ctx) const { return save_user(ctx, true); }

HttpReply Api::post_users(Context& ctx) const { return save_user(ctx, false); }

HttpReply Api::save_user(Context& ctx, bool update) const {
    const HttpRequest& request = ctx.request;
    // Signed-in endpoints reach here only with a session, so signed_in is set.
    const SessionUser* session = &*ctx.signed_in;
    const std::int64_t now = ctx.now;
    if (session->user.role != "admin") return error_reply(403, kAdminsOnly);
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
    // An empty password leaves the stored hash alone. A new one is hashed before the transaction,
    // keeping the slow part out of it.
    const bool new_password = !body.value->password.empty();
    if (new_password) {
        auto hash = with_password_slot([&] { return hash_password(body.value->password); });
        if (!hash) return error_reply(500, kInternal);
        user.password_hash = *hash;
    }
    bool was_active = false;
    enum class Outcome { Done, Missing, LastAdmin, Taken };
    const Outcome outcome = db_.transaction([&](Connection& c) {
        // Locking the users keeps the name check, the admin count and the write consistent against
        // concurrent saves.
        lock_users(c, db_.dialect());
        if (const auto other = find_user_by_name(c, user.username); other && other->id != user.id)
            return Outcome::Taken;
        if (!update) {
            user.id = insert_user(c, user, now);
            return Outcome::Done;
        }
        const auto current = find_user(c, user.id);
        if (!current) return Outcome::Missing;
        was_active = current->active;
        const bool was_active_admin = current->role == "admin" && current->active;
        const bool stays_active_admin = user.role == "admin" && user.active;
        // Example: the only active administrator saving themself as an operator, or as inactive,
        // is refused with LastAdmin.
        if (was_active_admin && !stays_active_admin && count_other_active_admins(c, user.id) == 0)
            return Outcome::LastAdmin;
        update_user(c, user, new_password, now);
        // A new password set for someone ends their other sessions: whoever
        // knew the old one is signed out everywhere.
        if (!user.active)
            delete_user_sessions(c, user.id);
        else if (new_password)
            delete_user_sessions_except(c, user.id, user.id == session->user.id ? ctx.digest : std::string());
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
    // "desativado" only when an active user is turned inactive; any other update is "alterado".
    std::string change = update ? (was_active && !user.active ? "desativado" : "alterado") : "criado";
    if (update && new_password) change += ", com nova senha";
    log_event(settings_.log, "usuário " + quote_for_log(user.username) + " (id " + std::to_string(user.id) + ") " +
                                 change + " por " + quote_for_log(session->user.username) + ": " +
                                 role_label(user.role) + (user.active ? ", ativo" : ", inativo") + ", áreas " +
                                 joined(user.modules) + ", lojas " + quoted_list(user.store_access));
    // An update answers 200 and a creation 201, with the saved user.
    return json_reply(update ? 200 : 201, {{"ok", true}, {"user", public_user(user)}});
}

HttpReply Api::infer_genders(Context& ctx) const {
    auto people = read_gender_request(ctx.request.body);
    if (!people.ok()) return error_reply(400, people.error);
    // Every name and role is checked before any inference, so one text that is too long refuses
    // the whole batch.
    for (const GenderPerson& person : *people.value)
        for (const std::string_view text : {std::string_view(person.name), std::string_view(person.role)})
            if (auto refusal = refuse_long_text(text)) return error_reply(413, *refusal);
    json results = json::array();
    for (const GenderPerson& person : *people.value)
        if (auto gender = infer_gender(person.name, person.role))
            results.push_back({{"id", person.id}, {"gender", *gender}});
    return json_reply(200, {{"results", results}});
}

HttpReply Api::improve_text(Context& ctx) const {
    auto body = read_improve_request(ctx.request.body);
    if (!body.ok()) return error_reply(400, body.error);
    if (auto refusal = refuse_long_text(body.value->text)) return error_reply(413, *refusal);
    return json_reply(200, {{"text", tarvo::server::improve_text(body.value->text, body.value->context)}});
}

HttpReply Api::warning_reason(Context& ctx) const {
    auto body = read_warning_request(ctx.request.body);
    if (!body.ok()) return error_reply(400, body.error);
    if (auto refusal = refuse_long_text(body.value->description)) return error_reply(413, *refusal);
    const std::string reason = tarvo::server::warning_reason(body.value->description, body.value->gender);
    // An empty reason is answered 400, asking for a short account of what happened.
    if (reason.empty()) return error_reply(400, "Conte resumidamente o que aconteceu para criar o motivo.");
    return json_reply(200, {{"reason", reason}});
}

}  // namespace tarvo::server
