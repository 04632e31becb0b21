#pragma once
// The first administrator: the same rule for POST /api/auth/setup and for
// `tarvo-server --create-admin`, the first-run path at the server's console.
#include <cstdint>
#include <string>

#include "server/bodies.h"
#include "server/config.h"
#include "server/db.h"
#include "server/queries.h"

namespace tarvo::server {

// An administrator of every module and store, from the set-up answers.
UserRecord first_admin_record(const SetupBody& body, std::string password_hash);

// Inserts `admin` (setting its id) while the system has no user at all;
// false when it already has one.
bool insert_first_admin(Database& db, UserRecord& admin, std::int64_t now);

// The line the start message adds while nobody can sign in yet; "" after.
std::string setup_hint(Database& db);

// tarvo-server --create-admin. Takes TARVO_ADMIN_USERNAME, TARVO_ADMIN_PASSWORD
// and TARVO_ADMIN_FULL_NAME when the first two are set, else asks on the
// terminal (the password without echo, twice). Answers the exit status:
// 0 created, 3 the system already has users (nothing asked), 1 failure.
int create_admin_command(const ServerConfig& config);

}  // namespace tarvo::server
