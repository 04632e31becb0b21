#pragma once
// The storage interface: a pool of connections to one database, queried with
// `?` placeholders. SQLite and PostgreSQL sit behind it; the SQL above it is
// written once for both (see dialect() for the few places that differ).
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>
#include <vector>

#include "server/write_turns.h"

namespace tarvo::server {

// A text bound without copying it: the view must end where its std::string
// ends (PostgreSQL reads a text parameter up to the NUL after it).
struct TextRef {
    std::string_view text;
};
using Value = std::variant<std::monostate, std::int64_t, std::string, TextRef>;
using Row = std::vector<Value>;
using Rows = std::vector<Row>;

std::int64_t as_int(const Value& value);
std::string as_text(const Value& value);

enum class Dialect { Sqlite, Postgres };

// Unavailable: the database cannot serve now (read-only, full, gone, busy);
// the request may succeed later. Constraint: a uniqueness or key rule.
enum class DbFailure { Unavailable, Constraint, Other };

struct DbError : std::runtime_error {
    DbFailure kind;
    DbError(DbFailure k, const std::string& what) : std::runtime_error(what), kind(k) {}
};

class Connection {
public:
    virtual ~Connection() = default;
    virtual Rows query(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // A statement without result rows; the number of rows it changed.
    virtual std::int64_t execute(std::string_view sql, const std::vector<Value>& params = {}) = 0;
    // A write transaction: SQLite takes its write lock at once, so a
    // read-then-write inside cannot fail half-way on a busy database.
    virtual void begin() = 0;
    virtual void commit() = 0;
    virtual void rollback() noexcept = 0;
    // False once the link is broken; the pool then drops the connection.
    virtual bool usable() const = 0;
    // Whether a busy database is waited for (the default) or fails at once.
    virtual void wait_when_busy(bool) {}
    // Puts on disk what the open transaction has written to the log so far,
    // so that its commit has less left to sync; nothing where the database
    // keeps its log itself.
    virtual void sync_ahead() {}
};

using Opener = std::function<std::unique_ptr<Connection>()>;

class Database {
public:
    Database(Dialect dialect, Opener open, std::size_t max_connections);

    Dialect dialect() const { return dialect_; }
    std::size_t max_connections() const { return max_; }

    // Runs `work` on a pooled connection inside one transaction; any
    // exception rolls back and passes on. A pooled connection that turns out
    // broken (the database restarted since it was last used) is dropped and
    // the work runs again on another, as long as nothing was committed.
    template <class Work>
    auto transaction(Work&& work) {
        // One writer at a time in SQLite anyway: they queue here, in order,
        // before they take a connection.
        std::unique_lock<WriteTurns> turn(write_turns_, std::defer_lock);
        if (dialect_ == Dialect::Sqlite) turn.lock();
        for (;;) {
            Lease lease(*this);
            Connection& c = lease.get();
            bool committing = false;
            try {
                c.begin();
                if constexpr (std::is_void_v<decltype(work(c))>) {
                    work(c);
                    committing = true;
                    c.commit();
                    return;
                } else {
                    auto result = work(c);
                    committing = true;
                    c.commit();
                    return result;
                }
            } catch (const DbError&) {
                c.rollback();
                if (committing || !lease.stale()) throw;
            } catch (...) {
                c.rollback();
                throw;
            }
        }
    }

    // Runs `work` on a pooled connection without a transaction (reads),
    // again on another connection when a pooled one turns out broken.
    template <class Work>
    auto read(Work&& work) {
        for (;;) {
            Lease lease(*this);
            try {
                return work(lease.get());
            } catch (const DbError&) {
                if (!lease.stale()) throw;
            }
        }
    }

    // Runs the read `work` at once or not at all, for a thread that must
    // never wait (an I/O thread): on an idle connection of a database in this
    // process's own file, with busy locks failing at once. None when no
    // connection is idle, the database is PostgreSQL (every read a round
    // trip) or the read failed; the caller then takes the ordinary path,
    // which waits and reports the failure.
    template <class Work>
    auto read_now(Work&& work) -> std::optional<decltype(work(std::declval<Connection&>()))> {
        if (dialect_ != Dialect::Sqlite) return std::nullopt;
        Lease lease(*this, Lease::kIdleOnly);
        if (!lease.held()) return std::nullopt;
        Connection& c = lease.get();
        c.wait_when_busy(false);
        struct Restore {
            Connection& c;
            ~Restore() { c.wait_when_busy(true); }
        } restore{c};
        try {
            return work(c);
        } catch (const DbError&) {
            return std::nullopt;
        }
    }

private:
    class Lease {
    public:
        explicit Lease(Database& db);
        // An idle connection or none (see held), never waiting or opening one.
        enum IdleOnly { kIdleOnly };
        Lease(Database& db, IdleOnly);
        bool held() const { return connection_ != nullptr; }
        ~Lease();
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        Connection& get() { return *connection_; }
        // Taken from the pool and broken since: worth another try.
        bool stale() const { return reused_ && !connection_->usable(); }

    private:
        Database& db_;
        std::unique_ptr<Connection> connection_;
        bool reused_ = false;
        bool empty_ = false;  // an idle-only lease that found none: nothing to give back
    };

    Dialect dialect_;
    Opener open_;
    std::size_t max_;
    std::size_t open_count_ = 0;
    std::vector<std::unique_ptr<Connection>> idle_;
    std::mutex mutex_;
    std::condition_variable released_;
    WriteTurns write_turns_;
};

// "sqlite:PATH", a PostgreSQL URI ("postgresql://…", "postgres://…") or a
// PostgreSQL key/value string ("host=… dbname=…").
struct DatabaseTarget {
    Dialect dialect;
    std::string location;  // file path or connection string
};
DatabaseTarget parse_database_target(std::string_view text);

std::unique_ptr<Database> open_sqlite(const std::string& path, std::size_t max_connections);
std::unique_ptr<Database> open_postgres(const std::string& conninfo, std::size_t max_connections);
std::unique_ptr<Database> open_database(const DatabaseTarget& target, std::size_t max_connections);

}  // namespace tarvo::server
