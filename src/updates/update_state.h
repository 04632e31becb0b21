#pragma once
// Managed state of the update commands: the update found by the last check
// and whether an installation is running.
#include <atomic>
#include <mutex>
#include <optional>

#include "updates/update_service.h"

namespace tarvo {

struct UpdateState {
    std::mutex mutex;
    std::optional<FoundUpdate> pending;  // guarded by mutex
    std::atomic<bool> installing{false};
};

}  // namespace tarvo
