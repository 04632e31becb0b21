// Build-time generator of the application context: reads the configuration,
// the permission and capability files and the embedded web build, and writes
// one C++ source defining tarvo::build_context(). Run by the build only.
#include <brotli/encode.h>
#include <sodium.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using ojson = nlohmann::ordered_json;

namespace {

struct Options {
    fs::path config, permissions, capability, embed, out;
    std::map<std::string, std::string> settings;
    int quality = BROTLI_MAX_QUALITY;
};

[[noreturn]] void fail(const std::string& message) {
    std::cerr << "generate_context: " << message << "\n";
    std::exit(1);
}

std::string read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) fail("cannot read " + path.string());
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// Replaces ${NAME} with the build setting NAME; an unknown name is an error so
// that a typo in config/ cannot silently ship an empty value.
std::string substitute(const std::string& text, const Options& options) {
    static const std::regex placeholder(R"(\$\{([A-Z0-9_]+)\})");
    std::string result;
    auto begin = std::sregex_iterator(text.begin(), text.end(), placeholder);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        const auto& match = *it;
        auto found = options.settings.find(match[1].str());
        if (found == options.settings.end()) fail("unknown build setting " + match[1].str());
        result += text.substr(last, match.position(0) - last) + found->second;
        last = match.position(0) + match.length(0);
    }
    return result + text.substr(last);
}

void substitute_all(ojson& value, const Options& options) {
    if (value.is_string()) {
        value = substitute(value.get<std::string>(), options);
    } else if (value.is_structured()) {
        for (auto& item : value) substitute_all(item, options);
    }
}

ojson read_json(const fs::path& path, const Options& options) {
    ojson value;
    try {
        value = ojson::parse(read_file(path));
    } catch (const std::exception& error) {
        fail(path.string() + ": " + error.what());
    }
    substitute_all(value, options);
    return value;
}

// Text files hold no control bytes below the tab.
bool looks_like_text(const std::string& bytes) {
    return std::none_of(bytes.begin(), bytes.end(), [](unsigned char c) { return c < 0x09; });
}

std::string content_type_for(const fs::path& path, const std::string& bytes) {
    static const std::map<std::string, std::string> by_extension = {
        {".html", "text/html"},        {".htm", "text/html"},     {".js", "text/javascript"},
        {".mjs", "text/javascript"},   {".css", "text/css"},      {".json", "application/json"},
        {".png", "image/png"},         {".jpg", "image/jpeg"},    {".jpeg", "image/jpeg"},
        {".gif", "image/gif"},         {".svg", "image/svg+xml"}, {".ico", "image/vnd.microsoft.icon"},
        {".webp", "image/webp"},       {".pdf", "application/pdf"}, {".woff", "font/woff"},
        {".woff2", "font/woff2"},      {".ttf", "font/ttf"},      {".txt", "text/plain"},
        {".map", "application/json"},  {".wasm", "application/wasm"},
    };
    std::string extension = path.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(), ::tolower);
    if (auto it = by_extension.find(extension); it != by_extension.end()) return it->second;
    // Files without a known extension ("_headers", "_redirects") are judged by content.
    if (bytes.rfind("%PDF-", 0) == 0) return "application/pdf";
    if (bytes.rfind("\x89PNG", 0) == 0) return "image/png";
    return looks_like_text(bytes) ? "text/plain" : "application/octet-stream";
}

// The configuration names the command channel of the other platform's web
// view ("ipc:" and the http and https forms of ipc.localhost). This host's
// channel is a script message handler and never fetches them, and here
// *.localhost reaches local services on the loopback: the policy leaves them out.
std::vector<std::string> without_foreign_ipc(std::vector<std::string> sources) {
    std::erase_if(sources, [](const std::string& source) {
        return source == "ipc:" || source == "http://ipc.localhost" || source == "https://ipc.localhost";
    });
    return sources;
}

std::string csp_hash(const std::string& text) {
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
    char b64[sodium_base64_ENCODED_LEN(crypto_hash_sha256_BYTES, sodium_base64_VARIANT_ORIGINAL)];
    sodium_bin2base64(b64, sizeof b64, digest, sizeof digest, sodium_base64_VARIANT_ORIGINAL);
    return "'sha256-" + std::string(b64) + "'";
}

