// Accepting, saving and previewing documents with the dialog and the
// launcher faked; files are written for real into a throw-away folder.
#include "host/documents.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <csignal>
#include <unistd.h>

#include <fstream>
#include <future>
#include <regex>
#include <set>

#include "fake_documents.h"
#include "host/preview_folder.h"
#include "host/arguments.h"
#include "host/managed_state.h"

namespace tarvo {
namespace {

namespace fs = std::filesystem;
using testing::FakeLauncher;
using testing::FakeSaveDialog;

// The text is padded with 'x' up to size; a size at or below the text's length leaves it as it is.
// For example, bytes_of("%PDF-", kMaxDocumentSize) is exactly at the limit.
Bytes bytes_of(std::string_view text, std::size_t size = 0) {
    Bytes bytes(text.begin(), text.end());
    if (size > bytes.size()) bytes.resize(size, 'x');
    return bytes;
}

// Each case holds either the accepted, cleaned name or the refusal text, whichever
// validate_document gives.
struct ValidateCase {
    std::string name;
    Bytes bytes;
    std::string expected;  // the cleaned name, or the refusal
};

// Only the last path segment is kept, and '\\' also splits segments. Characters such as ':', '?',
// '<', '|', controls and C1 controls (U+0085, U+009F) become '_', while U+00A0 stays. The
// extension is matched in any case but must fit the content: "%PDF-" for pdf (bare "%PDF" is
// refused) and "PK" for xlsx. Size is judged before type, since an oversized "a.txt" is called too
// large, not refused.
TEST(ValidateDocument, NamesSizesAndTypes) {
    const Bytes pdf = bytes_of("%PDF-1.7");
    const std::string refused(kDocumentRefused);
    const ValidateCase cases[] = {
        {"reports/2024/relatório.pdf", pdf, "relatório.pdf"},
        {"a\\b:c?.pdf", pdf, "b_c_.pdf"},
        {"x\ty\xC2\x85z.pdf", pdf, "x_y_z.pdf"},
        {"<a>|\"b\"*\x7F\xC2\x9F\xC2\xA0.pdf", pdf, "_a___b____\xC2\xA0.pdf"},
        {"Relatório.PDF", pdf, "Relatório.PDF"},
        {"planilha.xlsx", bytes_of("PK"), "planilha.xlsx"},
        {"Folha.XLSX", bytes_of("PK\x03\x04"), "Folha.XLSX"},
        {"dir/", pdf, refused},
        {".pdf", bytes_of("PK"), refused},
        {"a.pdf", bytes_of("PK\x03\x04"), refused},
        {"a.xls", bytes_of("PK"), refused},
        {"a.pdf", bytes_of("%PDF"), refused},
        {"a.xlsx", bytes_of("P"), refused},
        {"a.pdf.txt", pdf, refused},
        {"a.pdf", bytes_of("%PDF-", kMaxDocumentSize), "a.pdf"},
        {"a.pdf", bytes_of("%PDF-", kMaxDocumentSize + 1), std::string(kDocumentTooLarge)},
        {"a.txt", bytes_of("", kMaxDocumentSize + 1), std::string(kDocumentTooLarge)},
    };
    // The value on success or the error otherwise is compared with the one expected text.
    for (const auto& c : cases) {
        auto result = validate_document(c.name, c.bytes);
        EXPECT_EQ(result.ok() ? *result.value : result.error, c.expected) << c.name;
    }
}

// chosen_extension returns the last extension of the final segment, lowercased. A name that is
// only ".pdf", a trailing dot, and a dot in a parent folder all give "".
TEST(ValidateDocument, ChosenExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a/r.PDF", "pdf"}, {"/home/a/r.pdf", "pdf"}, {"/home/a/r.txt", "txt"}, {"/home/a/r", ""},
        {"/home/a/.pdf", ""},     {"/home/a.b/r", ""},      {"/home/a/r.tar.xlsx", "xlsx"}, {"/home/a/r.", ""},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(chosen_extension(path), extension) << path;
}

// Each test gets a fresh folder under /tmp holding the preview folder. The save dialog and
// launcher are fakes, and files are written with the real write_whole_file.
class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp rewrites the XXXXXX in place, so the pattern must be a writable array.
        char pattern[] = "/tmp/tarvo-docs-XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir_ = pattern;
        previews_ = dir_ / "pdf-previews";
        fs::create_directories(previews_);
        services_ = std::make_shared<DocumentServices>(DocumentServices{dialog_, launcher_, &write_whole_file});
        state_.manage(services_);
        state_.manage(std::make_shared<PreviewDirectory>(PreviewDirectory{previews_}));
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The content is sent as a JSON array of byte values. The cast to unsigned char turns bytes at
    // or above 0x80 into 128..255 instead of negatives, so "%P" becomes [37,80]. The command is
    // called directly with no task runtime, and the test waits up to ten seconds for its single
    // answer.
    CommandAnswer run(void (*command)(CommandCall&), const std::string& name, std::string_view content) {
        std::string args = "{\"name\":\"" + name + "\",\"bytes\":[";
        for (std::size_t i = 0; i < content.size(); ++i)
            args += (i ? "," : "") + std::to_string(static_cast<unsigned char>(content[i]));
        args += "]}";
        std::promise<CommandAnswer> answer;
        auto future = answer.get_future();
        CommandCall call{"x", args, "main", Responder([&](CommandAnswer a) { answer.set_value(std::move(a)); }),
                         &state_, nullptr};
        command(call);
        EXPECT_EQ(future.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        return future.get();
    }

    // The whole file is read in binary mode, with no line-ending translation.
    static std::string read(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    fs::path dir_, previews_;
    std::shared_ptr<FakeSaveDialog> dialog_ = std::make_shared<FakeSaveDialog>();
    std::shared_ptr<FakeLauncher> launcher_ = std::make_shared<FakeLauncher>();
    std::shared_ptr<DocumentServices> services_;
    ManagedState state_;
};

TEST_F(DocumentCommandsTest, SaveOffersTheCleanedNameAndWritesTheChosenFile) {
    // The fake dialog returns this path as the user's choice, so the file lands here rather than
    // under the proposed name.
    dialog_->answer = (dir_ / "escolhido.PDF").string();
    const CommandAnswer saved = run(&save_document_command, "x/Relatório.PDF", "%PDF-1.4 corpo");
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.payload, "true");
    // The dialog is offered the cleaned name ("x/" dropped, case kept) and the extension in
    // lowercase.
    ASSERT_EQ(dialog_->requests().size(), 1u);
    const SaveDialogRequest request = dialog_->requests()[0];
    EXPECT_EQ(request.filter_name, "Documento");
    EXPECT_EQ(request.extension, "pdf");
    EXPECT_EQ(request.proposed_name, "Relatório.PDF");
    EXPECT_EQ(read(dir_ / "escolhido.PDF"), "%PDF-1.4 corpo");

    // An existing file is replaced whole.
    dialog_->answer = (dir_ / "escolhido.PDF").string();
    // The new content is shorter than the old one, so an exact read shows no leftover tail.
    EXPECT_EQ(run(&save_document_command, "a.pdf", "%PDF-2").payload, "true");
    EXPECT_EQ(read(dir_ / "escolhido.PDF"), "%PDF-2");
}

// What a saved document looks like on disk: the user's umask decides the
// mode of a new file (colleagues read it in a shared folder) although the
// program keeps umask 077 for itself, a replaced file keeps its own mode, and
// nothing of the writing is left beside it.
TEST_F(DocumentCommandsTest, SavedFilesFollowTheUsersUmaskAndLeaveNoTemporaryFile) {
    struct Case {
        mode_t umask;
        unsigned mode;
    };
    // The expected mode is 0666 with the umask's bits removed: 0666 & ~022 = 0644, & ~027 = 0640,
    // and & ~002 = 0664. The process umask is set to 077 around the call and then restored, so
    // only the umask passed to user_file_writer can account for these modes.
    for (const Case& c : {Case{022, 0644}, Case{027, 0640}, Case{002, 0664}}) {
        const mode_t before = ::umask(077);
        const fs::path file = dir_ / ("modo-" + std::to_string(c.mode) + ".pdf");
        const bool written = user_file_writer(c.umask)(file.string(), Bytes{'%', 'P', 'D', 'F', '-'});
        ::umask(before);
        ASSERT_TRUE(written);
        struct stat info{};
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, c.mode) << std::oct << c.umask;
    }
    // The file is made 0600 first, then rewritten with umask 022, and it keeps 0600.
    const fs::path kept = dir_ / "restrito.pdf";
    ASSERT_TRUE(write_whole_file(kept.string(), Bytes{'a'}));
    fs::permissions(kept, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(write_user_file(kept.string(), Bytes{'b'}, 022));
    EXPECT_EQ(fs::status(kept).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(read(kept), "b");
    // Names starting ".tarvo-" are the writing's temporary files, and none may remain.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().rfind(".tarvo-", 0), std::string::npos) << entry.path();
}

// A replace that fails halfway (here the file-size limit, as a full disk or
// quota would) keeps the old bytes under the old name. In a child, so the
// limit never touches the test process.
TEST_F(DocumentCommandsTest, AFailedReplaceKeepsTheOldDocument) {
    const fs::path file = dir_ / "contrato.pdf";
    const std::string old_bytes = "%PDF-1.4 versão assinada";
    ASSERT_TRUE(write_whole_file(file.string(), Bytes(old_bytes.begin(), old_bytes.end())));
    // The limit is set only in the child, so the test process can still write large files.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // With SIGXFSZ ignored, going past the limit makes the write fail with an error instead of
        // killing the child. The limit is 4096 bytes against a write of 64 KiB.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &limit);
        const bool written = write_whole_file(file.string(), Bytes(64 * 1024, 'x'));
        // Exit status 0 means the write reported failure and 1 means it claimed success.
        _exit(written ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the failed write is reported";
    EXPECT_EQ(read(file), old_bytes);
    // No hidden temporary file from the failed write may stay in the folder.
    for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_NE(entry.path().filename().string()[0], '.');
}

TEST_F(DocumentCommandsTest, SaveAnswersCancelRefusalsAndWriteFailures) {
    // With no answer the dialog counts as cancelled. The command then answers "false", and the
    // dialog was still asked with the xlsx extension.
    dialog_->answer.reset();
    EXPECT_EQ(run(&save_document_command, "a.xlsx", "PK..").payload, "false");
    EXPECT_EQ(dialog_->requests().back().extension, "xlsx");

    // A chosen path whose final extension is not the document's own is refused and nothing is
    // written. This includes "r.xlsx.pdf", whose last extension is pdf.
    for (const char* chosen : {"r.txt", "r", ".xlsx", "r.xlsx.pdf"}) {
        dialog_->answer = (dir_ / chosen).string();
        const CommandAnswer refused = run(&save_document_command, "a.xlsx", "PK..");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.payload, kKeepExtension) << chosen;
        EXPECT_FALSE(fs::exists(dir_ / chosen)) << chosen;
    }

    // The folder "falta" does not exist, so the write fails.
    dialog_->answer = (dir_ / "falta" / "r.pdf").string();
    EXPECT_EQ(run(&save_document_command, "a.pdf", "%PDF-1").payload, kSaveDocumentFailed);

    // Validation runs before the dialog, so a refused document never opens one.
    const std::size_t dialogs = dialog_->requests().size();
    EXPECT_EQ(run(&save_document_command, "a.doc", "%PDF-1").payload, kDocumentRefused);
    EXPECT_EQ(dialog_->requests().size(), dialogs) << "no dialog for a refused document";
}

TEST_F(DocumentCommandsTest, PreviewWritesAFreshCopyAndOpensIt) {
    // The copy's name is a lowercase version-4 UUID (version digit 4, variant 8 to b), a '-', and
    // then the cleaned name.
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-SANGRIA E DESPESA\\.pdf");
    for (int i = 0; i < 2; ++i) {
        const CommandAnswer answer = run(&preview_pdf_command, "forms/SANGRIA E DESPESA.pdf", "%PDF-1.7 form");
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.payload, "null");
    }
    // Two previews of the same document give two distinct files in the preview folder, each with
    // the exact bytes.
    const auto opened = launcher_->opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
    for (const auto& path : opened) {
        EXPECT_EQ(fs::path(path).parent_path(), previews_);
        EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), shape)) << path;
        EXPECT_EQ(read(path), "%PDF-1.7 form");
    }
}

