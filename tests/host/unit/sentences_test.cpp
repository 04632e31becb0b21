// The sentences the host shows the user speak of this system: no string in
// the host's sources names Windows (the program runs on Linux).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "saved_login/saved_login.h"
#include "host/documents.h"

namespace tarvo {
namespace {

TEST(Sentences, NoneNamesWindows) {
    for (const std::string_view sentence :
         {kTypePassword, kSaveFailed, kVaultUnavailable, kSavedReadFailed, kSavedInvalid, kRemoveFailed,
          kDocumentTooLarge, kDocumentRefused, kKeepExtension, kSaveDocumentFailed, kOnlyPdf, kPreparePdfFailed,
          kOpenPdfFailed})
        EXPECT_EQ(sentence.find("Windows"), std::string_view::npos) << sentence;

    // Every string literal of the desktop program's sources, the sentence
    // tables of the update commands and the bridge included.
    namespace fs = std::filesystem;
    const std::regex literal(R"re("(?:[^"\\\n]|\\.)*")re");
    std::size_t files = 0;
    for (const char* layer : {"common", "host", "saved_login", "updates", "platform", "main"}) {
        for (const auto& entry : fs::recursive_directory_iterator(fs::path(TARVO_SOURCE_DIR) / layer)) {
            const std::string extension = entry.path().extension().string();
            if (extension != ".cpp" && extension != ".h") continue;
            ++files;
            std::ifstream in(entry.path());
            std::string line;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string code = line.substr(0, line.find("//"));
                for (std::sregex_iterator it(code.begin(), code.end(), literal), end; it != end; ++it)
                    EXPECT_EQ(it->str().find("Windows"), std::string::npos)
                        << entry.path().filename() << ":" << number << " " << it->str();
            }
        }
    }
    EXPECT_GT(files, 20u) << "the sources were found";
}

}  // namespace
}  // namespace tarvo
