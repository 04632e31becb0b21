/*
 * Reads and writes the user, session and state-document rows through `?`-parameter SQL, turning
 * user rows into UserRecord by one fixed column order. The modules and store lists are kept as
 * JSON array text and read back leniently. A session counts only while its last_seen is at or
 * after the caller's idle cutoff and its user is active. The state document is the one row with id
 * 1, and its revision guards saves: save_state writes only when the caller's expected revision is
 * still the current one.
 */
#include "server/queries.h"

#include <algorithm>
#include <cstdint>

namespace tarvo::server {
namespace {

using json = nlohmann::json;

// user_from reads these columns in this order, starting at its `at` index; session_user's SELECT
// repeats the same order by hand and adds last_seen as column 8.
constexpr const char* kUserColumns =
    "id, username, full_name, password_hash, role, active, modules, store_access";

// Parses without throwing, so text that is not a JSON array (such as "{}" or broken text) gives an
// empty list, and items that are not strings are dropped: ["a",3,"b"] reads as {"a","b"}.
std::vector<std::string> list_from(const std::string& text) {
    const json value = json::parse(text, nullptr, false);
    std::vector<std::string> out;
    if (value.is_array())
        for (const json& item : value)
            if (item.is_string()) out.push_back(item.get<std::string>());
    return out;
}

// `at` is the index of the id column; row.at throws when the row has fewer than at+8 values.
UserRecord user_from(const Row& row, std::size_t at = 0) {
    UserRecord u;
    u.id = as_int(row.at(at));
    u.username = as_text(row.at(at + 1));
    u.full_name = as_text(row.at(at + 2));
    u.password_hash = as_text(row.at(at + 3));
    u.role = as_text(row.at(at + 4));
    // Any nonzero integer counts as active.
    u.active = as_int(row.at(at + 5)) != 0;
    u.modules = list_from(as_text(row.at(at + 6)));
    u.store_access = list_from(as_text(row.at(at + 7)));
    return u;
}

std::optional<UserRecord> first_user(const Rows& rows) {
    if (rows.empty()) return std::nullopt;
    return user_from(rows.front());
}

}  // namespace

json public_user(const UserRecord& user) {
    return {{"id", user.id},         {"username", user.username}, {"fullName", user.full_name},
            {"role", user.role},     {"active", user.active},     {"modules", user.modules},
            {"storeAccess", user.store_access}};
}

// Lowercases each byte on its own, so "Ana" and "ANA" get one key; find_user_by_name and
// insert_user both go through it.
std::string username_key(std::string_view username) {
    std::string key(username);
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return std::tolower(c); });
    return key;
}

// SHARE ROW EXCLUSIVE conflicts with itself, so two transactions that take it run one after the
// other, while plain reads of users go on.
void lock_users(Connection& c, Dialect dialect) {
    // SQLite's write transaction already excludes every other writer.
    if (dialect == Dialect::Postgres) c.query("LOCK TABLE users IN SHARE ROW EXCLUSIVE MODE");
}

std::int64_t count_users(Connection& c) { return as_int(c.query("SELECT COUNT(*) FROM users").at(0).at(0)); }

std::optional<UserRecord> find_user_by_name(Connection& c, std::string_view username) {
    return first_user(c.query(std::string("SELECT ") + kUserColumns + " FROM users WHERE username_key = ?",
                              {username_key(username)}));
}

std::optional<UserRecord> find_user(Connection& c, std::int64_t id) {
    return first_user(c.query(std::string("SELECT ") + kUserColumns + " FROM users WHERE id = ?", {id}));
}

std::vector<UserRecord> list_users(Connection& c) {
    std::vector<UserRecord> out;
    for (const Row& row : c.query(std::string("SELECT ") + kUserColumns + " FROM users ORDER BY id"))
        out.push_back(user_from(row));
    return out;
}

// The key column is derived here from the username, and the two lists are stored as dumped JSON
// arrays that list_from reads back.
std::int64_t insert_user(Connection& c, const UserRecord& u, std::int64_t now) {
    const Rows rows = c.query(
        "INSERT INTO users (username, username_key, full_name, password_hash, role, active, modules, store_access, "
        "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id",
        {u.username, username_key(u.username), u.full_name, u.password_hash, u.role,
         static_cast<std::int64_t>(u.active), json(u.modules).dump(), json(u.store_access).dump(), now, now});
    return as_int(rows.at(0).at(0));
}

