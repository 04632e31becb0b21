#include "host/preview_folder.h"

#include <system_error>

namespace tarvo {

namespace fs = std::filesystem;

Result<bool> clean_preview_folder(const fs::path& folder, fs::file_time_type now) {
    std::error_code error;
    fs::directory_iterator it(folder, error);
    if (error) return Result<bool>::failure("não foi possível listar " + folder.string() + ": " + error.message());
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error) break;
        std::error_code entry_error;
        // The link itself, not what it points to: links are left alone.
        const fs::file_status status = it->symlink_status(entry_error);
        if (entry_error || !fs::is_regular_file(status)) continue;
        const fs::file_time_type written = it->last_write_time(entry_error);
        if (entry_error || written > now) continue;
        if (now - written > kPreviewMaxAge) fs::remove(it->path(), entry_error);  // a failure is ignored
    }
    return Result<bool>::success(true);
}

Result<fs::path> prepare_preview_folder(const fs::path& data_home, std::string_view identifier,
                                        fs::file_time_type now) {
    using R = Result<fs::path>;
    if (data_home.empty() || identifier.empty()) return R::failure("pasta de dados do usuário desconhecida");
    const fs::path folder = data_home / std::string(identifier) / "pdf-previews";
    std::error_code error;
    fs::create_directories(folder, error);
    if (error) return R::failure("não foi possível criar " + folder.string() + ": " + error.message());
    auto cleaned = clean_preview_folder(folder, now);
    if (!cleaned.ok()) return R::failure(cleaned.error);
    return R::success(folder);
}

}  // namespace tarvo
