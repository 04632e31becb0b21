// Which changes of the state document an operator's save may carry: the
// records of its modules' lists that belong to its stores, nothing of the
// settings page, anything for an administrator.
#include "server/save_rights.h"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>

namespace tarvo::server {
namespace {

using json = nlohmann::json;

// Every case starts from this document. Employee 1 (Ana) is at Loja Centro and employee 2 (Beto)
// is at Loja Norte. Events, occurrences and financialEntries reach a store only through
// employeeId, while taxEntries name it in category. Guide 70 has an empty category, so it belongs
// to no store.
json stored_document() {
    return json::parse(R"({
      "employees": [{"id": 1, "employee": "Ana", "store": "Loja Centro"},
                    {"id": 2, "employee": "Beto", "store": "Loja Norte"}],
      "events": [{"id": 10, "employeeId": 1, "period": "2026-03", "totalAmount": 120.5},
                 {"id": 20, "employeeId": 2, "period": "2026-03", "totalAmount": 99}],
      "occurrences": [{"id": 30, "employeeId": 1, "type": "Falta"}, {"id": 40, "employeeId": 2, "type": "Falta"}],
      "stores": ["Loja Centro", "Loja Norte"],
      "positions": ["Caixa"],
      "unregisteredReasons": ["Experiência"],
      "settings": {
        "advanceDays": 3,
        "financialEntries": [{"id": 101, "employeeId": 1, "period": "2026-03", "salary": 1000},
                             {"id": 102, "employeeId": 2, "period": "2026-03", "salary": 2000}],
        "taxEntries": [{"id": 50, "category": "Loja Centro", "amount": 10},
                       {"id": 60, "category": "Loja Norte", "amount": 20},
                       {"id": 70, "category": "", "amount": 30}],
        "taxCompanies": ["Loja Centro", "Loja Norte"],
        "companyCnpjs": {"Loja Centro": "11.111.111/0001-11", "Loja Norte": ""}
      }
    })");
}

// Builds a user from only the three fields the rights look at. A store list of "*" stands for
// every store, as the transit_all cases show.
UserRecord user(const std::string& role, std::vector<std::string> modules, std::vector<std::string> stores) {
    UserRecord u;
    u.role = role;
    u.modules = std::move(modules);
    u.store_access = std::move(stores);
    return u;
}

// These return references into the sent copy, so a case's lambda edits the very lists that are
// then dumped and compared.
json& entries(json& d) { return d["settings"]["financialEntries"]; }
json& guides(json& d) { return d["settings"]["taxEntries"]; }

TEST(SaveRights, OperatorsChangeOnlyTheirModulesRecordsOfTheirStores) {
    const UserRecord finance_centro = user("operator", {"finance"}, {"Loja Centro"});
    const UserRecord transit_all = user("operator", {"transit"}, {"*"});
    const UserRecord everything_centro =
        user("operator", {"people", "transit", "finance", "administrative"}, {"Loja Centro"});
    const UserRecord admin = user("admin", {"people"}, {"Loja Centro"});
    // `outside` ends each refusal that names records of stores beyond the user's access. `refused`
    // builds the refusal for a whole kind of record the user may not touch at all. The two
    // sentences differ, so each case pins which rule refused.
    const std::string outside =
        " de lojas fora do seu acesso. Nada foi salvo; recarregue os dados ou peça a um administrador.";
    const auto refused = [](const std::string& what) {
        return "Seu usuário não tem permissão para alterar " + what +
               ". Nada foi salvo; recarregue os dados ou peça a um administrador.";
    };
    // `who` refers to the users above, which outlive the vector. An empty `refusal` means the save
    // must be allowed.
    struct Case {
        const char* what;
        const UserRecord& who;
        std::function<void(json&)> change;
        std::string refusal;  // "" allowed
        // Then, in the sent text: the first `from` written as `to` (keys
        // twice, escapes, numbers spelled otherwise, which no tree keeps).
        std::string from = {}, to = {};
    };
    // `same` leaves the tree untouched, for cases whose whole difference lies in the text rewrite
    // by from/to.
    const auto same = [](json&) {};
    // The stored entries appear exactly as dump() writes them. nlohmann::json keeps object keys in
    // a std::map, so they come sorted (employeeId, id, period, salary), which lets text.find
    // locate them.
    const std::string entry_101 = R"({"employeeId":1,"id":101,"period":"2026-03","salary":1000})";
    const std::string entry_102 = R"({"employeeId":2,"id":102,"period":"2026-03","salary":2000})";
    const std::vector<Case> cases = {
        {"the document as the page sends it back", finance_centro,
         [](json& d) {
             d["settings"]["advanceDays"] = 5;  // the browser's own setting, written at every save
             // 120.50 and 1000.0 equal the stored 120.5 and 1000, so they are no change. Dropping
             // taxCompanies and adding an unknown key must also pass for an operator without
             // settings rights.
             d["events"][0]["totalAmount"] = 120.50;
             entries(d)[0]["salary"] = 1000.0;
             d["settings"].erase("taxCompanies");
             d["futureField"] = 1;
         },
         ""},
        {"stores named only by taxCompanies, saved as the page merges them", transit_all,
         [](json& d) {
             // Loja Norte leaves stores but stays in taxCompanies. The case expects no refusal, so
             // the two lists are taken together as the set of stores.
             d["stores"] = {"Loja Centro"};
             d["settings"]["taxCompanies"] = {"Loja Centro", "Loja Norte"};
         },
         ""},
        {"own store's payroll entry", finance_centro, [](json& d) { entries(d)[0]["salary"] = 1500; }, ""},
        {"own entry rewritten at the end of the list", finance_centro,
         [](json& d) {
             // The entry keeps id 101 but moves to the end with a new field. Records are matched
             // by id, not by position, so this is still Ana's own entry.
             json entry = entries(d)[0];
             entry["salaryPaidAt"] = "2026-03-05";
             entries(d).erase(0);
             entries(d).push_back(entry);
         },
         ""},
        {"new entry of an own employee (id written as 1.0)", finance_centro,
         [](json& d) {
             // 1.0 equals 1, so this new entry belongs to Ana at Loja Centro and is allowed.
             entries(d).push_back({{"id", 103}, {"employeeId", 1.0}, {"period", "2026-04"}});
         },
         ""},
        {"another store's payroll entry", finance_centro, [](json& d) { entries(d)[1]["salary"] = 1; },
         "Seu usuário não tem permissão para alterar lançamentos da folha" + outside},
        {"another store's entry deleted", finance_centro, [](json& d) { entries(d).erase(1); },
         "Seu usuário não tem permissão para alterar lançamentos da folha" + outside},
        {"new entry of another store's employee", finance_centro,
         [](json& d) {
             // Employee 2 is Beto at Loja Norte, outside finance_centro's stores.
             entries(d).push_back({{"id", 104}, {"employeeId", 2}, {"period", "2026-04"}});
         },
         "Seu usuário não tem permissão para alterar lançamentos da folha" + outside},
        {"new entry of an unknown employee", finance_centro,
         [](json& d) {
             // No employee 999 exists, so the entry has no store and is refused just like another
             // store's.
             entries(d).push_back({{"id", 105}, {"employeeId", 999}, {"period", "2026-04"}});
         },
         "Seu usuário não tem permissão para alterar lançamentos da folha" + outside},
        {"own store's tax guide", finance_centro, [](json& d) { guides(d)[0]["paid"] = true; }, ""},
        {"another store's tax guide", finance_centro, [](json& d) { guides(d)[1]["paid"] = true; },
         "Seu usuário não tem permissão para alterar guias de impostos" + outside},
        {"a guide without company", finance_centro, [](json& d) { guides(d)[2]["paid"] = true; },
         "Seu usuário não tem permissão para alterar guias de impostos" + outside},
        {"own guide moved to another store", finance_centro, [](json& d) { guides(d)[0]["category"] = "Loja Norte"; },
         "Seu usuário não tem permissão para alterar guias de impostos" + outside},
        {"recharges without the transit module", finance_centro, [](json& d) { d["events"].erase(0); },
         refused("recargas de cartão")},
        {"any store's recharge with all stores", transit_all,
         [](json& d) {
             // With "*" any store's recharge may go: event 10 of Loja Centro is deleted here.
             d["events"].erase(0);
             // After the erase, index 0 is event 20, Beto's at Loja Norte, which "*" also covers.
             d["events"][0]["totalAmount"] = 101;
         },
         ""},
        {"payroll without the finance module", transit_all, [](json& d) { entries(d)[1]["salary"] = 1; },
         refused("lançamentos da folha")},
        {"another store's recharge", everything_centro, [](json& d) { d["events"][1]["totalAmount"] = 1; },
         "Seu usuário não tem permissão para alterar recargas de cartão" + outside},
        {"an employee (the form is the administrators')", everything_centro,
         [](json& d) { d["employees"][0]["employee"] = "Ana Maria"; }, refused("funcionários")},
        {"an occurrence (read-only for operators)", everything_centro,
         [](json& d) {
             // Even with every module and its own store's employee, adding an occurrence is
             // refused as a whole kind.
             d["occurrences"].push_back({{"id", 31}, {"employeeId", 1}, {"type", "Atraso"}});
         },
         refused("ocorrências")},
        {"a store", transit_all, [](json& d) { d["stores"].push_back("Loja Sul"); }, refused("as lojas")},
        {"a store through taxCompanies", transit_all,
         [](json& d) { d["settings"]["taxCompanies"].push_back("Loja Sul"); }, refused("as lojas")},
        {"a job title", transit_all, [](json& d) { d["positions"] = json::array(); }, refused("os cargos")},
        {"a reason", transit_all, [](json& d) { d["unregisteredReasons"].push_back("Outro"); },
         refused("os motivos de trabalho sem carteira")},
        {"a CNPJ", transit_all, [](json& d) { d["settings"]["companyCnpjs"]["Loja Norte"] = "1"; },
         refused("os CNPJs das lojas")},
        {"settings dropped with its lists", transit_all, [](json& d) { d.erase("settings"); },
         refused("os CNPJs das lojas")},
        {"an id given twice, the last as stored", finance_centro, same, "", entry_101,
         R"({"employeeId":1,"id":999,"id":101,"period":"2026-03","salary":1000})"},
        {"an own employee before another store's, given twice", finance_centro, same,
         "Seu usuário não tem permissão para alterar lançamentos da folha" + outside, entry_102,
         R"({"employeeId":1,"employeeId":2,"id":102,"period":"2026-03","salary":1})"},
        {"a list given twice: the first copy is not read", finance_centro, same, "", R"("events":)",
         R"("events":[],"events":)"},
        {"a list given twice: the last copy empties it", transit_all, same, refused("ocorrências"),
         R"("occurrences":)", R"("occurrences":[{"id":1}],"occurrences":[],"x":)"},
        {"settings given twice: the last has no CNPJs", transit_all, same, refused("os CNPJs das lojas"),
         R"("stores":)", R"("settings":{},"stores":)"},
        {"escaped keys and an id spelled 1.01e2 are the same record", finance_centro, same, "", entry_101,
         R"({"employeeId":1,"id":1.01e2,"period":"2026-03","salary":1000.0})"},
        {"another store's entry behind an escaped key", finance_centro, same,
         "Seu usuário não tem permissão para alterar lançamentos da folha" + outside, entry_102,
         R"({"employeeId":2,"id":102,"period":"2026-03","salary":1})"},
        {"an own guide's company written with escapes", finance_centro, same, "",
         R"({"amount":10,"category":"Loja Centro","id":50})",
         R"({"amount":11,"category":"Loja Centro","id":50})"},
        {"another company's guide written with escapes", finance_centro, same,
         "Seu usuário não tem permissão para alterar guias de impostos" + outside,
         R"({"amount":20,"category":"Loja Norte","id":60})",
         R"({"amount":21,"category":"Loja Norte","id":60})"},
        {"a list behind an escaped key", finance_centro, same, refused("recargas de cartão"), R"("events":)",
         R"("events":[],"x":)"},
        {"an administrator changes anything", admin,
         [](json& d) {
             // The admin role lifts every limit. This admin has only "people" and Loja Centro, yet
             // changes Loja Norte's payroll, the stores and the employees.
             entries(d)[1]["salary"] = 1;
             d["stores"].push_back("Loja Sul");
             d["employees"].erase(1);
         },
         ""},
    };
    // Each case is decided twice: on trees of both documents and on the
    // indexes of their texts, which must agree.
    const json stored = stored_document();
    // The stored text is indexed once and reused as the "before" side of every case.
    const auto stored_index = index_document(stored.dump());
    ASSERT_TRUE(stored_index);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case works on a fresh copy, so no change leaks into the next case.
        json sent = stored;
        c.change(sent);
        std::string text = sent.dump();
        if (!c.from.empty()) {
            const std::size_t at = text.find(c.from);
            // The rewrite applies only to the first match. If dump() no longer writes `from`
            // verbatim, the case fails here instead of testing an unchanged text.
            ASSERT_NE(at, std::string::npos);
            text.replace(at, c.from.size(), c.to);
        }
        // Tree path: the parsed sent text against the stored tree, with value_or("") turning
        // "allowed" into the empty refusal.
        EXPECT_EQ(save_refusal(stored, json::parse(text), c.who).value_or(""), c.refusal);
        const auto sent_index = index_document(text);
        ASSERT_TRUE(sent_index);
        // Index path on the same texts. It must give the same sentence as the tree path, including
        // for duplicate keys and number spellings that a tree would fold.
        EXPECT_EQ(save_refusal(*stored_index, *sent_index, c.who).value_or(""), c.refusal);
    }
}

}  // namespace
}  // namespace tarvo::server
