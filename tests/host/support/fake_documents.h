#pragma once
// A save dialog that answers what the test chose, and a launcher that
// records what it was asked to open.
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "host/open_with.h"
#include "host/save_dialog.h"

namespace tarvo::testing {

class FakeSaveDialog final : public SaveDialog {
public:
    std::optional<std::string> answer;  // the chosen path; none is a cancel

    void show(SaveDialogRequest request, SaveDialogDone done) override {
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(request);
        }
        done(answer);
    }
    std::vector<SaveDialogRequest> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

private:
    std::mutex mutex_;
    std::vector<SaveDialogRequest> requests_;
};

class FakeLauncher final : public DefaultAppLauncher {
public:
    bool launches = true;

    bool open(const std::string& path) override {
        std::lock_guard lock(mutex_);
        opened_.push_back(path);
        return launches;
    }
    std::vector<std::string> opened() {
        std::lock_guard lock(mutex_);
        return opened_;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> opened_;
};

}  // namespace tarvo::testing
