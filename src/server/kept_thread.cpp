/*
 * Runs jobs one at a time on one thread, created at the first start and joined by the destructor.
 * start hands a job over under the mutex, loop runs it unlocked, and finish waits until loop
 * clears busy_.
 */
#include "server/kept_thread.h"

namespace tarvo::server {

KeptThread::~KeptThread() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void KeptThread::start(std::function<void()> job) {
    std::lock_guard lock(mutex_);
    if (!thread_.joinable()) thread_ = std::thread([this] { loop(); });
    job_ = std::move(job);
    busy_ = true;
    changed_.notify_all();
}

void KeptThread::finish() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return !busy_; });
}

void KeptThread::loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stop_ || job_; });
        // A job given before stop is still run, since loop returns only once job_ is empty.
        if (!job_) return;  // stopped with nothing left to do
        auto job = std::move(job_);
        job_ = nullptr;
        lock.unlock();
        try {
            job();
        } catch (...) {
        }
        // The job's captures are destroyed before busy_ clears, so finish returns only after they
        // are gone.
        job = nullptr;
        lock.lock();
        busy_ = false;
        changed_.notify_all();
    }
}

}  // namespace tarvo::server
