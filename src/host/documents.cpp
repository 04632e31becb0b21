/*
 * Checks the documents the page sends and carries out the save and preview commands. read_document
 * parses the arguments and reads the name and bytes. validate_document then cleans the name and
 * accepts only a .pdf starting with %PDF- or a .xlsx starting with PK. save_document_command
 * answers from a save dialog's callback and writes on a detached thread. preview_pdf_command
 * writes a copy under a random UUID-prefixed name in the preview folder, then opens it with the
 * launcher. Both write through DocumentServices::write. The provided writers go through
 * replace_file: it writes a temporary file beside the target, syncs it, and renames it over the
 * target.
 */
#include "host/documents.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <thread>

#include "common/hex.h"
#include "common/utf8.h"
#include "common/write_all.h"
#include "host/arguments.h"
#include "host/managed_state.h"

namespace tarvo {
namespace {

// Only ASCII A to Z in the name's tail are folded, so `suffix` must already be lower case. For
// example, "Relatorio.PDF" matches ".pdf".
bool ends_with_lower(std::string_view name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::string_view tail = name.substr(name.size() - suffix.size());
    for (std::size_t i = 0; i < tail.size(); ++i) {
        char c = tail[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i]) return false;
    }
    return true;
}

bool starts_with(const Bytes& bytes, std::string_view magic) {
    if (bytes.size() < magic.size()) return false;
    for (std::size_t i = 0; i < magic.size(); ++i)
        if (bytes[i] != static_cast<std::uint8_t>(magic[i])) return false;
    return true;
}

bool replaced_character(unsigned char c) {
    return c < 0x20 || c == 0x7F || c == '<' || c == '>' || c == ':' || c == '"' || c == '|' || c == '?' ||
           c == '*';
}

}  // namespace

