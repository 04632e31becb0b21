#pragma once
// The asynchronous runtime: one worker per logical processor running
// command tasks; tasks still queued when it stops are dropped, and dropping a
// task drops its responder, which answers an error.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace tarvo {

class TaskRuntime {
public:
    using Task = std::function<void()>;

    explicit TaskRuntime(unsigned workers = 0);
    ~TaskRuntime();
    TaskRuntime(const TaskRuntime&) = delete;
    TaskRuntime& operator=(const TaskRuntime&) = delete;

    void spawn(Task task);

private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Task> queue_;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

}  // namespace tarvo
