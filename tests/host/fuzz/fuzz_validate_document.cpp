// Fuzzes the document check: the first input byte splits the rest into a
// name and content. An accepted name is a single harmless file name whose
// type matches its content; the check never crashes.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "host/documents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::size_t cut = std::min<std::size_t>(data[0], size - 1);
    const std::string_view name(reinterpret_cast<const char*>(data + 1), cut);
    const tarvo::Bytes bytes(data + 1 + cut, data + size);
    auto result = tarvo::validate_document(name, bytes);
    if (!result.ok()) {
        if (result.error != tarvo::kDocumentRefused && result.error != tarvo::kDocumentTooLarge) std::abort();
        return 0;
    }
    const std::string& cleaned = *result.value;
    for (std::size_t i = 0; i < cleaned.size(); ++i) {
        const auto c = static_cast<unsigned char>(cleaned[i]);
        if (c < 0x20 || c == 0x7F || std::string_view("/\\<>:\"|?*").find(static_cast<char>(c)) != std::string_view::npos)
            std::abort();
        if (c == 0xC2 && i + 1 < cleaned.size() && static_cast<unsigned char>(cleaned[i + 1]) >= 0x80 &&
            static_cast<unsigned char>(cleaned[i + 1]) <= 0x9F)
            std::abort();
    }
    // Cleaning keeps the length of the last piece, byte for byte or a
    // two-byte control as one "_".
    const std::size_t piece = name.size() - (name.find_last_of("/\\") == std::string_view::npos
                                                 ? 0
                                                 : name.find_last_of("/\\") + 1);
    if (cleaned.size() > piece) std::abort();
    const std::string extension = tarvo::document_extension(cleaned);
    const std::string_view magic = extension == "pdf" ? "%PDF-" : "PK";
    if (bytes.size() < magic.size() || std::string_view(reinterpret_cast<const char*>(bytes.data()), magic.size()) != magic)
        std::abort();
    return 0;
}