// A long name (a report titled by a long store or employee name) fits a
// file name: the extension and whole characters kept, for the preview copy
// and for the name the save dialog proposes.
TEST_F(DocumentCommandsTest, LongNamesAreShortenedToAFileName) {
    // "ção " is 6 bytes (ç and ã take 2 each), so the stem is 1 + 6×50 = 301 bytes and the name
    // 305.
    std::string stem = "a";
    while (stem.size() < 300) stem += "ção ";
    const std::string name = stem + ".pdf";
    const auto whole_characters = [](const std::string& text) {
        for (std::size_t i = 0; i < text.size();) {
            const auto lead = static_cast<unsigned char>(text[i]);
            // The lead byte gives the sequence length: below 0x80 it is 1, 110xxxxx gives 2,
            // 1110xxxx gives 3, and anything else is taken as 4. Each following byte must be
            // 10xxxxxx, and no sequence may run past the end.
            const std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 6 ? 2 : (lead >> 4) == 14 ? 3 : 4;
            if (i + length > text.size()) return false;
            for (std::size_t k = 1; k < length; ++k)
                if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80) return false;
            i += length;
        }
        return true;
    };

    const CommandAnswer preview = run(&preview_pdf_command, name, "%PDF-1.7 longo");
    EXPECT_EQ(preview.payload, "null");
    ASSERT_EQ(launcher_->opened().size(), 1u);
    const std::string copy = fs::path(launcher_->opened()[0]).filename().string();
    // At most a 4-byte character is dropped, so the name ends between 251 and 255 bytes. Offset 37
    // skips the 36-character UUID and its '-'.
    EXPECT_LE(copy.size(), 255u);
    EXPECT_GT(copy.size(), 250u);
    EXPECT_TRUE(copy.ends_with(".pdf")) << copy;
    EXPECT_TRUE(copy.substr(37).starts_with("açã")) << copy;
    EXPECT_TRUE(whole_characters(copy)) << copy;
    EXPECT_EQ(read(launcher_->opened()[0]), "%PDF-1.7 longo");

    // Cancelling the dialog still records the request, so the proposed name can be checked.
    dialog_->answer = std::nullopt;
    EXPECT_EQ(run(&save_document_command, stem + ".xlsx", "PK..").payload, "false");
    const std::string proposed = dialog_->requests().back().proposed_name;
    EXPECT_LE(proposed.size(), 255u);
    EXPECT_GT(proposed.size(), 250u);
    EXPECT_TRUE(proposed.ends_with(".xlsx")) << proposed;
    EXPECT_TRUE(whole_characters(proposed)) << proposed;

    // Each cut point: a name exactly at the limit stays, one byte more loses
    // a whole character, never the extension.
    EXPECT_EQ(shorten_file_name(std::string(251, 'x') + ".pdf"), std::string(251, 'x') + ".pdf");
    EXPECT_EQ(shorten_file_name(std::string(250, 'x') + "é.pdf"), std::string(250, 'x') + ".pdf");
    EXPECT_EQ(shorten_file_name(std::string(300, 'x')), std::string(255, 'x'));
}

