#pragma once
// Calls on an Api in the test's own process: a database of its own and
// same-origin requests from this computer, as the page makes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/api.h"
#include "server/db.h"
#include "server/migrations.h"
#include "server_process.h"

namespace tarvo::server {

// A migrated SQLite database in a folder of its own, removed with it.
struct TestDatabase {
    explicit TestDatabase(const std::string& name, std::size_t connections = 4)
        : dir(testing::make_temp_dir(name)), db(open_sqlite(dir + "/t.db", connections)) {
        migrate(*db, 0);
    }
    ~TestDatabase() {
        db.reset();
        testing::remove_tree(dir);
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;
    std::string dir;
    std::unique_ptr<Database> db;
};

inline HttpRequest local_request(const std::string& method, const std::string& path, const std::string& cookie = {},
                                 std::string_view body = {}) {
    return {method, path, body, "https://h", "h", cookie, "127.0.0.1"};
}

// Sets the system up through `api`: the administrator's session cookie, ""
// when that failed.
inline std::string admin_cookie(const Api& api) {
    const HttpReply setup =
        api.handle(local_request("POST", "/api/auth/setup", "", R"({"username":"admin","password":"segredo-forte"})"));
    if (setup.status != 200 || setup.headers.empty()) {
        ADD_FAILURE() << setup.status << " " << setup.body;
        return {};
    }
    const std::string& set_cookie = setup.headers.front().second;
    return set_cookie.substr(0, set_cookie.find(';'));
}

}  // namespace tarvo::server
