#include "server/save_rights.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <unordered_map>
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
// is both), matched by value whatever their order: place by place first,
// then each of the rest among the unmatched records of its id. `Lists`
// reads the two lists' records: as trees, or as their places in the texts.
template <class Lists>
std::vector<typename Lists::Record> changed_records(const Lists& lists) {
    std::vector<typename Lists::Record> changed;
    const std::size_t before = lists.before_size(), after = lists.after_size();
    std::vector<bool> kept(before, false);
    typename Lists::Groups unmatched;  // id → positions in the list before
    std::vector<std::size_t> later;
    for (std::size_t i = 0; i < after; ++i) {
        if (i < before && lists.same(i, i))
            kept[i] = true;
        else
            later.push_back(i);
    }
    for (std::size_t i = 0; i < before; ++i)
        if (!kept[i]) unmatched[lists.before_group(i)].push_back(i);
    for (const std::size_t i : later) {
        if (const auto found = unmatched.find(lists.after_group(i)); found != unmatched.end()) {
            auto& candidates = found->second;
            const auto match =
                std::find_if(candidates.begin(), candidates.end(), [&](std::size_t j) { return lists.same(j, i); });
            if (match != candidates.end()) {
                kept[*match] = true;
                candidates.erase(match);
                continue;
            }
        }
        changed.push_back(lists.after(i));
    }
    for (std::size_t i = 0; i < before; ++i)
        if (!kept[i]) changed.push_back(lists.before(i));
    return changed;
}

// Two record lists as trees.
struct TreeLists {
    using Record = const json*;
    using Groups = std::map<std::string, std::vector<std::size_t>>;
    const json& before_list;
    const json& after_list;

    std::size_t before_size() const { return before_list.size(); }
    std::size_t after_size() const { return after_list.size(); }
    bool same(std::size_t b, std::size_t a) const { return before_list[b] == after_list[a]; }
    std::string before_group(std::size_t b) const { return record_id(before_list[b]); }
    std::string after_group(std::size_t a) const { return record_id(after_list[a]); }
    Record before(std::size_t b) const { return &before_list[b]; }
    Record after(std::size_t a) const { return &after_list[a]; }
};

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

// The lists of the settings page are the administrators' alone.
std::optional<std::string> settings_refusal(const json& stored, const json& sent) {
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
    return std::nullopt;
}

std::string outside_stores(const char* label) {
    return std::string("Seu usuário não tem permissão para alterar ") + label +
           " de lojas fora do seu acesso. Nada foi salvo; recarregue os dados ou peça a um administrador.";
}

Access access_of(const UserRecord& user) {
    return {user, std::find(user.store_access.begin(), user.store_access.end(), "*") != user.store_access.end()};
}

// Indexed documents --------------------------------------------------------

json parsed(const DocumentIndex& doc, const TextSpan& span) { return json::parse(doc.at(span)); }

// What the settings comparison reads of a document: its store, title and
// reason lists and its settings' companies and CNPJs.
json settings_part(const DocumentIndex& doc) {
    json out = json::object();
    json settings = json::object();
    for (std::size_t i = 0; i < std::size(kStateLists); ++i) {
        const StateList& list = kStateLists[i];
        if (list.items != Items::Names || !doc.values[i].present()) continue;
        (list.in_settings ? settings : out)[list.key] = parsed(doc, doc.values[i]);
    }
    if (doc.company_cnpjs.present()) settings["companyCnpjs"] = parsed(doc, doc.company_cnpjs);
    if (doc.has_settings) out["settings"] = std::move(settings);
    return out;
}

struct Spotted {
    const DocumentIndex& doc;
    const RecordSpot& spot;
};

// Equal as JSON values, as the trees of both would compare: different ids
// prove a difference, equal bytes equality; anything else is parsed.
bool same_record(const Spotted& a, const Spotted& b) {
    if (a.spot.same_known && b.spot.same_known &&
        (a.spot.id_kind != b.spot.id_kind || a.spot.same != b.spot.same))
        return false;
    const std::string_view x = a.doc.at(a.spot.text), y = b.doc.at(b.spot.text);
    if (x == y) return true;
    return json::parse(x) == json::parse(y);
}

// The `id` of a record as id_key groups it: numbers by value, texts by
// their hash (a collision only adds candidates that then compare unequal),
// everything else together.
std::pair<int, std::uint64_t> group_of(const RecordSpot& spot) {
    switch (spot.id_kind) {
        case RecordSpot::Id::Number: return {1, spot.group};
        case RecordSpot::Id::Text: return {2, spot.group};
        default: return {0, 0};
    }
}

struct GroupHash {
    std::size_t operator()(const std::pair<int, std::uint64_t>& g) const {
        return std::hash<std::uint64_t>{}(g.second * 31 + static_cast<std::uint64_t>(g.first));
    }
};

// Two record lists as the records' places in the stored and the sent text.
struct SpotLists {
    using Record = Spotted;
    using Groups = std::unordered_map<std::pair<int, std::uint64_t>, std::vector<std::size_t>, GroupHash>;
    const DocumentIndex& stored;
    const std::vector<RecordSpot>& before_list;
    const DocumentIndex& sent;
    const std::vector<RecordSpot>& after_list;

