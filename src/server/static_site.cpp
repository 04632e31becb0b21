/*
 * Loads a browser build into memory and answers requests for it the way a static host with
 * "_headers" and "_redirects" files would. StaticSite::load walks the folder once. It turns the
 * two rule files at its root into rules and keeps every other file's bytes with a content type
 * taken from the extension. answer tries the files first, then the redirect rules in file order,
 * and ends in a 404. Each outcome takes its headers from headers_for, which matches rule patterns
 * with path_matches.
 */
#include "server/static_site.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tarvo::server {
namespace {

// Trims spaces and tabs at both ends, and a carriage return at the end only, so a file saved with
// CRLF endings reads like an LF one.
std::string_view strip(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// Splits on '\n' and keeps empty lines. A text ending in a newline yields a last empty line, and
// an empty text yields one empty line; the parsers skip both as blank.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

// An unindented line opens a rule whose pattern is the whole line, and an indented "Name: value"
// line adds a header to the last rule. Indentation is tested on the raw line because strip removes
// it. An indented line is dropped when it comes before any rule, has no colon, or starts with the
// colon.
std::vector<HeaderRule> parse_headers_file(std::string_view text) {
    std::vector<HeaderRule> rules;
    for (std::string_view raw : lines_of(text)) {
        const bool indented = !raw.empty() && (raw.front() == ' ' || raw.front() == '\t');
        const std::string_view line = strip(raw);
        if (line.empty() || line.front() == '#') continue;
        if (!indented) {
            rules.push_back({std::string(line), {}});
            continue;
        }
        const std::size_t colon = line.find(':');
        if (rules.empty() || colon == std::string_view::npos || colon == 0) continue;
        rules.back().headers.emplace_back(std::string(strip(line.substr(0, colon))),
                                          std::string(strip(line.substr(colon + 1))));
    }
    return rules;
}

// Each line is "from to [status]" split on whitespace, and fields past the third are ignored.
// Without a status the rule keeps 301. Every '!' is removed first, so "200!" reads as 200; a
// status stoi cannot read drops the line.
std::vector<RedirectRule> parse_redirects_file(std::string_view text) {
    std::vector<RedirectRule> rules;
    for (std::string_view raw : lines_of(text)) {
        const std::string_view line = strip(raw);
        if (line.empty() || line.front() == '#') continue;
        std::istringstream parts{std::string(line)};
        RedirectRule rule;
        std::string status;
        if (!(parts >> rule.from >> rule.to)) continue;
        if (parts >> status) {
            status.erase(std::remove(status.begin(), status.end(), '!'), status.end());
            try {
                rule.status = std::stoi(status);
            } catch (const std::exception&) {
                continue;
            }
        }
        rules.push_back(std::move(rule));
    }
    return rules;
}

// For '*' every split point is tried, from an empty run to the whole rest. For ':name' the name
// (letters, digits, '_') is skipped in the pattern, and the parameter is tried from the whole
// first segment down to one character. It never crosses a '/' and never matches nothing, so
// "/u/:id" matches "/u/7" but not "/u/".
bool path_matches(std::string_view pattern, std::string_view path) {
    if (pattern.empty()) return path.empty();
    if (pattern.front() == '*') {
        for (std::size_t skip = 0; skip <= path.size(); ++skip)
            if (path_matches(pattern.substr(1), path.substr(skip))) return true;
        return false;
    }
    if (pattern.front() == ':') {
        std::size_t name_end = 1;
        while (name_end < pattern.size() && (std::isalnum(static_cast<unsigned char>(pattern[name_end])) ||
                                             pattern[name_end] == '_'))
            ++name_end;
        const std::size_t segment_end = std::min(path.find('/'), path.size());
        for (std::size_t take = segment_end; take >= 1; --take)
            if (path_matches(pattern.substr(name_end), path.substr(take))) return true;
        return false;
    }
    return !path.empty() && pattern.front() == path.front() && path_matches(pattern.substr(1), path.substr(1));
}

// Names compare without case. A value is appended only when it is not already one of the items,
// whether they are split by "," or ", ". With "max-age=60, public" set, another "public" is
// skipped, because ", max-age=60, public," contains ", public,".
HeaderList headers_for(const std::vector<HeaderRule>& rules, const std::vector<std::string>& paths) {
    HeaderList out;
    for (const HeaderRule& rule : rules) {
        if (std::none_of(paths.begin(), paths.end(), [&](const std::string& p) { return path_matches(rule.pattern, p); }))
            continue;
        for (const auto& header : rule.headers) {
            const std::string& name = header.first;
            const std::string& value = header.second;
            auto same = std::find_if(out.begin(), out.end(), [&](const auto& h) {
                return std::equal(h.first.begin(), h.first.end(), name.begin(), name.end(),
                                  [](char a, char b) { return std::tolower(a) == std::tolower(b); });
            });
            if (same == out.end())
                out.emplace_back(name, value);
            else if (("," + same->second + ",").find("," + value + ",") == std::string::npos &&
                     (", " + same->second + ",").find(", " + value + ",") == std::string::npos)
                same->second += ", " + value;
        }
    }
    return out;
}

std::string content_type_for(std::string_view path) {
    static const std::pair<std::string_view, std::string_view> kTypes[] = {
        {".html", "text/html; charset=utf-8"},   {".js", "text/javascript; charset=utf-8"},
        {".mjs", "text/javascript; charset=utf-8"}, {".css", "text/css; charset=utf-8"},
        {".json", "application/json; charset=utf-8"}, {".png", "image/png"},
        {".jpg", "image/jpeg"},                  {".jpeg", "image/jpeg"},
        {".svg", "image/svg+xml"},               {".ico", "image/x-icon"},
        {".pdf", "application/pdf"},             {".woff2", "font/woff2"},
        {".woff", "font/woff"},                  {".txt", "text/plain; charset=utf-8"},
        {".webmanifest", "application/manifest+json"}, {".map", "application/json; charset=utf-8"},
    };
    // The extension counts only when its dot is in the last segment, so "/v1.2/app" gets
    // octet-stream. The match is case-sensitive, so ".PNG" falls through as well.
    const std::size_t dot = path.rfind('.');
    if (dot != std::string_view::npos && path.find('/', dot) == std::string_view::npos) {
        const std::string_view ext = path.substr(dot);
        for (const auto& [suffix, type] : kTypes)
            if (ext == suffix) return std::string(type);
    }
    return "application/octet-stream";
}

StaticSite StaticSite::load(const std::string& root) {
    namespace fs = std::filesystem;
    StaticSite site;
    const fs::path base = fs::weakly_canonical(root);
    if (!fs::is_regular_file(base / "index.html"))
        throw std::runtime_error("a pasta " + base.string() + " não tem index.html");
    for (const auto& entry : fs::recursive_directory_iterator(base)) {
        if (!entry.is_regular_file()) continue;
        std::string relative = "/";
        relative += fs::relative(entry.path(), base).generic_string();
        // Only the rule files at the root become rules and are never served; a "_headers" in a
        // subfolder is stored as an ordinary file.
        if (relative == "/_headers") {
            site.header_rules_ = parse_headers_file(read_file(entry.path()));
        } else if (relative == "/_redirects") {
            site.redirect_rules_ = parse_redirects_file(read_file(entry.path()));
        } else {
            site.files_.emplace(relative, StaticFile{std::make_shared<const std::string>(read_file(entry.path())),
                                                     content_type_for(relative)});
        }
    }
    return site;
}

HeaderList StaticSite::headers_for_path(std::string_view path) const {
    return headers_for(header_rules_, {std::string(path)});
}

StaticAnswer StaticSite::answer(std::string_view path) const {
    StaticAnswer answer;
    // Paths holding ".." or a NUL are refused before lookup, and an empty path or one ending in
    // '/' is looked up as its index.html. The key actually found is returned so that header rules
    // for it apply alongside the asked path.
    const auto find = [&](std::string_view p) -> std::optional<std::pair<std::string, StaticFile>> {
        if (p.find("..") != std::string_view::npos || p.find('\0') != std::string_view::npos) return std::nullopt;
        std::string key(p);
        if (key.empty() || key.back() == '/') key += "index.html";
        if (auto it = files_.find(key); it != files_.end()) return std::make_pair(key, it->second);
        return std::nullopt;
    };
    if (auto found = find(path)) {
        answer.file = found->second;
        answer.headers = headers_for(header_rules_, {std::string(path), found->first});
        return answer;
    }
    for (const RedirectRule& rule : redirect_rules_) {
        if (!path_matches(rule.from, path)) continue;
        // Status 200 is a rewrite that serves the target file under the asked path; when the
        // target is not a file, the next rule is tried. Any other status is answered as a redirect
        // whose Location is the rule's `to`, unchanged.
        if (rule.status == 200) {
            if (auto target = find(rule.to)) {
                answer.file = target->second;
                answer.headers = headers_for(header_rules_, {std::string(path), target->first});
                return answer;
            }
            continue;
        }
        answer.status = rule.status;
        answer.headers = headers_for(header_rules_, {std::string(path)});
        answer.headers.emplace_back("Location", rule.to);
        return answer;
    }
    answer.status = 404;
    answer.headers = headers_for(header_rules_, {std::string(path)});
    return answer;
}

}  // namespace tarvo::server