Result<std::string> validate_document(std::string_view name, const Bytes& bytes) {
    using R = Result<std::string>;
    // Both separators are cut, so "a/b\c.pdf" leaves "c.pdf".
    const std::size_t cut = name.find_last_of("/\\");
    const std::string_view piece = cut == std::string_view::npos ? name : name.substr(cut + 1);
    std::string cleaned;
    cleaned.reserve(piece.size());
    for (std::size_t i = 0; i < piece.size(); ++i) {
        const auto c = static_cast<unsigned char>(piece[i]);
        // U+0080 to U+009F are the two bytes C2 80 to C2 9F in UTF-8.
        if (c == 0xC2 && i + 1 < piece.size() && static_cast<unsigned char>(piece[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(piece[i + 1]) <= 0x9F) {
            cleaned += '_';
            // Both bytes of the pair become a single "_". Other bytes of 0x80 and above are kept,
            // so ordinary UTF-8 characters survive.
            ++i;
        } else {
            cleaned += replaced_character(c) ? '_' : static_cast<char>(c);
        }
    }
    // The size is checked after cleaning. A document of exactly kMaxDocumentSize bytes is
    // accepted.
    if (bytes.size() > kMaxDocumentSize) return R::failure(std::string(kDocumentTooLarge));
    // The extension decides which signature is required: "x.pdf" whose content starts with PK is
    // refused.
    const bool pdf = ends_with_lower(cleaned, ".pdf") && bytes.size() >= 5 && starts_with(bytes, "%PDF-");
    const bool xlsx = ends_with_lower(cleaned, ".xlsx") && bytes.size() >= 2 && starts_with(bytes, "PK");
    if (!pdf && !xlsx) return R::failure(std::string(kDocumentRefused));
    return R::success(std::move(cleaned));
}

std::string document_extension(std::string_view cleaned_name) {
    // Any name not ending in ".pdf" yields "xlsx", so this holds only for names that
    // validate_document accepted.
    return ends_with_lower(cleaned_name, ".pdf") ? "pdf" : "xlsx";
}

std::string chosen_extension(std::string_view path) {
    const std::size_t slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // A dot at index 0 marks a hidden name, not an extension. For example, "/home/u/.pdf" gives
    // "", and "dir.v2/file" also gives "" because the folder part is dropped first.
    if (dot == std::string_view::npos || dot == 0) return {};
    std::string extension(file.substr(dot + 1));
    for (char& c : extension)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

std::string shorten_file_name(std::string_view name, std::size_t limit) {
    if (name.size() <= limit) return std::string(name);
    const std::size_t dot = name.find_last_of('.');
    const std::string_view extension =
        dot == std::string_view::npos || dot == 0 || name.size() - dot > limit ? std::string_view{} : name.substr(dot);
    const std::string_view stem = name.substr(0, name.size() - extension.size());
    std::size_t end = limit - extension.size();
    while (end > 0 && is_utf8_continuation(static_cast<unsigned char>(stem[end]))) --end;
    return std::string(stem.substr(0, end)) + std::string(extension);
}

std::string preview_file_name(std::string_view cleaned_name) {
    std::uint8_t id[16];
    for (std::size_t got = 0; got < sizeof id;) {
        const ssize_t n = getrandom(id + got, sizeof id - got, 0);
        if (n > 0) got += static_cast<std::size_t>(n);
        else if (errno != EINTR) std::abort();  // the kernel's generator does not fail once booted
    }
    id[6] = static_cast<std::uint8_t>((id[6] & 0x0F) | 0x40);  // version 4
    id[8] = static_cast<std::uint8_t>((id[8] & 0x3F) | 0x80);  // RFC 4122 variant
    std::string text;
    // 37 bytes are left for the UUID text and its trailing dash, keeping the whole name within
    // kMaxFileNameBytes.
    const std::string kept = shorten_file_name(cleaned_name, kMaxFileNameBytes - 37);
    text.reserve(37 + kept.size());
    for (std::size_t i = 0; i < sizeof id; ++i) {
        // Dashes before bytes 4, 6, 8 and 10 group the 16 bytes as 4-2-2-2-6.
        if (i == 4 || i == 6 || i == 8 || i == 10) text += '-';
        append_hex(text, id[i]);
    }
    text += '-';
    text += kept;
    return text;
}

namespace {

bool replace_file(const std::string& path, const Bytes& bytes, std::optional<mode_t> user_umask) {
    // A chosen link stands for the file it names.
    std::string target = path;
    struct stat link{};
    if (::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        char* resolved = ::realpath(path.c_str(), nullptr);
        // A link whose target cannot be resolved fails the write instead of being replaced by a
        // plain file.
        if (!resolved) return false;
        target = resolved;
        std::free(resolved);
    }
    // The new bytes go to a fresh file beside the old one, which is replaced
    // only once they are all on disk: a failed write (disk full, quota)
    // leaves the old document whole.
    const std::size_t slash = target.find_last_of('/');
    // A bare name gets ".", and a file directly under the root gets "/".
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    std::uint8_t id[8];
    if (getrandom(id, sizeof id, 0) != static_cast<ssize_t>(sizeof id)) return false;
    std::string temporary = folder + "/.tarvo-";
    for (const std::uint8_t byte : id) append_hex(temporary, byte);
    temporary += ".tmp";
    // O_EXCL with O_NOFOLLOW makes open fail rather than reuse an existing file or follow a link
    // placed at the temporary name.
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    struct stat existing{};
    // An existing regular file's permission bits carry over. Otherwise `user_umask` applies when
    // given, else the 0666 passed to open less the process umask.
    if (::stat(target.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) ::fchmod(fd, existing.st_mode & 07777);
    else if (user_umask) ::fchmod(fd, 0666 & ~*user_umask);
    bool written = write_all(fd, bytes.data(), bytes.size()) && ::fsync(fd) == 0;
    // close runs even after a failed write, and its result counts too.
    written = ::close(fd) == 0 && written;
    // On any failure the temporary file is removed and the target is left untouched.
    if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself reaches the disk with the folder.
    if (const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    // A failure to sync the folder is not reported; the write still counts as done.
    return true;
}

}  // namespace

bool write_whole_file(const std::string& path, const Bytes& bytes) { return replace_file(path, bytes, std::nullopt); }

bool write_user_file(const std::string& path, const Bytes& bytes, mode_t user_umask) {
    return replace_file(path, bytes, user_umask);
}

FileWriter user_file_writer(mode_t user_umask) {
    // The umask is captured by value, so the writer can be stored in DocumentServices::write.
    return [user_umask](const std::string& path, const Bytes& bytes) { return write_user_file(path, bytes, user_umask); };
}

namespace {

// Reads `name`, then `bytes`, and checks them: the cleaned name and the
// content, or the first argument message or refusal.
Result<std::pair<std::string, Bytes>> read_document(CommandCall& call, std::string_view command) {
    using R = Result<std::pair<std::string, Bytes>>;
    // call.binary is moved out here, so a call can be read only once. After that, the first
    // failing check (arguments, name, bytes, validation) decides the answer.
    auto args = parse_arguments(call.args, std::move(call.binary));
    if (!args.ok()) return R::failure(args.error);
    auto name = read_string(*args.value, command, "name");
    if (!name.ok()) return R::failure(name.error);
    auto bytes = read_bytes(*args.value, command, "bytes");
    if (!bytes.ok()) return R::failure(bytes.error);
    auto cleaned = validate_document(*name.value, *bytes.value);
    if (!cleaned.ok()) return R::failure(cleaned.error);
    return R::success({std::move(*cleaned.value), std::move(*bytes.value)});
}

}  // namespace

void save_document_command(CommandCall& call) {
    constexpr std::string_view kName = "save_document";
    auto document_args = read_document(call, kName);
    if (!document_args.ok()) return call.responder.reject(document_args.error);
    auto& [cleaned, bytes] = *document_args.value;
    auto services = state_argument<DocumentServices>(call.state, kName, "dialog");
    if (!services.ok()) return call.responder.reject(services.error);
    const std::string extension = document_extension(cleaned);

    // The worker is free while the dialog is open: the rest of the call
    // continues from the dialog's answer, and the file is written on a
    // thread of its own.
    auto document = std::make_shared<Bytes>(std::move(bytes));
    // The responder moves into a shared pointer so the dialog callback and the writer thread share
    // one answer. call.responder is left empty and sends nothing. If the last copy goes without an
    // answer, Responder's destructor sends kDroppedAnswer.
    auto responder = std::make_shared<Responder>(std::move(call.responder));
    std::shared_ptr<DocumentServices> shared = *services.value;
    shared->dialog->show(
        SaveDialogRequest{"Documento", extension, shorten_file_name(cleaned)},
        [shared, document, responder, extension](std::optional<std::string> chosen) {
            // A cancelled dialog resolves with JSON false, not an error.
            if (!chosen) return responder->resolve("false");
            // Comparison is case-insensitive on the chosen side: "/tmp/A.PDF" passes for a pdf,
            // while "a.pdf.txt" gives "txt" and is refused.
            if (chosen_extension(*chosen) != extension) return responder->reject(std::string(kKeepExtension));
            // The thread holds `shared`, so the writer and services outlive the command's stack
            // frame.
            std::thread([shared, document, responder, path = std::move(*chosen)] {
                if (shared->write(path, *document)) responder->resolve("true");
                else responder->reject(std::string(kSaveDocumentFailed));
            }).detach();
        });
}

void preview_pdf_command(CommandCall& call) {
    constexpr std::string_view kName = "preview_pdf";
    // The preview folder is checked before the arguments are read.
    auto directory = state_argument<PreviewDirectory>(call.state, kName, "directory");
    if (!directory.ok()) return call.responder.reject(directory.error);
    auto document_args = read_document(call, kName);
    if (!document_args.ok()) return call.responder.reject(document_args.error);
    const auto& [cleaned, bytes] = *document_args.value;
    auto services = state_argument<DocumentServices>(call.state, kName, "launcher");
    if (!services.ok()) return call.responder.reject(services.error);
    // A valid XLSX passes read_document but is refused here.
    if (document_extension(cleaned) != "pdf") return call.responder.reject(std::string(kOnlyPdf));

    // The cleaned name holds no separator, so the copy lands in the folder.
    const std::string path = ((*directory.value)->folder / preview_file_name(cleaned)).string();
    // Unlike saving, this write and the launch both run on the calling worker before the answer.
    if (!(*services.value)->write(path, bytes)) return call.responder.reject(std::string(kPreparePdfFailed));
    if (!(*services.value)->launcher->open(path)) return call.responder.reject(std::string(kOpenPdfFailed));
    call.responder.resolve("null");
}

}  // namespace tarvo