// The texts of the page's inline scripts (script elements without src).
std::vector<std::string> inline_scripts(const std::string& html) {
    static const std::regex script(R"(<script\b([^>]*)>([\s\S]*?)</script>)", std::regex::icase);
    static const std::regex has_src(R"(\bsrc\s*=)", std::regex::icase);
    std::vector<std::string> found;
    for (auto it = std::sregex_iterator(html.begin(), html.end(), script); it != std::sregex_iterator(); ++it) {
        if (!std::regex_search((*it)[1].str(), has_src)) found.push_back((*it)[2].str());
    }
    return found;
}

std::string brotli(const std::string& bytes, int quality) {
    std::string out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16, '\0');
    std::size_t size = out.size();
    if (!BrotliEncoderCompress(quality, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                               reinterpret_cast<const uint8_t*>(bytes.data()), &size,
                               reinterpret_cast<uint8_t*>(out.data())))
        fail("brotli compression failed");
    out.resize(size);
    return out;
}

std::string cpp_string(const std::string& text) {
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20 || c >= 0x7f) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out + "\"";
}

std::string cpp_strings(const std::vector<std::string>& items) {
    std::string out = "{";
    for (const auto& item : items) out += cpp_string(item) + ", ";
    return out + "}";
}

// The host's own operations and the default sets that grant them. Areas in
// which the host offers the page nothing resolve to no operation.
const std::map<std::string, std::vector<std::string>>& host_permission_sets() {
    static const std::map<std::string, std::vector<std::string>> sets = {
        {"host:app:default", {"app|version"}},
        {"host:event:default", {"event|listen", "event|unlisten"}},
        {"host:path:default", {}},
        {"host:window:default", {}},
        {"host:webview:default", {}},
        {"host:image:default", {}},
        {"host:resources:default", {}},
        {"host:menu:default", {}},
        {"host:tray:default", {}},
        {"host:window:allow-minimize", {"window|minimize"}},
        {"host:window:allow-toggle-maximize", {"window|toggle_maximize"}},
        {"host:window:allow-close", {"window|close"}},
        {"host:window:allow-start-dragging", {"window|start_dragging"}},
    };
    return sets;
}

std::set<std::string> resolve_commands(const ojson& permissions, const ojson& capability) {
    std::map<std::string, std::vector<std::string>> own;
    for (const auto& permission : permissions.at("permissions")) {
        auto& allowed = own[permission.at("identifier").get<std::string>()];
        for (const auto& command : permission.at("commands").at("allow")) allowed.push_back(command);
    }
    std::set<std::string> commands;
    for (const auto& granted : capability.at("permissions")) {
        const auto name = granted.get<std::string>();
        if (auto it = own.find(name); it != own.end()) {
            commands.insert(it->second.begin(), it->second.end());
        } else if (auto set = host_permission_sets().find(name); set != host_permission_sets().end()) {
            commands.insert(set->second.begin(), set->second.end());
        } else {
            fail("capability grants unknown permission " + name);
        }
    }
    return commands;
}

