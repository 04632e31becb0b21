// SQLite backend: one file in WAL mode, one connection per pooled slot, every
// commit synced to disk so an acknowledged save survives a crash or power cut.
// In WAL mode synchronous=FULL syncs the log at every commit (NORMAL would
// only sync at checkpoints and could lose the last saves to a power cut).
#include <sqlite3.h>

#include <unordered_map>

#include "server/data_folder.h"
#include "server/db.h"

namespace tarvo::server {
namespace {

DbFailure classify(int code) {
    switch (code & 0xff) {
        case SQLITE_READONLY:
        case SQLITE_FULL:
        case SQLITE_IOERR:
        case SQLITE_CANTOPEN:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_PROTOCOL:
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
        case SQLITE_PERM:
            return DbFailure::Unavailable;
        case SQLITE_CONSTRAINT:
            return DbFailure::Constraint;
        default:
            return DbFailure::Other;
    }
}

class SqliteConnection final : public Connection {
public:
    explicit SqliteConnection(const std::string& path) {
        const int rc = sqlite3_open_v2(path.c_str(), &db_,
                                       SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const std::string what = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
            sqlite3_close(db_);
            db_ = nullptr;
            throw DbError(DbFailure::Unavailable, "sqlite open: " + what);
        }
        sqlite3_extended_result_codes(db_, 1);
        sqlite3_busy_timeout(db_, kBusyWaitMs);
        // The state document is one large value: 64 KiB pages hold it in a
        // sixteenth of the pages (a new file only; see adopt_large_pages).
        // Freed pages are not zeroed (Debian turns that on), which would
        // write every replaced document a second time; deleted rows inside
        // pages still are. A larger page cache measured no faster.
        run("PRAGMA page_size=" + std::to_string(kPageSize));
        run("PRAGMA journal_mode=WAL");
        run("PRAGMA synchronous=FULL");
        run("PRAGMA secure_delete=FAST");
        run("PRAGMA foreign_keys=ON");
    }

    // A database made with smaller pages is rewritten with large ones once,
    // while no other connection holds it (else it stays as it is).
    void adopt_large_pages() {
        if (as_int(query("PRAGMA page_size", {}).at(0).at(0)) >= kPageSize) return;
        try {
            run("PRAGMA journal_mode=DELETE");
            run("PRAGMA page_size=" + std::to_string(kPageSize));
            run("VACUUM");
        } catch (const DbError&) {
        }
        run("PRAGMA journal_mode=WAL");
    }
    ~SqliteConnection() override {
        for (auto& [_, statement] : statements_) sqlite3_finalize(statement);
        sqlite3_close(db_);
    }

    Rows query(std::string_view sql, const std::vector<Value>& params) override {
        Rows rows;
        step_all(sql, params, &rows);
        return rows;
    }

    std::int64_t execute(std::string_view sql, const std::vector<Value>& params) override {
        step_all(sql, params, nullptr);
        return sqlite3_changes64(db_);
    }

    void begin() override { run("BEGIN IMMEDIATE"); }
    void commit() override { run("COMMIT"); }
    void rollback() noexcept override {
        if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    bool usable() const override { return db_ != nullptr; }
    void wait_when_busy(bool wait) override { sqlite3_busy_timeout(db_, wait ? kBusyWaitMs : 0); }
    // The log's own handle, from SQLite: a second descriptor of the file
    // could drop the process's locks when it closes.
    void sync_ahead() override {
        sqlite3_file* log = nullptr;
        if (sqlite3_file_control(db_, "main", SQLITE_FCNTL_JOURNAL_POINTER, &log) == SQLITE_OK && log &&
            log->pMethods)
            log->pMethods->xSync(log, SQLITE_SYNC_NORMAL);
    }

private:
    static constexpr int kPageSize = 65536;
    static constexpr int kBusyWaitMs = 10'000;

    // Runs a statement to its end; its rows into `rows` when given.
    void step_all(std::string_view sql, const std::vector<Value>& params, Rows* rows) {
        sqlite3_stmt* statement = prepare(sql);
        struct Reset {
            sqlite3_stmt* s;
            ~Reset() {
                sqlite3_reset(s);
                sqlite3_clear_bindings(s);
            }
        } reset{statement};
        for (std::size_t i = 0; i < params.size(); ++i) {
            const int at = static_cast<int>(i + 1);
            int rc = SQLITE_OK;
            if (const auto* n = std::get_if<std::int64_t>(&params[i]))
                rc = sqlite3_bind_int64(statement, at, *n);
            else if (const auto* s = std::get_if<std::string>(&params[i]))
                rc = sqlite3_bind_text64(statement, at, s->data(), s->size(), SQLITE_STATIC, SQLITE_UTF8);
            else if (const auto* r = std::get_if<TextRef>(&params[i]))
                rc = sqlite3_bind_text64(statement, at, r->text.data(), r->text.size(), SQLITE_STATIC, SQLITE_UTF8);
            else
                rc = sqlite3_bind_null(statement, at);
            if (rc != SQLITE_OK) fail(rc);
        }
        const int columns = sqlite3_column_count(statement);
        for (;;) {
            const int rc = sqlite3_step(statement);
            if (rc == SQLITE_DONE) break;
            if (rc != SQLITE_ROW) fail(rc);
            if (!rows) continue;
            Row row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) {
                switch (sqlite3_column_type(statement, c)) {
                    case SQLITE_INTEGER:
                        row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(statement, c)));
                        break;
                    case SQLITE_NULL:
                        row.emplace_back(std::monostate{});
                        break;
                    default: {
                        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, c));
                        row.emplace_back(std::string(text ? text : "", sqlite3_column_bytes(statement, c)));
                    }
                }
            }
            rows->push_back(std::move(row));
        }
    }

    void run(const std::string& sql) {
        char* message = nullptr;
        const int rc = sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message);
        if (rc != SQLITE_OK) {
            const std::string what = message ? message : sqlite3_errstr(rc);
            sqlite3_free(message);
            throw DbError(classify(rc), std::string("sqlite: ") + what);
        }
    }

    sqlite3_stmt* prepare(std::string_view sql) {
        auto found = statements_.find(std::string(sql));
        if (found != statements_.end()) return found->second;
        sqlite3_stmt* statement = nullptr;
        const int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &statement, nullptr);
        if (rc != SQLITE_OK) fail(rc);
        statements_.emplace(std::string(sql), statement);
        return statement;
    }

    [[noreturn]] void fail(int rc) {
        throw DbError(classify(rc), std::string("sqlite: ") + sqlite3_errmsg(db_));
    }

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> statements_;
};

}  // namespace

std::unique_ptr<Database> open_sqlite(const std::string& path, std::size_t max_connections) {
    if (!path.empty() && path != ":memory:" && path.rfind("file:", 0) != 0)
        if (const std::string why = create_private_file(path); !why.empty())
            throw DbError(DbFailure::Unavailable, "sqlite create: " + why);
    SqliteConnection(path).adopt_large_pages();
    return std::make_unique<Database>(
        Dialect::Sqlite, [path] { return std::make_unique<SqliteConnection>(path); }, max_connections);
}

}  // namespace tarvo::server
