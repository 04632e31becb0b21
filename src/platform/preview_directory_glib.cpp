// The set-up hook of the preview folder: the XDG data home stands for the
// user's local application-data folder.
#include <glib.h>

#include <memory>

#include "host/documents.h"
#include "host/preview_folder.h"
#include "platform/app.h"
#include "host/managed_state.h"

namespace tarvo {

namespace fs = std::filesystem;

std::optional<std::string> prepare_preview_directory(App& app, std::string_view identifier) {
    auto folder = prepare_preview_folder(g_get_user_data_dir(), identifier, fs::file_time_type::clock::now());
    if (!folder.ok()) return folder.error;
    ManagedState& state = app_state(app);
    if (!state.get<PreviewDirectory>()) state.manage(std::make_shared<PreviewDirectory>(PreviewDirectory{*folder.value}));
    return std::nullopt;
}

}  // namespace tarvo
