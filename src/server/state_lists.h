#pragma once
// The lists of the state document, one entry each: where the list sits, what
// its items are and, for record lists, who may change them. The reader of a
// sent document and the operator's save rights loop over it; the web's slice
// table (web/shared/domain/slices.ts) is checked against it by
// web/data/stateLists.test.ts.
#include <cstddef>
#include <string_view>

namespace tarvo::server {

enum class Items { Records, Names };
// How a record names its store.
enum class StoreOf { None, Field, Employee };

struct StateList {
    const char* key;
    bool in_settings;
    Items items;
    const char* module = nullptr;  // records: the module whose pages an operator writes it from; none: administrators only
    StoreOf store_of = StoreOf::None;
    const char* store_field = nullptr;  // with StoreOf::Field
    const char* label = nullptr;        // records: in the refusal
};

// A document without one of the top-level lists would wipe that list.
inline constexpr StateList kStateLists[] = {
    {"employees", false, Items::Records, nullptr, StoreOf::Field, "store", "funcionários"},
    {"events", false, Items::Records, "transit", StoreOf::Employee, nullptr, "recargas de cartão"},
    {"occurrences", false, Items::Records, nullptr, StoreOf::Employee, nullptr, "ocorrências"},
    {"stores", false, Items::Names},
    {"positions", false, Items::Names},
    {"unregisteredReasons", false, Items::Names},
    {"financialEntries", true, Items::Records, "finance", StoreOf::Employee, nullptr, "lançamentos da folha"},
    {"taxEntries", true, Items::Records, "finance", StoreOf::Field, "category", "guias de impostos"},
    {"taxCompanies", true, Items::Names},
};

constexpr std::size_t count_lists(bool in_settings) {
    std::size_t n = 0;
    for (const StateList& list : kStateLists) n += list.in_settings == in_settings ? 1 : 0;
    return n;
}

}  // namespace tarvo::server
