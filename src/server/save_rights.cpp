#include "server/save_rights.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <vector>

#include "server/state_lists.h"

namespace tarvo::server {
namespace {

using json = nlohmann::json;

constexpr std::string_view kUnreadableSave =
    "O documento enviado não pôde ser conferido. Nada foi salvo; recarregue os dados e tente de novo.";

const json& empty_object() {
    static const json value = json::object();
    return value;
}

const json& settings_of(const json& doc) {
    const auto found = doc.find("settings");
    return found != doc.end() && found->is_object() ? *found : empty_object();
}

// A list as the page reads it: settings lists that are not lists are empty.
json list_of(const json& doc, const StateList& list) {
    const json& holder = list.in_settings ? settings_of(doc) : doc;
    const auto found = holder.find(list.key);
    if (found == holder.end()) return list.in_settings ? json::array() : json();
    if (list.in_settings && !found->is_array()) return json::array();
    return *found;
}

// The store list as the page builds it: `stores`, then the names of
// `settings.taxCompanies` not yet among them.
json store_names(const json& doc) {
    json names = json::array();
    const auto add = [&](const json& list) {
        if (!list.is_array()) return;
        for (const json& name : list)
            if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    };
    if (const auto stores = doc.find("stores"); stores != doc.end()) {
        if (!stores->is_array()) return *stores;
        add(*stores);
    }
    if (const auto companies = settings_of(doc).find("taxCompanies"); companies != settings_of(doc).end())
        add(*companies);
    return names;
}

json top_value(const json& doc, const char* key) {
    const auto found = doc.find(key);
    return found == doc.end() ? json() : *found;
}

json company_cnpjs(const json& doc) {
    const auto found = settings_of(doc).find("companyCnpjs");
    return found != settings_of(doc).end() && found->is_object() ? *found : json::object();
}

// Identifiers compare as the page's numbers do: 7 and 7.0 are one employee.
std::string id_key(const json& id) {
    if (id.is_number()) {
        char text[40];
        std::snprintf(text, sizeof text, "n:%.17g", id.get<double>());
        return text;
    }
    if (id.is_string()) return "s:" + id.get<std::string>();
    return "?";
}

std::string record_id(const json& record) {
    if (!record.is_object()) return "?";
    const auto id = record.find("id");
    return id == record.end() ? "?" : id_key(*id);
}

// The records of one list that the save adds or removes (a changed record
// is both), matched by value whatever their order.
std::vector<const json*> changed_records(const json& before, const json& after) {
    std::vector<const json*> changed;
    std::vector<bool> kept(before.size(), false);
    std::map<std::string, std::vector<std::size_t>> unmatched;  // id → positions in `before`
    std::vector<std::size_t> later;
    for (std::size_t i = 0; i < after.size(); ++i) {
        if (i < before.size() && before[i] == after[i])
            kept[i] = true;
        else
            later.push_back(i);
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!kept[i]) unmatched[record_id(before[i])].push_back(i);
    for (const std::size_t i : later) {
        auto& candidates = unmatched[record_id(after[i])];
        const auto match =
            std::find_if(candidates.begin(), candidates.end(), [&](std::size_t j) { return before[j] == after[i]; });
        if (match == candidates.end()) {
            changed.push_back(&after[i]);
            continue;
        }
        kept[*match] = true;
        candidates.erase(match);
    }
    for (std::size_t i = 0; i < before.size(); ++i)
        if (!kept[i]) changed.push_back(&before[i]);
    return changed;
}

struct Access {
    const UserRecord& user;
    bool all_stores;