    std::size_t before_size() const { return before_list.size(); }
    std::size_t after_size() const { return after_list.size(); }
    bool same(std::size_t b, std::size_t a) const { return same_record(before(b), after(a)); }
    std::pair<int, std::uint64_t> before_group(std::size_t b) const { return group_of(before_list[b]); }
    std::pair<int, std::uint64_t> after_group(std::size_t a) const { return group_of(after_list[a]); }
    Record before(std::size_t b) const { return {stored, before_list[b]}; }
    Record after(std::size_t a) const { return {sent, after_list[a]}; }
};

// The stores of the employees of `id_key` in both documents, read only for
// the employees whose id may be it.
void add_employee(EmployeeStores& out, const std::string& key, const json& employee_id,
                  const DocumentIndex& stored, const DocumentIndex& sent) {
    if (out.count(key)) return;
    RecordSpot wanted;
    if (employee_id.is_number()) {
        const double d = employee_id.get<double>();
        std::memcpy(&wanted.group, &d, sizeof d);
        wanted.id_kind = RecordSpot::Id::Number;
    } else if (employee_id.is_string()) {
        wanted.group = std::hash<std::string_view>{}(employee_id.get_ref<const std::string&>());
        wanted.id_kind = RecordSpot::Id::Text;
    } else {
        wanted.id_kind = RecordSpot::Id::Other;
    }
    std::vector<json> stores;
    const std::size_t at = static_cast<std::size_t>(
        std::find_if(std::begin(kStateLists), std::end(kStateLists),
                     [](const StateList& l) { return std::string_view(l.key) == "employees" && !l.in_settings; }) -
        kStateLists);
    for (const DocumentIndex* doc : {&stored, &sent})
        for (const RecordSpot& spot : doc->records[at]) {
            // Employees without an id are in no group.
            if (spot.id_kind == RecordSpot::Id::None || group_of(spot) != group_of(wanted)) continue;
            const json e = parsed(*doc, spot.text);
            if (!e.contains("id") || id_key(e["id"]) != key) continue;
            const auto store = e.find("store");
            stores.push_back(store == e.end() ? json() : *store);
        }
    // An id of no employee stays unknown: its records belong to no store.
    if (!stores.empty()) out.emplace(key, std::move(stores));
}

}  // namespace

std::optional<std::string> save_refusal(const DocumentIndex& stored, const DocumentIndex& sent,
                                        const UserRecord& user) {
    if (user.role == "admin") return std::nullopt;
    const Access access = access_of(user);
    if (auto refused = settings_refusal(settings_part(stored), settings_part(sent))) return refused;
    EmployeeStores employees;
    for (std::size_t i = 0; i < std::size(kStateLists); ++i) {
        const StateList& list = kStateLists[i];
        if (list.items != Items::Records) continue;
        // Every list of an indexed document reads as a list.
        const std::vector<Spotted> changed =
            changed_records(SpotLists{stored, stored.records[i], sent, sent.records[i]});
        if (changed.empty()) continue;
        if (!access.has_module(list.module)) return cannot_change(list.label);
        if (access.all_stores) continue;
        for (const Spotted& s : changed) {
            const json record = parsed(s.doc, s.spot.text);
            if (list.store_of == StoreOf::Employee)
                if (const auto id = record.find("employeeId"); id != record.end())
                    add_employee(employees, id_key(*id), *id, stored, sent);
            if (!record_in_stores(record, list, access, employees)) return outside_stores(list.label);
        }
    }
    return std::nullopt;
}

std::optional<std::string> save_refusal(const json& stored, const json& sent, const UserRecord& user) {
    if (user.role == "admin") return std::nullopt;
    const Access access = access_of(user);
    if (auto refused = settings_refusal(stored, sent)) return refused;

    const EmployeeStores employees = employee_stores(stored, sent);
    for (const StateList& list : kStateLists) {
        if (list.items != Items::Records) continue;
        const json before = list_of(stored, list), after = list_of(sent, list);
        if (!before.is_array() || !after.is_array()) {
            if (before != after) return cannot_change(list.label);
            continue;
        }
        const std::vector<const json*> changed = changed_records(TreeLists{before, after});
        if (changed.empty()) continue;
        if (!access.has_module(list.module)) return cannot_change(list.label);
        for (const json* record : changed)
            if (!record_in_stores(*record, list, access, employees)) return outside_stores(list.label);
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

namespace tarvo::server {

std::optional<std::string> refuse_operator_save(Database& db, const UserRecord& user, std::int64_t revision,
                                                const StateText& text, StoredIndex& stored) {
    if (user.role == "admin") return std::nullopt;
    if (!text.index()) return refuse_operator_save(db, user, revision, text.document());
    if (stored.revision != revision) {
        StateRow row = db.read([](Connection& c) { return load_state(c); });
        // A stale save is refused as a conflict by the transaction anyway.
        if (row.revision != revision) return std::nullopt;
        stored.revision = row.revision;
        stored.index = index_document(row.document);
        if (!stored.index) {
            stored.revision = -1;
            return refuse_operator_save(db, user, revision, text.document());
        }
    }
    if (!stored.index) return refuse_operator_save(db, user, revision, text.document());
    return save_refusal(*stored.index, *text.index(), user);
}

}  // namespace tarvo::server
