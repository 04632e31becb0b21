// The command table against what is written elsewhere about the commands:
// config/'s permission and capability files, the context generated from
// them, and the command list of docs/desktop-bridge.md.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>

#include "host/context.h"
#include "main/dispatch.h"

namespace tarvo {
namespace {

// A missing or unreadable file fails the test with its path but the run goes on, and the function
// then returns an empty text.
std::string read_text(const std::string& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << path;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The path is joined to TARVO_PROJECT_DIR, so the files are found whatever the working directory
// is.
nlohmann::json read_json(const std::string& relative) {
    return nlohmann::json::parse(read_text(std::string(TARVO_PROJECT_DIR) + "/" + relative));
}

// command -> the permission its entry names
std::map<std::string, std::string> table_permissions() {
    // Each command name maps to its permission, and emplace keeps the first entry when a name
    // repeats. With two entries named "x", the map holds 1 entry against a table of 2, which is
    // what NamesAreUnique detects.
    std::map<std::string, std::string> out;
    for (const HostCommand& command : host_commands()) out.emplace(command.name, command.permission);
    return out;
}

TEST(CommandTable, NamesAreUnique) {
    EXPECT_EQ(table_permissions().size(), host_commands().size());
}

// The permission file and the table must agree both ways. Every allowed command has to be in the
// table under that same permission, and every table command has to be allowed. No permission may
// deny anything, and a command allowed twice is an error.
TEST(CommandTable, PermissionFileAllowsEachCommandByItsEntrysPermission) {
    std::map<std::string, std::string> allowed_by;  // command -> permission of the file
    const nlohmann::json file = read_json("config/permissions/tarvo.json");
    for (const auto& permission : file.at("permissions")) {
        EXPECT_TRUE(permission.at("commands").at("deny").empty()) << permission;
        for (const auto& command : permission.at("commands").at("allow")) {
            const bool fresh =
                allowed_by.emplace(command.get<std::string>(), permission.at("identifier").get<std::string>()).second;
            EXPECT_TRUE(fresh) << command << " is allowed by two permissions";
        }
    }
    EXPECT_EQ(allowed_by, table_permissions());
}

// Only one direction is checked: the capability may grant more permissions than the table uses.
TEST(CommandTable, CapabilityGrantsEveryOwnPermission) {
    std::set<std::string> granted;
    const nlohmann::json capability = read_json("config/capabilities/main.json");
    for (const auto& name : capability.at("permissions")) granted.insert(name.get<std::string>());
    for (const HostCommand& command : host_commands())
        EXPECT_TRUE(granted.count(std::string(command.permission))) << command.permission;
}

// Rules whose name contains '|' are skipped, so only plain command names are compared with the
// table.
TEST(CommandTable, ResolvedContextListsExactlyTheTablesCommands) {
    std::set<std::string> resolved;
    for (const CommandRule& rule : build_context().commands)
        if (rule.name.find('|') == std::string::npos) resolved.insert(rule.name);
    std::set<std::string> table;
    for (const HostCommand& command : host_commands()) table.emplace(command.name);
    EXPECT_EQ(resolved, table);
}

// These are the texts of the third column of the docs table. A value outside the switch gives "",
// which no documented row can match.
std::string_view runs_text(Runs runs) {
    switch (runs) {
        case Runs::OnTask: return "task";
        case Runs::InlineWhenShort: return "inline when short";
    }
    return "";
}

TEST(CommandTable, DocsListTheTable) {
    const std::string doc = read_text(std::string(TARVO_PROJECT_DIR) + "/docs/desktop-bridge.md");
    // This matches rows such as "| `name` | `perm` | runs |". The results are compared as vectors,
    // so the docs must list the commands in the table's order.
    static const std::regex row(R"(\| `([a-z_]+)` \| `([a-z-]+)` \| ([a-z ]+) \|)");
    std::vector<std::string> listed;
    for (auto it = std::sregex_iterator(doc.begin(), doc.end(), row); it != std::sregex_iterator(); ++it)
        listed.push_back((*it)[1].str() + " " + (*it)[2].str() + " " + (*it)[3].str());
    std::vector<std::string> table;
    for (const HostCommand& command : host_commands())
        table.push_back(std::string(command.name) + " " + std::string(command.permission) + " " +
                        std::string(runs_text(command.runs)));
    EXPECT_EQ(listed, table) << "docs/desktop-bridge.md, section Commands";
}

}  // namespace
}  // namespace tarvo