    bool has_module(const char* module) const {
        return module && std::find(user.modules.begin(), user.modules.end(), module) != user.modules.end();
    }
    bool has_store(const json& store) const {
        return all_stores || (store.is_string() && std::find(user.store_access.begin(), user.store_access.end(),
                                                             store.get<std::string>()) != user.store_access.end());
    }
};

// Employee id → the stores it has in either document.
using EmployeeStores = std::map<std::string, std::vector<json>>;

EmployeeStores employee_stores(const json& stored, const json& sent) {
    EmployeeStores out;
    for (const json* doc : {&stored, &sent}) {
        const auto employees = doc->find("employees");
        if (employees == doc->end() || !employees->is_array()) continue;
        for (const json& e : *employees) {
            if (!e.is_object() || !e.contains("id")) continue;
            const auto store = e.find("store");
            out[id_key(e["id"])].push_back(store == e.end() ? json() : *store);
        }
    }
    return out;
}

bool record_in_stores(const json& record, const StateList& list, const Access& access,
                      const EmployeeStores& employees) {
    if (access.all_stores) return true;
    if (!record.is_object()) return false;
    if (list.store_of == StoreOf::Field) {
        const auto store = record.find(list.store_field);
        return store != record.end() && access.has_store(*store);
    }
    // A record without a store of its own belongs to its employee's.
    const auto employee = record.find("employeeId");
    if (employee == record.end()) return false;
    const auto found = employees.find(id_key(*employee));
    if (found == employees.end()) return false;
    return std::all_of(found->second.begin(), found->second.end(),
                       [&](const json& store) { return access.has_store(store); });
}

std::string cannot_change(const char* label) {
    return std::string("Seu usuário não tem permissão para alterar ") + label +
           ". Nada foi salvo; recarregue os dados ou peça a um administrador.";
}

}  // namespace

std::optional<std::string> save_refusal(const json& stored, const json& sent, const UserRecord& user) {
    if (user.role == "admin") return std::nullopt;
    const Access access{user,
                        std::find(user.store_access.begin(), user.store_access.end(), "*") != user.store_access.end()};

    // The lists of the settings page are the administrators' alone.
    struct NamedValue {
        const char* label;
        json (*read)(const json&);
    };
    const NamedValue settings_values[] = {
        {"as lojas", store_names},
        {"os cargos", [](const json& d) { return top_value(d, "positions"); }},
        {"os motivos de trabalho sem carteira", [](const json& d) { return top_value(d, "unregisteredReasons"); }},
        {"os CNPJs das lojas", company_cnpjs},
    };
    for (const NamedValue& value : settings_values)
        if (value.read(stored) != value.read(sent)) return cannot_change(value.label);

    const EmployeeStores employees = employee_stores(stored, sent);
    for (const StateList& list : kStateLists) {
        if (list.items != Items::Records) continue;
        const json before = list_of(stored, list), after = list_of(sent, list);
        if (!before.is_array() || !after.is_array()) {
            if (before != after) return cannot_change(list.label);
            continue;
        }
        const std::vector<const json*> changed = changed_records(before, after);
        if (changed.empty()) continue;
        if (!access.has_module(list.module)) return cannot_change(list.label);
        for (const json* record : changed)
            if (!record_in_stores(*record, list, access, employees))
                return std::string("Seu usuário não tem permissão para alterar ") + list.label +
                       " de lojas fora do seu acesso. Nada foi salvo; recarregue os dados ou peça a um administrador.";
    }
    return std::nullopt;
}

std::optional<std::string> refuse_operator_save(Database& db, const UserRecord& user, std::int64_t revision,
                                                std::string_view document) {
    if (user.role == "admin") return std::nullopt;
    const StateRow row = db.read([](Connection& c) { return load_state(c); });
    // A stale save is refused as a conflict by the transaction anyway.
    if (row.revision != revision) return std::nullopt;
    // The document has passed the state reader, so it parses; a text that
    // still does not is refused rather than waved through unchecked.
    const json sent = json::parse(document.begin(), document.end(), nullptr, false);
    const json stored = json::parse(row.document, nullptr, false);
    if (!sent.is_object()) return std::string(kUnreadableSave);
    if (!stored.is_object()) return std::nullopt;
    return save_refusal(stored, sent, user);
}

}  // namespace tarvo::server
