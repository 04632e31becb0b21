#pragma once
// Everything a read of a state document tells, as one text: two reads that
// must agree are compared by it, and a difference shows where it is.
#include <string>

#include "server/state_lists.h"
#include "server/state_text.h"

namespace tarvo::server {

inline std::string described(const TextSpan& span) {
    return std::to_string(span.begin) + "-" + std::to_string(span.end);
}

inline std::string described(const Result<StateText>& text) {
    if (!text.ok()) return "refused: " + text.error;
    std::string out = "revision " + std::to_string(text.value->revision()) + "\n" + std::string(text.value->document());
    if (!text.value->index()) return out + "\nno index";
    const DocumentIndex& index = *text.value->index();
    out += "\nsettings " + std::to_string(index.has_settings) + " cnpjs " + described(index.company_cnpjs);
    for (std::size_t i = 0; i < std::size(kStateLists); ++i) {
        out += "\n" + std::string(kStateLists[i].key) + " " + described(index.values[i]) + ":";
        for (const RecordSpot& r : index.records[i])
            out += " [" + described(r.text) + " id " + described(r.id) + " " + std::to_string(int(r.id_kind)) + " " +
                   std::to_string(r.group) + " " + std::to_string(r.same) + " " + std::to_string(r.same_known) + "]";
    }
    return out;
}

}  // namespace tarvo::server
