/*
 * Serves entries of the embedded web build listed in the AppContext. serve_file resolves a request
 * path through fallbacks, then Brotli-decompresses the entry into a buffer of its recorded size.
 * For HTML, it replaces each nonce placeholder with a fresh random number and builds a
 * Content-Security-Policy that names only the nonces actually used.
 */
#include "host/embedded_site.h"

#include <brotli/decode.h>
#include <sodium.h>

#include <algorithm>

namespace tarvo {
namespace {

const EmbeddedFile* find_exact(const AppContext& context, std::string_view path) {
    const EmbeddedFile* end = context.files + context.file_count;
    // A linear scan; the first entry with an equal path wins.
    const EmbeddedFile* found =
        std::find_if(context.files, end, [&](const EmbeddedFile& file) { return file.path == path; });
    return found == end ? nullptr : found;
}

std::uint64_t fresh_nonce() {
    std::uint64_t value = 0;
    randombytes_buf(&value, sizeof value);
    return value;
}

bool replace_all(std::string& text, std::string_view from, const std::string& to) {
    bool replaced = false;
    // The search resumes after the inserted text. The returned flag lets serve_file add a nonce to
    // the policy only when a placeholder was present.
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
        replaced = true;
    }
    return replaced;
}

// A prefix match, so "text/html; charset=utf-8" also counts.
bool is_html(std::string_view content_type) { return content_type.rfind("text/html", 0) == 0; }

}  // namespace

const EmbeddedFile* resolve_file(const AppContext& context, std::string_view request_path) {
    std::string path(request_path);
    if (path.empty() || path == "/") path = "/index.html";
    if (path.front() != '/') path.insert(path.begin(), '/');
    // For "about" the candidates are "/about", "/about.html", "/about/index.html" and then
    // "/index.html". nullptr comes back only when "/index.html" itself is missing.
    for (const std::string& candidate : {path, path + ".html", path + "/index.html", std::string("/index.html")})
        if (const EmbeddedFile* file = find_exact(context, candidate)) return file;
    return nullptr;
}

std::string build_policy(const AppContext& context, bool is_page, const Nonces& nonces) {
    std::string policy;
    for (const CspDirective& directive : context.csp) {
        // A copy, so the context's directives are never extended.
        std::vector<std::string> sources = directive.sources;
        if (directive.name == "script-src") {
            // The inline-script hashes of /index.html are added only for the page itself.
            if (is_page)
                sources.insert(sources.end(), context.page_script_hashes.begin(), context.page_script_hashes.end());
            sources.insert(sources.end(), context.script_hashes.begin(), context.script_hashes.end());
            if (nonces.script) sources.push_back("'nonce-" + std::to_string(*nonces.script) + "'");
        } else if (directive.name == "style-src" && nonces.style) {
            sources.push_back("'nonce-" + std::to_string(*nonces.style) + "'");
        }
        if (!policy.empty()) policy += "; ";
        policy += directive.name;
        for (const std::string& source : sources) policy += " " + source;
    }
    return policy;
}

std::optional<std::string> decompress(const EmbeddedFile& file) {
    std::string out(file.size, '\0');
    std::size_t size = out.size();
    // A failed decode or an output size different from the recorded size gives nullopt rather than
    // a partial body.
    if (BrotliDecoderDecompress(file.brotli_size, file.brotli, &size, reinterpret_cast<std::uint8_t*>(out.data())) !=
            BROTLI_DECODER_RESULT_SUCCESS ||
        size != file.size)
        return std::nullopt;
    return out;
}

std::optional<ServedFile> serve_file(const AppContext& context, std::string_view request_path) {
    const EmbeddedFile* file = resolve_file(context, request_path);
    if (!file) return std::nullopt;
    std::optional<std::string> body = decompress(*file);
    if (!body) return std::nullopt;
    ServedFile served{std::string(file->content_type), std::move(*body), std::nullopt};
    if (is_html(served.content_type)) {
        Nonces nonces;
        const std::uint64_t style = fresh_nonce();
        if (replace_all(served.body, kStyleNoncePlaceholder, std::to_string(style))) nonces.style = style;
        const std::uint64_t script = fresh_nonce();
        if (replace_all(served.body, kScriptNoncePlaceholder, std::to_string(script))) nonces.script = script;
        // The resolved entry's path is compared, so an unknown route that falls back to the page
        // also counts as the page.
        served.policy = build_policy(context, file->path == "/index.html", nonces);
    }
    return served;
}

}  // namespace tarvo
