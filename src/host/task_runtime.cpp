/*
 * Runs tasks on a fixed pool of threads. spawn appends to a queue under the mutex and wakes one
 * worker, which pops the oldest task and runs it outside the lock.
 */
#include "host/task_runtime.h"

namespace tarvo {

TaskRuntime::TaskRuntime(unsigned workers) {
    // hardware_concurrency may answer 0, so at least one worker is started.
    if (workers == 0) workers = std::max(1u, std::thread::hardware_concurrency());
    workers_.reserve(workers);
    for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { work(); });
}

TaskRuntime::~TaskRuntime() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (auto& worker : workers_) worker.join();
}

void TaskRuntime::spawn(Task task) {
    {
        std::lock_guard lock(mutex_);
        queue_.push_back(std::move(task));
    }
    wake_.notify_one();
}

void TaskRuntime::work() {
    for (;;) {
        Task task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            // Checked before the queue, so tasks still waiting at shutdown are never run.
            if (stopping_) return;
            task = std::move(queue_.front());
            queue_.pop_front();
        }
        task();
    }
}

}  // namespace tarvo
