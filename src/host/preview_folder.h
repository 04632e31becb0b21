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

// True for "<uuid v4 in lower case>-<name>", the preview copies' names.
bool is_preview_copy_name(std::string_view name);

// Deletes every preview copy (a plain file named as `is_preview_copy_name`)
// directly in `folder` whose last write lies more than a day before `now`;
// other files, folders, links, what sub-folders hold and files from the
// future stay, and a file that cannot be deleted is left. A folder that is
// itself a link is left alone (false, with a line on the error output). An
// error only when the folder cannot be listed.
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
