#pragma once
// The group's size of data for the server benchmarks: a state document of
// 1,000 employees with 36 months of recharge events and payroll entries.
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

namespace tarvo::bench {

inline nlohmann::json make_document() {
    using json = nlohmann::json;
    json employees = json::array(), events = json::array(), entries = json::array(), occurrences = json::array();
    const char* stores[] = {"Loja Centro", "Loja Norte", "Loja Sul", "Loja Varnela", "Loja Ostrelha"};
    for (int e = 0; e < 1000; ++e) {
        const std::string id = std::to_string(1700000000000LL + e);
        employees.push_back({{"id", 1700000000000LL + e}, {"employee", "Funcionário Número " + std::to_string(e)},
                             {"cpf", "123.456.789-" + std::to_string(10 + e % 90)}, {"role", "Operador de caixa"},
                             {"store", stores[e % 5]}, {"hiredAt", "2023-03-15"}, {"birthDate", "1990-07-21"},
                             {"gender", e % 2 ? "Masculino" : "Feminino"}, {"phone", "(47) 99999-0000"},
                             {"formalEmployment", true}, {"receivesTransit", true}, {"receivesCostAssistance", false},
                             {"costAssistanceAmount", 0}, {"cardType", "Rodalto"}, {"card", ""},
                             {"cardDailyFare", 12.4}, {"cardAmount", 272.8}, {"dailyFare", 12.4}, {"amount", 272.8},
                             {"rechargeDate", "2026-12-05"}, {"creditDate", "2026-12-08"}, {"advance", 3},
                             {"status", "Pendente"}, {"scheduleType", "6x1"}, {"scheduleStartDate", "2026-12-01"},
                             {"workDays", {1, 2, 3, 4, 5, 6}}, {"active", true}, {"employmentStatus", "Ativo"},
                             {"experienceDays", 90}});
        for (int m = 0; m < 36; ++m) {
            char month[8];
            std::snprintf(month, sizeof month, "%04d-%02d", 2024 + m / 12, m % 12 + 1);
            events.push_back({{"id", 1710000000000LL + e * 36 + m}, {"employeeId", 1700000000000LL + e},
                              {"month", month}, {"rechargeDate", std::string(month) + "-05"},
                              {"creditDate", std::string(month) + "-08"}, {"amount", 272.8}, {"days", 22},
                              {"status", "Recarregado"}});
            entries.push_back({{"id", id + std::to_string(m)}, {"employeeId", 1700000000000LL + e}, {"month", month},
                               {"salary", 2100.5}, {"advance", 840.2}, {"bonus", 150}, {"overtime", 0},
                               {"salaryPaidAt", std::string(month) + "-05"},
                               {"advancePaidAt", std::string(month) + "-20"}});
            if (m % 6 == 0)
                occurrences.push_back({{"id", 1720000000000LL + e * 36 + m}, {"employeeId", 1700000000000LL + e},
                                       {"type", "Falta"}, {"date", std::string(month) + "-10"},
                                       {"notes", "Sem justificativa"}});
        }
    }
    return {{"revision", 1},
            {"employees", employees},
            {"events", events},
            {"occurrences", occurrences},
            {"stores", stores},
            {"positions", {"Operador de caixa", "Repositor", "Gerente"}},
            {"unregisteredReasons", {"Experiência"}},
            {"settings",
             {{"advanceDays", 3}, {"financialEntries", entries}, {"taxEntries", json::array()},
              {"taxCompanies", stores}, {"companyCnpjs", json::object()}}}};
}

// The document's stored text (without `revision`) and where the first
// employee's name ends. A save of identical text is only compared by SQLite,
// never written; a byte changed in place is written as one page; a real edit
// of a name moves every byte after it.
struct EditableText {
    std::string text;
    std::size_t edit_at = 0;
};
inline EditableText editable_text(const nlohmann::json& doc) {
    nlohmann::json stored = doc;
    stored.erase("revision");
    EditableText out{stored.dump(), 0};
    out.edit_at = out.text.find("Funcionário Número 0\"") + std::string("Funcionário Número 0").size();
    return out;
}
// The text of save number `n`: the first name gains a letter on odd saves
// and loses it on even ones, so each save differs from the one before.
inline void edit(EditableText& t, long n) {
    const bool grown = t.text[t.edit_at] == '+';
    if (n % 2 && !grown) t.text.insert(t.edit_at, 1, '+');
    if (n % 2 == 0 && grown) t.text.erase(t.edit_at, 1);
}
// The PUT body of that text at `revision`, as the page sends it: revision first.
inline std::string put_body(const EditableText& t, long long revision) {
    return "{\"revision\":" + std::to_string(revision) + "," + t.text.substr(1);
}

}  // namespace tarvo::bench
