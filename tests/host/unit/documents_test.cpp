// Accepting, saving and previewing documents with the dialog and the
// launcher faked; files are written for real into a throw-away folder.
#include "host/documents.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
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

Bytes bytes_of(std::string_view text, std::size_t size = 0) {
    Bytes bytes(text.begin(), text.end());
    if (size > bytes.size()) bytes.resize(size, 'x');
    return bytes;
}

struct ValidateCase {
    std::string name;
    Bytes bytes;
    std::string expected;  // the cleaned name, or the refusal
};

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
    for (const auto& c : cases) {
        auto result = validate_document(c.name, c.bytes);
        EXPECT_EQ(result.ok() ? *result.value : result.error, c.expected) << c.name;
    }
}

TEST(ValidateDocument, ChosenExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"/home/a/r.PDF", "pdf"}, {"/home/a/r.pdf", "pdf"}, {"/home/a/r.txt", "txt"}, {"/home/a/r", ""},
        {"/home/a/.pdf", ""},     {"/home/a.b/r", ""},      {"/home/a/r.tar.xlsx", "xlsx"}, {"/home/a/r.", ""},
    };
    for (const auto& [path, extension] : cases) EXPECT_EQ(chosen_extension(path), extension) << path;
}

class DocumentCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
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
    dialog_->answer = (dir_ / "escolhido.PDF").string();
    const CommandAnswer saved = run(&save_document_command, "x/Relatório.PDF", "%PDF-1.4 corpo");
    EXPECT_TRUE(saved.ok);
    EXPECT_EQ(saved.payload, "true");
    ASSERT_EQ(dialog_->requests().size(), 1u);
    const SaveDialogRequest request = dialog_->requests()[0];
    EXPECT_EQ(request.filter_name, "Documento");
    EXPECT_EQ(request.extension, "pdf");
    EXPECT_EQ(request.proposed_name, "Relatório.PDF");
    EXPECT_EQ(read(dir_ / "escolhido.PDF"), "%PDF-1.4 corpo");

    // An existing file is replaced whole.
    dialog_->answer = (dir_ / "escolhido.PDF").string();
    EXPECT_EQ(run(&save_document_command, "a.pdf", "%PDF-2").payload, "true");
    EXPECT_EQ(read(dir_ / "escolhido.PDF"), "%PDF-2");
}

TEST_F(DocumentCommandsTest, SaveAnswersCancelRefusalsAndWriteFailures) {
    dialog_->answer.reset();
    EXPECT_EQ(run(&save_document_command, "a.xlsx", "PK..").payload, "false");
    EXPECT_EQ(dialog_->requests().back().extension, "xlsx");

    for (const char* chosen : {"r.txt", "r", ".xlsx", "r.xlsx.pdf"}) {
        dialog_->answer = (dir_ / chosen).string();
        const CommandAnswer refused = run(&save_document_command, "a.xlsx", "PK..");
        EXPECT_FALSE(refused.ok);
        EXPECT_EQ(refused.payload, kKeepExtension) << chosen;
        EXPECT_FALSE(fs::exists(dir_ / chosen)) << chosen;
    }

    dialog_->answer = (dir_ / "falta" / "r.pdf").string();
    EXPECT_EQ(run(&save_document_command, "a.pdf", "%PDF-1").payload, kSaveDocumentFailed);

    const std::size_t dialogs = dialog_->requests().size();
    EXPECT_EQ(run(&save_document_command, "a.doc", "%PDF-1").payload, kDocumentRefused);
    EXPECT_EQ(dialog_->requests().size(), dialogs) << "no dialog for a refused document";
}

TEST_F(DocumentCommandsTest, PreviewWritesAFreshCopyAndOpensIt) {
    const std::regex shape("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}-SANGRIA E DESPESA\\.pdf");
    for (int i = 0; i < 2; ++i) {
        const CommandAnswer answer = run(&preview_pdf_command, "forms/SANGRIA E DESPESA.pdf", "%PDF-1.7 form");
        EXPECT_TRUE(answer.ok);
        EXPECT_EQ(answer.payload, "null");
    }
    const auto opened = launcher_->opened();
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_NE(opened[0], opened[1]);
    for (const auto& path : opened) {
        EXPECT_EQ(fs::path(path).parent_path(), previews_);
        EXPECT_TRUE(std::regex_match(fs::path(path).filename().string(), shape)) << path;
        EXPECT_EQ(read(path), "%PDF-1.7 form");
    }
}

TEST_F(DocumentCommandsTest, PreviewRefusalsAndFailures) {
    EXPECT_EQ(run(&preview_pdf_command, "planilha.xlsx", "PK..").payload, kOnlyPdf);
    EXPECT_EQ(run(&preview_pdf_command, "a.pdf", "PK..").payload, kDocumentRefused);
    EXPECT_TRUE(fs::is_empty(previews_)) << "nothing written for a refused document";
    EXPECT_TRUE(launcher_->opened().empty());

    launcher_->launches = false;
    EXPECT_EQ(run(&preview_pdf_command, "a.pdf", "%PDF-1").payload, kOpenPdfFailed);
    EXPECT_FALSE(fs::is_empty(previews_)) << "the copy stays when no viewer opened";

    services_->write = [](const std::string&, const Bytes&) { return false; };
    EXPECT_EQ(run(&preview_pdf_command, "a.pdf", "%PDF-1").payload, kPreparePdfFailed);
}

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
    file(folder / "old.pdf", now - hours(25));
    file(folder / "recent.pdf", now - hours(23));
    file(folder / "future.pdf", now + hours(48));
    file(folder / "exactly-a-day.pdf", now - kPreviewMaxAge);
    fs::create_directory(folder / "sub");
    file(folder / "sub" / "old-inside.pdf", now - hours(100));
    fs::last_write_time(folder / "sub", now - hours(100));
    file(home / "target.pdf", now - hours(100));
    fs::create_symlink(home / "target.pdf", folder / "link.pdf");

    auto second = prepare_preview_folder(home, "br.example.app", now);
    ASSERT_TRUE(second.ok()) << second.error;
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left, (std::set<std::string>{"recent.pdf", "future.pdf", "exactly-a-day.pdf", "sub", "link.pdf"}));
    EXPECT_TRUE(fs::exists(folder / "sub" / "old-inside.pdf"));
    EXPECT_TRUE(fs::exists(home / "target.pdf"));

    // A copy that cannot be deleted (its folder is read-only) does not stop the
    // start; root deletes from read-only folders, so only others can see it.
    if (geteuid() != 0) {
        file(folder / "stuck.pdf", now - hours(30));
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_TRUE(prepare_preview_folder(home, "br.example.app", now).ok());
        EXPECT_TRUE(fs::exists(folder / "stuck.pdf"));
        fs::permissions(folder, fs::perms::owner_all);
    }
    fs::remove_all(home);
}

TEST(PreviewFolder, AFolderThatCannotBeMadeOrListedIsAnError) {
    char pattern[] = "/tmp/tarvo-previews-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const fs::path home = pattern;
    std::ofstream(home / "br.example.app") << "a file where the folder should be";
    EXPECT_FALSE(prepare_preview_folder(home, "br.example.app", fs::file_time_type::clock::now()).ok());
    EXPECT_FALSE(clean_preview_folder(home / "missing", fs::file_time_type::clock::now()).ok());
    fs::remove_all(home);
}

}  // namespace
}  // namespace tarvo
