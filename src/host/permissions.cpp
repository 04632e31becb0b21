/*
 * Decides whether a page may call a host command. origin_of reduces a page address to its
 * lower-cased scheme and authority. refuse_call compares that with the application's origin, finds
 * the command's rule by exact name, and matches the window label against the rule's window
 * patterns. Each step that fails yields a refusal text, and the first failure wins.
 */
#include "host/permissions.h"

#include <algorithm>

namespace tarvo {
namespace {

// A lone "*" matches every label. A trailing "*" matches any label that starts with the text
// before it, so "main*" matches "main" and "main-2". Any other pattern must equal the label.
bool label_matches(std::string_view pattern, std::string_view label) {
    if (pattern == "*") return true;
    if (!pattern.empty() && pattern.back() == '*')
        return label.substr(0, pattern.size() - 1) == pattern.substr(0, pattern.size() - 1);
    return pattern == label;
}

}  // namespace

std::string origin_of(std::string_view uri) {
    const auto scheme_end = uri.find("://");
    if (scheme_end == std::string_view::npos || scheme_end == 0) return {};
    const auto authority_start = scheme_end + 3;
    const auto authority_end = uri.find_first_of("/?#", authority_start);
    std::string_view authority = uri.substr(authority_start, authority_end == std::string_view::npos
                                                                 ? std::string_view::npos
                                                                 : authority_end - authority_start);
    // Credentials are no part of an origin; an address carrying them is
    // never the application's own.
    if (authority.find('@') != std::string_view::npos || authority.empty()) return {};
    std::string origin(uri.substr(0, authority_start));
    std::transform(origin.begin(), origin.end(), origin.begin(), ::tolower);
    std::string host(authority);
    std::transform(host.begin(), host.end(), host.begin(), ::tolower);
    return origin + host;
}

std::optional<std::string> refuse_call(const AppContext& context, std::string_view command,
                                       std::string_view window, std::string_view page_uri) {
    const auto rule = std::find_if(context.commands.begin(), context.commands.end(),
                                   [&](const CommandRule& r) { return r.name == command; });
    // A page of another origin, or any page calling a command whose rule is not local, gets the
    // same refusal before the missing-command check, so that text never tells whether the command
    // exists.
    const bool own_origin = origin_of(page_uri) == context.origin;
    if (!own_origin || (rule != context.commands.end() && !rule->local))
        return "Chamada recusada: somente páginas do próprio aplicativo podem chamar comandos.";
    if (rule == context.commands.end())
        return "Comando \"" + std::string(command) + "\" não encontrado ou não permitido nesta janela.";
    const bool window_ok = std::any_of(rule->windows.begin(), rule->windows.end(),
                                       [&](const std::string& p) { return label_matches(p, window); });
    if (!window_ok)
        return "Chamada recusada: o comando \"" + std::string(command) + "\" não é permitido na janela \"" +
               std::string(window) + "\".";
    return std::nullopt;
}

}  // namespace tarvo
