#pragma once
// The browser build served from the same origin as the API, with the rules
// of its static-host files: "_headers" (headers by path pattern) and
// "_redirects" (rewrites such as "/* /index.html 200" for deep links).
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvo::server {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct HeaderRule {
    std::string pattern;
    HeaderList headers;
};
struct RedirectRule {
    std::string from;
    std::string to;
    int status = 301;
};

std::vector<HeaderRule> parse_headers_file(std::string_view text);
std::vector<RedirectRule> parse_redirects_file(std::string_view text);
// "*" matches any run of characters, ":name" one path segment.
bool path_matches(std::string_view pattern, std::string_view path);
// The headers of every rule that matches one of the paths, in file order; a
// header named by several rules gets their distinct values joined by ", ".
HeaderList headers_for(const std::vector<HeaderRule>& rules, const std::vector<std::string>& paths);

struct StaticFile {
    std::shared_ptr<const std::string> bytes;
    std::string content_type;
};

struct StaticAnswer {
    int status = 200;
    std::optional<StaticFile> file;  // none for a redirect or a miss
    HeaderList headers;              // Location included for a redirect
};

class StaticSite {
public:
    // Reads every file under `root` into memory; throws std::runtime_error
    // when the folder has no index.html.
    static StaticSite load(const std::string& root);
    StaticAnswer answer(std::string_view path) const;
    // Headers of the "_headers" rules for a path that is not a file (the API).
    HeaderList headers_for_path(std::string_view path) const;

private:
    std::map<std::string, StaticFile, std::less<>> files_;  // "/index.html" → file
    std::vector<HeaderRule> header_rules_;
    std::vector<RedirectRule> redirect_rules_;
};

std::string content_type_for(std::string_view path);

}  // namespace tarvo::server