TEST_F(DocumentCommandsTest, PreviewRefusalsAndFailures) {
    // A non-pdf name is refused with kOnlyPdf, and pdf content that is not valid is refused with
    // kDocumentRefused.
    EXPECT_EQ(run(&preview_pdf_command, "planilha.xlsx", "PK..").payload, kOnlyPdf);
    EXPECT_EQ(run(&preview_pdf_command, "a.pdf", "PK..").payload, kDocumentRefused);
    EXPECT_TRUE(fs::is_empty(previews_)) << "nothing written for a refused document";
    EXPECT_TRUE(launcher_->opened().empty());

    // When the launcher fails, the written copy is left in the folder.
    launcher_->launches = false;
    EXPECT_EQ(run(&preview_pdf_command, "a.pdf", "%PDF-1").payload, kOpenPdfFailed);
    EXPECT_FALSE(fs::is_empty(previews_)) << "the copy stays when no viewer opened";

    // A write that fails is reported before any launch is tried.
    services_->write = [](const std::string&, const Bytes&) { return false; };
    EXPECT_EQ(run(&preview_pdf_command, "a.pdf", "%PDF-1").payload, kPreparePdfFailed);
}

// Cleaning deletes only regular files with a copy-shaped (lowercase UUID) name that are older than
// kPreviewMaxAge. Files at exactly that age, files dated in the future, uppercase names, folders
// and their contents, and links with their targets are all kept. Here 25 hours old is deleted and
// 23 hours is kept.
TEST(PreviewFolder, StartCreatesTheFolderAndDeletesOnlyOldPlainFiles) {
    char pattern[] = "/tmp/tarvo-previews-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path home = pattern;
    const auto now = fs::file_time_type::clock::now();

    auto first = prepare_preview_folder(home, "br.example.app", now);
    ASSERT_TRUE(first.ok()) << first.error;
    const fs::path folder = *first.value;
    EXPECT_EQ(folder, home / "br.example.app" / "pdf-previews");
    EXPECT_TRUE(fs::is_empty(folder));

    using std::chrono::hours;
    auto file = [&](const fs::path& path, fs::file_time_type written) {
        std::ofstream(path) << "x";
        fs::last_write_time(path, written);
    };
    // Copies are named as preview_pdf names them.
    const auto copy = [](const char* name) { return "0f8e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b-" + std::string(name); };
    file(folder / copy("old.pdf"), now - hours(25));
    file(folder / copy("recent.pdf"), now - hours(23));
    file(folder / copy("future.pdf"), now + hours(48));
    file(folder / copy("exactly-a-day.pdf"), now - kPreviewMaxAge);
    // Not named as a copy: someone else's file, kept however old.
    file(folder / "contrato-assinado.pdf", now - hours(24 * 30));
    file(folder / "0F8E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B-maiusculas.pdf", now - hours(30));
    fs::create_directory(folder / copy("sub"));
    file(folder / copy("sub") / copy("old-inside.pdf"), now - hours(100));
    fs::last_write_time(folder / copy("sub"), now - hours(100));
    file(home / "target.pdf", now - hours(100));
    fs::create_symlink(home / "target.pdf", folder / copy("link.pdf"));

    auto second = prepare_preview_folder(home, "br.example.app", now);
    ASSERT_TRUE(second.ok()) << second.error;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{copy("recent.pdf"), copy("future.pdf"), copy("exactly-a-day.pdf"),
                                           copy("sub"), copy("link.pdf"), "contrato-assinado.pdf",
                                           "0F8E6A2C-1B3D-4E5F-8A9B-0C1D2E3F4A5B-maiusculas.pdf"}));
    EXPECT_TRUE(fs::exists(folder / copy("sub") / copy("old-inside.pdf")));
    EXPECT_TRUE(fs::exists(home / "target.pdf"));

    // A copy that cannot be deleted (its folder is read-only) does not stop the
    // start; root deletes from read-only folders, so only others can see it.
    if (geteuid() != 0) {
        file(folder / copy("stuck.pdf"), now - hours(30));
        // The folder is made read and exec only, so deleting inside it fails. The start still
        // succeeds, and the rights are restored so remove_all can clean up.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_TRUE(prepare_preview_folder(home, "br.example.app", now).ok());
        EXPECT_TRUE(fs::exists(folder / copy("stuck.pdf")));
        fs::permissions(folder, fs::perms::owner_all);
    }
    fs::remove_all(home);
}

