#pragma once
// The records the server keeps (users, sessions, sign-in failures, the state
// document) as SQL shared by both backends.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "server/db.h"

namespace tarvo::server {

struct UserRecord {
    std::int64_t id = 0;
    std::string username;
    std::string full_name;
    std::string password_hash;
    std::string role;
    bool active = true;
    std::vector<std::string> modules;
    std::vector<std::string> store_access;
};

// The user as the page reads it; never the password hash.
nlohmann::json public_user(const UserRecord& user);
std::string username_key(std::string_view username);

// Serialises the user-changing transactions that check a rule over all users
// (first administrator, last active administrator).
void lock_users(Connection& c, Dialect dialect);

std::int64_t count_users(Connection& c);
std::optional<UserRecord> find_user_by_name(Connection& c, std::string_view username);
std::optional<UserRecord> find_user(Connection& c, std::int64_t id);
std::vector<UserRecord> list_users(Connection& c);
std::int64_t insert_user(Connection& c, const UserRecord& user, std::int64_t now);  // DbError Constraint: taken
void update_user(Connection& c, const UserRecord& user, bool new_password, std::int64_t now);
std::int64_t count_other_active_admins(Connection& c, std::int64_t id);

struct SessionUser {
    UserRecord user;
    std::int64_t last_seen = 0;
};
void insert_session(Connection& c, const std::string& digest, std::int64_t user_id, std::int64_t now);
std::optional<SessionUser> session_user(Connection& c, const std::string& digest, std::int64_t idle_cutoff);
void touch_session(Connection& c, const std::string& digest, std::int64_t now);
void delete_session(Connection& c, const std::string& digest);
void delete_user_sessions(Connection& c, std::int64_t user_id);
// Every session of the user except the one with `keep_digest` ("" keeps none).
void delete_user_sessions_except(Connection& c, std::int64_t user_id, const std::string& keep_digest);
void delete_idle_sessions(Connection& c, std::int64_t idle_cutoff);


struct StateRow {
    std::int64_t revision = 0;
    std::string document;  // JSON object text without `revision`
};
StateRow load_state(Connection& c);
std::int64_t current_revision(Connection& c);
// The new revision, or none when `expected` is not the current one.
// `document` follows the rule of TextRef (it ends where its string ends).
std::optional<std::int64_t> save_state(Connection& c, std::int64_t expected, std::string_view document,
                                       std::int64_t now);

}  // namespace tarvo::server
