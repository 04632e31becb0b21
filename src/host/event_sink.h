#pragma once
// Managed state through which commands send events to the page. Registered
// empty at start-up and bound to the window once it exists; an event sent
// before that, or after the window is gone, is reported as not sent.
#include <functional>
#include <mutex>
#include <string>
#include <string_view>

namespace tarvo {

class EventSink {
public:
    using Target = std::function<bool(const std::string& event, const std::string& payload_json)>;

    void bind(Target target) {
        std::lock_guard lock(mutex_);
        target_ = std::move(target);
    }

    // Callable from any thread.
    bool emit(const std::string& event, const std::string& payload_json) const {
        Target target;
        {
            std::lock_guard lock(mutex_);
            target = target_;
        }
        return target && target(event, payload_json);
    }

private:
    mutable std::mutex mutex_;
    Target target_;
};

}  // namespace tarvo