// A preview folder that is a link: the start goes on and nothing in the
// folder it leads to changes, old copies there included.
TEST(PreviewFolder, ALinkedFolderIsLeftAlone) {
    char pattern[] = "/tmp/tarvo-previews-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path home = pattern;
    const auto now = fs::file_time_type::clock::now();
    const fs::path elsewhere = home / "documentos";
    fs::create_directories(elsewhere);
    fs::create_directories(home / "br.example.app");
    // The preview folder is a directory link, and even an old, copy-shaped file in its target must
    // survive.
    fs::create_directory_symlink(elsewhere, home / "br.example.app" / "pdf-previews");
    const std::string names[] = {"contrato-assinado.pdf", "0f8e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b-x.pdf"};
    for (const std::string& name : names) {
        std::ofstream(elsewhere / name) << "x";
        fs::last_write_time(elsewhere / name, now - std::chrono::hours(24 * 30));
    }
    auto prepared = prepare_preview_folder(home, "br.example.app", now);
    EXPECT_TRUE(prepared.ok()) << prepared.error;
    for (const std::string& name : names) EXPECT_TRUE(fs::exists(elsewhere / name)) << name;
    fs::remove_all(home);
}

TEST(PreviewFolder, CopyNames) {
    // The names rejected below are: a UUID whose name is empty after the '-', no '-' before
    // ".pdf", '_' as a separator, a non-hex 'g', a plain name, and an empty string.
    EXPECT_TRUE(is_preview_copy_name(preview_file_name("a.pdf")));
    for (const char* name : {"0f8e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b-", "0f8e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5b.pdf",
                             "0f8e6a2c_1b3d-4e5f-8a9b-0c1d2e3f4a5b-a.pdf", "0f8e6a2c-1b3d-4e5f-8a9b-0c1d2e3f4a5g-a.pdf",
                             "a.pdf", ""})
        EXPECT_FALSE(is_preview_copy_name(name)) << name;
}

TEST(PreviewFolder, AFolderThatCannotBeMadeOrListedIsAnError) {
    char pattern[] = "/tmp/tarvo-previews-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path home = pattern;
    // A plain file in place of the app folder makes the preview folder impossible to create, and
    // cleaning a folder that does not exist also fails.
    std::ofstream(home / "br.example.app") << "a file where the folder should be";
    EXPECT_FALSE(prepare_preview_folder(home, "br.example.app", fs::file_time_type::clock::now()).ok());
    EXPECT_FALSE(clean_preview_folder(home / "missing", fs::file_time_type::clock::now()).ok());
    fs::remove_all(home);
}

}  // namespace
}  // namespace tarvo
