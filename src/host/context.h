#pragma once
// The application context: everything the host fixes about itself at build
// time. The build generates one definition of build_context() from config/
// and the embedded web build; nothing here is read at run time.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tarvo {

struct EmbeddedFile {
    std::string_view path;          // with a leading "/"
    std::string_view content_type;
    const std::uint8_t* brotli;     // compressed content
    std::size_t brotli_size;
    std::size_t size;               // decompressed size
};

struct WindowConfig {
    std::string label;
    std::string page;
    std::string title;
    int width = 0;
    int height = 0;
    int min_width = 0;
    int min_height = 0;
    bool decorations = true;
    bool resizable = true;
    bool closable = true;
    bool visible = true;
    bool focus = true;
    bool maximized = false;
    bool fullscreen = false;
    bool always_on_top = false;
    bool skip_taskbar = false;
};

struct CspDirective {
    std::string name;
    std::vector<std::string> sources;
};

// One entry of the resolved command table: who may call `name`.
struct CommandRule {
    std::string name;
    std::vector<std::string> windows;  // window label patterns ("*" matches any)
    bool local = true;                 // callable from the application's own origin
};

struct UpdateSettings {
    std::vector<std::string> endpoints;
    std::string pubkey;
    std::string install_mode;
};

struct AppContext {
    std::string version;
    std::string identifier;
    std::string origin;         // the page's own origin, e.g. "app://localhost"
    std::string scheme;         // "app"
    std::string host;           // "localhost"
    WindowConfig window;
    std::vector<CspDirective> csp;
    std::vector<std::string> page_script_hashes;  // inline scripts of /index.html
    std::vector<std::string> script_hashes;  // every embedded script file
    UpdateSettings updates;
    std::vector<CommandRule> commands;
    const EmbeddedFile* files = nullptr;
    std::size_t file_count = 0;
};

// Defined by the generated source of the build (product or test fixture).
AppContext build_context();

}  // namespace tarvo
