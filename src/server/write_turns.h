#pragma once
// Write transactions of one process taking turns in arrival order. SQLite
// lets one writer in at a time and makes the others poll with sleeps of up
// to 100 ms, so under a stream of short writes (a sign-in flood's attempt
// counts) a save could wait seconds; queued here, it waits only for the
// writers that came before it.
#include <condition_variable>
#include <cstdint>
#include <mutex>

namespace tarvo::server {

class WriteTurns {
public:
    void lock() {
        std::unique_lock guard(mutex_);
        const std::uint64_t ticket = next_++;
        turn_.wait(guard, [&] { return serving_ == ticket; });
    }
    void unlock() {
        {
            std::lock_guard guard(mutex_);
            ++serving_;
        }
        turn_.notify_all();
    }
    // Writers inside or waiting.
    std::uint64_t queued() {
        std::lock_guard guard(mutex_);
        return next_ - serving_;
    }

private:
    std::mutex mutex_;
    std::condition_variable turn_;
    std::uint64_t next_ = 0, serving_ = 0;
};

}  // namespace tarvo::server
