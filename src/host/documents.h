#pragma once
// Documents the page built: accepted only as harmless names and real PDF or
// XLSX content, saved where the user chooses, or opened for printing.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

#include "common/result.h"
#include "host/command_call.h"
#include "host/open_with.h"
#include "host/save_dialog.h"

namespace tarvo {

inline constexpr std::size_t kMaxDocumentSize = 104'857'600;  // 100 MiB, itself accepted

inline constexpr std::string_view kDocumentTooLarge = "Documento muito grande.";
inline constexpr std::string_view kDocumentRefused = "Somente documentos PDF e XLSX válidos são permitidos.";
inline constexpr std::string_view kKeepExtension = "Mantenha a extensão original do documento.";
inline constexpr std::string_view kSaveDocumentFailed = "Não foi possível salvar o documento.";
inline constexpr std::string_view kOnlyPdf = "Somente PDF pode ser aberto.";
inline constexpr std::string_view kPreparePdfFailed = "Não foi possível preparar o PDF.";
inline constexpr std::string_view kOpenPdfFailed = "Não foi possível abrir o leitor de PDF padrão.";

using Bytes = std::vector<std::uint8_t>;

// Writes every byte to a new file in the same folder and renames it over
// `path`, so a failure keeps what was there; false on any failure. A new
// file gets 0666 less the process umask, a replaced one keeps its mode.
using FileWriter = std::function<bool(const std::string& path, const Bytes& bytes)>;
bool write_whole_file(const std::string& path, const Bytes& bytes);

// The same, a new file getting 0666 less `user_umask` whatever the process
// umask is: a document saved for the user has the mode the user's own
// programs give it.
bool write_user_file(const std::string& path, const Bytes& bytes, mode_t user_umask);
FileWriter user_file_writer(mode_t user_umask);

// The platform pieces the two commands use, registered once as managed state.
struct DocumentServices {
    std::shared_ptr<SaveDialog> dialog;
    std::shared_ptr<DefaultAppLauncher> launcher;
    FileWriter write = &write_whole_file;
};

// The preview folder, registered by the set-up hook.
struct PreviewDirectory {
    std::filesystem::path folder;
};

// The name after its last "/" or "\", with control characters and <>:"|?*
// replaced by "_" (letter case kept), or one of the two refusals.
Result<std::string> validate_document(std::string_view name, const Bytes& bytes);

// "pdf" or "xlsx" for an accepted name.
std::string document_extension(std::string_view cleaned_name);

// The chosen file's extension, lower-cased: the text after the last "." of
// the file name; empty when it has none or only a leading one.
std::string chosen_extension(std::string_view path);

// Longest file name, in bytes, that Linux file systems keep.
inline constexpr std::size_t kMaxFileNameBytes = 255;

// The name cut to at most `limit` bytes: its extension (from the last ".")
// kept whole, the rest shortened without splitting a UTF-8 character.
std::string shorten_file_name(std::string_view name, std::size_t limit = kMaxFileNameBytes);

// "<uuid v4>-<name>" from 16 random bytes, the name shortened so that the
// whole stays a file name.
std::string preview_file_name(std::string_view cleaned_name);

void save_document_command(CommandCall& call);
void preview_pdf_command(CommandCall& call);

}  // namespace tarvo
