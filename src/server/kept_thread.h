#pragma once
// One thread kept for jobs given to it one at a time. A thread that stays
// keeps its malloc arena and whatever its jobs leave there from one to the
// next (a database's copy of the last large document, a parser's buffers),
// already faulted in; a new thread per job lands in any arena and faults
// up to a document's size in anew.
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace tarvo::server {

class KeptThread {
public:
    KeptThread() = default;
    ~KeptThread();  // after the job under way
    KeptThread(const KeptThread&) = delete;
    KeptThread& operator=(const KeptThread&) = delete;
    // Runs `job` there; the thread starts at the first call (std::system_error
    // when it cannot). One job at a time: the one before has finished.
    void start(std::function<void()> job);
    void finish();  // returns once the job has returned

private:
    void loop();
    std::mutex mutex_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool busy_ = false, stop_ = false;
    std::thread thread_;
};

}  // namespace tarvo::server
