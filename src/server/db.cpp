/*
 * Helpers for reading result values, and the connection pool behind Database. A Lease takes a
 * connection: it reuses the most recently idle one, or opens a new one while under the cap, or
 * otherwise waits. Its destructor puts a usable connection back in the pool, or drops it and frees
 * its slot, then wakes one waiter. parse_database_target picks the backend from the text of the
 * target.
 */
#include "server/db.h"

namespace tarvo::server {

std::int64_t as_int(const Value& value) {
    if (const auto* n = std::get_if<std::int64_t>(&value)) return *n;
    // Text is parsed with std::stoll, which throws on non-numeric text. Null and TextRef values
    // give 0.
    if (const auto* s = std::get_if<std::string>(&value)) return std::stoll(*s);
    return 0;
}

std::string as_text(const Value& value) {
    if (const auto* s = std::get_if<std::string>(&value)) return *s;
    if (const auto* n = std::get_if<std::int64_t>(&value)) return std::to_string(*n);
    // Null gives "".
    if (const auto* r = std::get_if<TextRef>(&value)) return std::string(r->text);
    return {};
}

Database::Database(Dialect dialect, Opener open, std::size_t max_connections)
    : dialect_(dialect), open_(std::move(open)), max_(max_connections == 0 ? 1 : max_connections) {}

Database::Lease::Lease(Database& db) : db_(db) {
    std::unique_lock lock(db.mutex_);
    db.released_.wait(lock, [&] { return !db.idle_.empty() || db.open_count_ < db.max_; });
    if (!db.idle_.empty()) {
        connection_ = std::move(db.idle_.back());
        db.idle_.pop_back();
        reused_ = true;
        return;
    }
    // The slot is counted while the mutex is still held, so concurrent opens cannot go past max_.
    // The slow open then runs unlocked.
    ++db.open_count_;
    lock.unlock();
    try {
        connection_ = db.open_();
    } catch (...) {
        // A failed open gives its slot back and wakes a waiter before the exception passes on.
        lock.lock();
        --db.open_count_;
        db.released_.notify_one();
        throw;
    }
}

Database::Lease::Lease(Database& db, IdleOnly) : db_(db) {
    std::lock_guard lock(db.mutex_);
    if (db.idle_.empty()) {
        empty_ = true;
        return;
    }
    connection_ = std::move(db.idle_.back());
    db.idle_.pop_back();
    reused_ = true;
}

Database::Lease::~Lease() {
    std::lock_guard lock(db_.mutex_);
    // An idle-only lease that found nothing took no slot, so it neither returns nor frees one.
    if (empty_) return;
    if (connection_ && connection_->usable())
        db_.idle_.push_back(std::move(connection_));
    else
        --db_.open_count_;
    db_.released_.notify_one();
}

DatabaseTarget parse_database_target(std::string_view text) {
    if (text.rfind("sqlite:", 0) == 0) return {Dialect::Sqlite, std::string(text.substr(7))};
    // Any '=' selects PostgreSQL: "host=db dbname=t" is PostgreSQL, while a plain "data/t.db" is
    // an SQLite path used as given.
    if (text.rfind("postgresql://", 0) == 0 || text.rfind("postgres://", 0) == 0 ||
        text.find('=') != std::string_view::npos)
        return {Dialect::Postgres, std::string(text)};
    return {Dialect::Sqlite, std::string(text)};
}

std::unique_ptr<Database> open_database(const DatabaseTarget& target, std::size_t max_connections) {
    return target.dialect == Dialect::Sqlite ? open_sqlite(target.location, max_connections)
                                             : open_postgres(target.location, max_connections);
}

}  // namespace tarvo::server
