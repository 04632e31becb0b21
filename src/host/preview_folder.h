#pragma once
// The preview folder "pdf-previews" in the application's own folder under
// the user's data folder: made at start, emptied of copies older than a day.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace tarvo {

class App;

inline constexpr std::chrono::seconds kPreviewMaxAge{86'400};

// Deletes every plain file directly in `folder` whose last write lies more
// than a day before `now`; folders, links, what sub-folders hold and files
// from the future stay, and a file that cannot be deleted is left. An error
// only when the folder cannot be listed.
Result<bool> clean_preview_folder(const std::filesystem::path& folder, std::filesystem::file_time_type now);

// "<data_home>/<identifier>/pdf-previews", created with its parents and
// cleaned; the path, or the reason it could not be made or listed.
Result<std::filesystem::path> prepare_preview_folder(const std::filesystem::path& data_home,
                                                     std::string_view identifier,
                                                     std::filesystem::file_time_type now);

// The set-up hook: the folder under the XDG data home, registered as
// `PreviewDirectory` (a second registration is dropped). An error text ends
// the program's start.
std::optional<std::string> prepare_preview_directory(App& app, std::string_view identifier);

}  // namespace tarvo
