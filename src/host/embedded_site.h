#pragma once
// Serving the embedded web build: path fallbacks, decompression, the style
// nonce of the page and the Content-Security-Policy built for each answer.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/context.h"

namespace tarvo {

inline constexpr std::string_view kStyleNoncePlaceholder = "__STYLE_NONCE__";
inline constexpr std::string_view kScriptNoncePlaceholder = "__SCRIPT_NONCE__";

// The entry for a request path: exact, then ".html" appended, then
// "/index.html" appended, then the page itself.
const EmbeddedFile* resolve_file(const AppContext& context, std::string_view request_path);

struct Nonces {
    std::optional<std::uint64_t> style;
    std::optional<std::uint64_t> script;
};

// The policy text: the configured directives in order, "; " between them,
// script-src extended by the hashes (and a script nonce), style-src by the
// style nonce.
std::string build_policy(const AppContext& context, bool is_page, const Nonces& nonces);

struct ServedFile {
    std::string content_type;
    std::string body;
    std::optional<std::string> policy;  // sent on HTML answers
};

// Decompresses the entry; for HTML replaces each nonce placeholder with a
// fresh random number and builds the policy to match.
std::optional<ServedFile> serve_file(const AppContext& context, std::string_view request_path);

std::optional<std::string> decompress(const EmbeddedFile& file);

}  // namespace tarvo
