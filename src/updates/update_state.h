#pragma once
// Managed state of the update commands: the update found by the last check
// and whether an installation is running.
#include <atomic>
#include <mutex>
#include <optional>
#include <string>

namespace tarvo {

struct PendingUpdate {
    std::string version;
    std::string notes;
};

struct UpdateState {
    std::mutex mutex;
    std::optional<PendingUpdate> pending;  // guarded by mutex
    std::atomic<bool> installing{false};
};

}  // namespace tarvo
