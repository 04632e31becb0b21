#pragma once
// Versioned schema changes, applied in order at start inside one transaction.
#include "server/db.h"

namespace tarvo::server {

// The schema version this build knows.
int latest_schema_version();

// Brings the database to latest_schema_version(); answers the version found
// before. Throws DbError, or std::runtime_error when the database is newer
// than this build.
int migrate(Database& db, std::int64_t now);

}  // namespace tarvo::server
