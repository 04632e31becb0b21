#pragma once
// A save's write begun while its document is still being checked: the
// UPDATE runs in a transaction on a thread of its own, reading the text
// where it lies (no copy), syncs what it wrote to the log, and commits only
// once the check has let the save through; anything else rolls it back. The
// write lock is held meanwhile.
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>
#include <string_view>

#include "server/db.h"
#include "server/kept_thread.h"

namespace tarvo::server {

class WriteAhead {
public:
    // Starts saving `document` over revision `expected` on `thread`, as
    // save_state does. The text must stay as it is until release() or
    // commit() returns, or this object is gone.
    WriteAhead(KeptThread& thread, Database& db, std::int64_t expected, std::string_view document,
               std::int64_t now);
    // Rolls back what was not committed; waits for the write to end.
    ~WriteAhead();
    WriteAhead(const WriteAhead&) = delete;
    WriteAhead& operator=(const WriteAhead&) = delete;

    std::string_view document() const { return document_; }
    // Returns once the text has been written (or the write failed); it is
    // never read again.
    void release();
    struct Written {
        std::optional<std::int64_t> saved;  // as save_state answers: none on a conflict
    };
    // Commits. None when nothing was written (the write had to start over
    // on another connection once the text was released): the save is then
    // made the usual way. The write's errors pass on from here.
    std::optional<Written> commit();

private:
    enum class Decision { Open, Commit, Abandon };
    void run();
    std::optional<std::int64_t> write(Connection& c);

    Database& db_;
    const std::int64_t expected_, now_;
    const std::string_view document_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool readable_ = true, read_ = false, done_ = false, wrote_ = false;
    Decision decision_ = Decision::Open;
    std::optional<std::int64_t> saved_;
    std::exception_ptr error_;
    KeptThread& thread_;
};

}  // namespace tarvo::server
