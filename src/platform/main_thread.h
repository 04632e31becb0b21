#pragma once
// Running work on the thread of the default main context (GTK's thread).
#include <functional>

namespace tarvo {

// Runs `work` at once when called on the main loop's thread, else queues it
// for the loop. Never runs it on the calling worker.
void run_on_main_thread(std::function<void()> work);

}  // namespace tarvo
