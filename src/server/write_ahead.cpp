#include "server/write_ahead.h"

#include "server/queries.h"

namespace tarvo::server {
namespace {

// Ends the write without a trace: the text may no longer be read, or the
// save was not let through.
struct Stop {};

}  // namespace

WriteAhead::WriteAhead(KeptThread& thread, Database& db, std::int64_t expected, std::string_view document,
                       std::int64_t now)
    : db_(db), expected_(expected), now_(now), document_(document), thread_(thread) {
    thread_.start([this] { run(); });
}

WriteAhead::~WriteAhead() {
    {
        std::lock_guard lock(mutex_);
        readable_ = false;
        if (decision_ == Decision::Open) decision_ = Decision::Abandon;
    }
    changed_.notify_all();
    thread_.finish();
}

void WriteAhead::release() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return read_ || done_; });
}

std::optional<WriteAhead::Written> WriteAhead::commit() {
    std::unique_lock lock(mutex_);
    decision_ = Decision::Commit;
    changed_.notify_all();
    changed_.wait(lock, [&] { return done_; });
    if (error_) std::rethrow_exception(error_);
    if (!wrote_) return std::nullopt;
    return Written{saved_};
}

void WriteAhead::run() {
    std::optional<std::int64_t> saved;
    std::exception_ptr error;
    bool wrote = false;
    try {
        saved = db_.transaction([this](Connection& c) { return write(c); });
        wrote = true;
    } catch (const Stop&) {
    } catch (...) {
        error = std::current_exception();
    }
    {
        std::lock_guard lock(mutex_);
        done_ = true;
        wrote_ = wrote;
        saved_ = saved;
        error_ = error;
    }
    changed_.notify_all();
}

std::optional<std::int64_t> WriteAhead::write(Connection& c) {
    {
        std::lock_guard lock(mutex_);
        // Not after the caller gave up on it, nor in a second attempt on
        // another connection: by then the text may have gone.
        if (!readable_ || read_) throw Stop{};
    }
    const auto read_done = [this] {
        {
            std::lock_guard lock(mutex_);
            read_ = true;
        }
        changed_.notify_all();
    };
    std::optional<std::int64_t> saved;
    try {
        saved = save_state(c, expected_, document_, now_);
    } catch (...) {
        read_done();
        throw;
    }
    read_done();
    if (!saved) return saved;  // a conflict: nothing was changed
    c.sync_ahead();  // while the check runs: the commit then syncs only the rest
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return decision_ != Decision::Open; });
    if (decision_ == Decision::Abandon) throw Stop{};
    return saved;
}

}  // namespace tarvo::server