Options parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const std::string value = argv[i + 1];
        if (flag == "--config") options.config = value;
        else if (flag == "--permissions") options.permissions = value;
        else if (flag == "--capability") options.capability = value;
        else if (flag == "--embed") options.embed = value;
        else if (flag == "--out") options.out = value;
        else if (flag == "--quality") options.quality = std::stoi(value);
        else if (flag == "--set") {
            const auto equals = value.find('=');
            if (equals == std::string::npos) fail("--set wants NAME=VALUE");
            options.settings[value.substr(0, equals)] = value.substr(equals + 1);
        } else {
            fail("unknown option " + flag);
        }
    }
    if (options.config.empty() || options.permissions.empty() || options.capability.empty() ||
        options.embed.empty() || options.out.empty())
        fail("usage: --config F --permissions F --capability F --embed DIR --out F [--set K=V]...");
    return options;
}

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) fail("libsodium init failed");
    const Options options = parse_options(argc, argv);
    const ojson config = read_json(options.config, options);
    const ojson permissions = read_json(options.permissions, options);
    const ojson capability = read_json(options.capability, options);

    if (!fs::is_regular_file(options.embed / "index.html"))
        fail("embedded web build missing: " + (options.embed / "index.html").string() +
             " (run `npm run build:desktop` or set TARVO_EMBED_DIR)");

    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(options.embed))
        if (entry.is_regular_file()) paths.push_back(entry.path());
    std::sort(paths.begin(), paths.end());

    std::ostringstream data;
    std::ostringstream table;
    std::vector<std::string> page_hashes;
    std::vector<std::string> script_hashes;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const std::string bytes = read_file(paths[index]);
        const std::string relative = "/" + fs::relative(paths[index], options.embed).generic_string();
        const std::string type = content_type_for(paths[index], bytes);
        if (relative == "/index.html")
            for (const auto& script : inline_scripts(bytes)) page_hashes.push_back(csp_hash(script));
        if (type == "text/javascript") script_hashes.push_back(csp_hash(bytes));
        const std::string packed = brotli(bytes, options.quality);
        data << "alignas(8) const std::uint8_t file_" << index << "[] = {";
        for (std::size_t i = 0; i < packed.size(); ++i) {
            if (i % 24 == 0) data << "\n";
            data << static_cast<unsigned>(static_cast<unsigned char>(packed[i])) << ",";
        }
        data << "};\n";
        table << "    {" << cpp_string(relative) << ", " << cpp_string(type) << ", file_" << index << ", "
              << packed.size() << ", " << bytes.size() << "},\n";
    }

    const auto& window = config.at("app").at("windows").at(0);
    const std::string origin = config.at("app").at("origin");
    const auto scheme_end = origin.find("://");
    if (scheme_end == std::string::npos) fail("app.origin must be scheme://host");

    std::ostringstream out;
    out << "// Generated by generate_context from config/ and " << options.embed.filename().string()
        << "; do not edit.\n#include \"build_settings.h\"\n#include \"host/context.h\"\n\nnamespace tarvo {\nnamespace {\n"
        << data.str() << "const EmbeddedFile files[] = {\n" << table.str() << "};\n}  // namespace\n\n";
    out << "AppContext build_context() {\n    AppContext context;\n";
    // The build settings are the one source of the version and the identifier.
    out << "    context.version = std::string(settings::kVersion);\n";
    out << "    context.identifier = std::string(settings::kIdentifier);\n";
    out << "    context.origin = " << cpp_string(origin) << ";\n";
    out << "    context.scheme = " << cpp_string(origin.substr(0, scheme_end)) << ";\n";
    out << "    context.host = " << cpp_string(origin.substr(scheme_end + 3)) << ";\n";
    auto& w = window;
    out << "    context.window.label = " << cpp_string(w.at("label")) << ";\n"
        << "    context.window.page = " << cpp_string(w.at("url")) << ";\n"
        << "    context.window.title = " << cpp_string(w.at("title")) << ";\n";
    for (const char* key : {"width", "height", "minWidth", "minHeight"}) {
        std::string field = key;
        if (field == "minWidth") field = "min_width";
        if (field == "minHeight") field = "min_height";
        out << "    context.window." << field << " = " << w.at(key).get<int>() << ";\n";
    }
    const std::vector<std::pair<const char*, const char*>> flags = {
        {"decorations", "decorations"}, {"resizable", "resizable"},     {"closable", "closable"},
        {"visible", "visible"},         {"focus", "focus"},             {"maximized", "maximized"},
        {"fullscreen", "fullscreen"},   {"alwaysOnTop", "always_on_top"}, {"skipTaskbar", "skip_taskbar"}};
    for (const auto& [key, field] : flags)
        out << "    context.window." << field << " = " << (w.at(key).get<bool>() ? "true" : "false") << ";\n";
    for (const auto& [name, sources] : config.at("app").at("security").at("csp").items())
        out << "    context.csp.push_back({" << cpp_string(name) << ", "
            << cpp_strings(without_foreign_ipc(sources.get<std::vector<std::string>>())) << "});\n";
    out << "    context.page_script_hashes = " << cpp_strings(page_hashes) << ";\n";
    out << "    context.script_hashes = " << cpp_strings(script_hashes) << ";\n";
    const auto& updates = config.at("updates");
    out << "    context.updates.endpoints = " << cpp_strings(updates.at("endpoints").get<std::vector<std::string>>())
        << ";\n    context.updates.pubkey = " << cpp_string(updates.at("pubkey")) << ";\n"
        << "    context.updates.install_mode = " << cpp_string(updates.at("installMode")) << ";\n";
    const auto windows = capability.at("windows").get<std::vector<std::string>>();
    const bool local = capability.value("local", true);
    for (const auto& command : resolve_commands(permissions, capability))
        out << "    context.commands.push_back({" << cpp_string(command) << ", " << cpp_strings(windows) << ", "
            << (local ? "true" : "false") << "});\n";
    out << "    context.files = files;\n    context.file_count = " << paths.size() << ";\n"
        << "    return context;\n}\n\n}  // namespace tarvo\n";

    const fs::path temporary = options.out.string() + ".tmp";
    {
        std::ofstream file(temporary, std::ios::binary);
        file << out.str();
        if (!file) fail("cannot write " + temporary.string());
    }
    fs::rename(temporary, options.out);
    return 0;
}