// The hash is written only when `new_password` is set, so any other update leaves the stored hash
// as it was. The id must stay the last parameter, after the optional hash, to match the
// placeholders.
void update_user(Connection& c, const UserRecord& u, bool new_password, std::int64_t now) {
    std::vector<Value> params{u.username, username_key(u.username), u.full_name, u.role,
                              static_cast<std::int64_t>(u.active), json(u.modules).dump(),
                              json(u.store_access).dump(), now};
    std::string sql =
        "UPDATE users SET username = ?, username_key = ?, full_name = ?, role = ?, active = ?, modules = ?, "
        "store_access = ?, updated_at = ?";
    if (new_password) {
        sql += ", password_hash = ?";
        params.emplace_back(u.password_hash);
    }
    sql += " WHERE id = ?";
    params.emplace_back(u.id);
    c.query(sql, params);
}

// Counts only the exact role 'admin' with active = 1, leaving out `id`; zero means `id` is the
// last active administrator.
std::int64_t count_other_active_admins(Connection& c, std::int64_t id) {
    return as_int(
        c.query("SELECT COUNT(*) FROM users WHERE role = 'admin' AND active = 1 AND id <> ?", {id}).at(0).at(0));
}

void insert_session(Connection& c, const std::string& digest, std::int64_t user_id, std::int64_t now) {
    c.query("INSERT INTO sessions (token_hash, user_id, created_at, last_seen) VALUES (?, ?, ?, ?)",
            {digest, user_id, now, now});
}

// A session idle past the cutoff, or one whose user is inactive, reads as absent; its row stays
// until delete_idle_sessions or a delete by user removes it.
std::optional<SessionUser> session_user(Connection& c, const std::string& digest, std::int64_t idle_cutoff) {
    const Rows rows = c.query(
        "SELECT u.id, u.username, u.full_name, u.password_hash, u.role, u.active, u.modules, u.store_access, "
        "s.last_seen FROM sessions s JOIN users u ON u.id = s.user_id "
        "WHERE s.token_hash = ? AND s.last_seen >= ? AND u.active = 1",
        {digest, idle_cutoff});
    if (rows.empty()) return std::nullopt;
    return SessionUser{user_from(rows.front()), as_int(rows.front().at(8))};
}

void touch_session(Connection& c, const std::string& digest, std::int64_t now) {
    c.query("UPDATE sessions SET last_seen = ? WHERE token_hash = ?", {now, digest});
}

void delete_session(Connection& c, const std::string& digest) {
    c.query("DELETE FROM sessions WHERE token_hash = ?", {digest});
}

void delete_user_sessions(Connection& c, std::int64_t user_id) {
    c.query("DELETE FROM sessions WHERE user_id = ?", {user_id});
}

void delete_user_sessions_except(Connection& c, std::int64_t user_id, const std::string& keep_digest) {
    c.query("DELETE FROM sessions WHERE user_id = ? AND token_hash <> ?", {user_id, keep_digest});
}

void delete_idle_sessions(Connection& c, std::int64_t idle_cutoff) {
    c.query("DELETE FROM sessions WHERE last_seen < ?", {idle_cutoff});
}

StateRow load_state(Connection& c) {
    const Rows rows = c.query("SELECT revision, document FROM state_document WHERE id = 1");
    if (rows.empty()) throw DbError(DbFailure::Other, "state_document vazio");
    return {as_int(rows.front().at(0)), as_text(rows.front().at(1))};
}

std::int64_t current_revision(Connection& c) {
    const Rows rows = c.query("SELECT revision FROM state_document WHERE id = 1");
    if (rows.empty()) throw DbError(DbFailure::Other, "state_document vazio");
    return as_int(rows.front().at(0));
}

std::optional<std::int64_t> save_state(Connection& c, std::int64_t expected, std::string_view document,
                                       std::int64_t now) {
    // One statement: a concurrent save of the same revision finds the row
    // already moved on and changes nothing. Nothing is read back.
    if (expected == INT64_MAX) return std::nullopt;
    const std::int64_t next = expected + 1;
    // execute answers the number of rows changed: with expected 7 the row moves to 8 only if it
    // still holds 7, and 0 rows (moved on, or no row 1) means a conflict.
    if (c.execute("UPDATE state_document SET revision = ?, document = ?, updated_at = ? WHERE id = 1 AND revision = ?",
                  {next, TextRef{document}, now, expected}) == 0)
        return std::nullopt;
    return next;
}

}  // namespace tarvo::server
