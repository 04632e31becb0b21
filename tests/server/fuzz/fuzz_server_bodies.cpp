// Every request-body reader on arbitrary bytes: none may crash, hang or leak,
// and every refusal is a sentence.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/bodies.h"
#include "server/state_text.h"
#include "server/text_services.h"

#include "../read_described.h"

namespace {

using json = nlohmann::json;
using namespace tarvo::server;

// The state document's rules on a tree, as the reader without a tree must
// apply them.
bool fits_state(const json& o) {
    const auto items_are = [](const json& list, bool records) {
        for (const json& item : list)
            if (records ? !item.is_object() : !item.is_string()) return false;
        return true;
    };
    const auto revision = o.find("revision");
    if (revision == o.end() || !revision->is_number_integer()) return false;
    for (const char* name : {"employees", "events", "occurrences", "stores", "positions", "unregisteredReasons"}) {
        const auto list = o.find(name);
        if (list == o.end() || !list->is_array() || !items_are(*list, name[0] == 'e' || name[0] == 'o')) return false;
    }
    if (const auto settings = o.find("settings"); settings != o.end()) {
        if (!settings->is_object()) return false;
        for (const char* name : {"financialEntries", "taxEntries", "taxCompanies"})
            if (const auto list = settings->find(name); list != settings->end() && list->is_array() &&
                                                        !items_are(*list, name[0] != 't' || name[3] == 'E'))
                return false;
    }
    return true;
}

// A read that takes the lists apart (as of a large document) ends as one
// pass over the whole does: the same refusal, text and index.
void check_split(std::string_view body) {
    // Kept from one input to the next, as a server keeps them.
    static StateReader whole, split(0);
    if (described(whole.read(body)) != described(split.read(body))) std::abort();
}

// The reader against a tree of the same text: what it stores is the sent
// document without its revision, and it refuses only what breaks a rule.
// A document told early is let go once, with the bytes it was told, and is
// the one stored when the text keeps its index.
void check_state(std::string_view body) {
    StateReader reader;
    int told = 0, released = 0;
    std::string settled;
    std::string_view settled_at;
    const EarlyDocument early{[&](std::int64_t, std::string_view document) {
                                  ++told;
                                  settled = document;
                                  settled_at = document;
                              },
                              [&] {
                                  if (++released != told || settled_at != settled) std::abort();
                              }};
    auto text = reader.read(body, &early);
    if (told > 1 || released != told) std::abort();
    if (text.ok() && text.value->index() && told &&
        (text.value->document().data() != settled_at.data() || text.value->document() != settled))
        std::abort();
    if (!text.ok() && text.error.empty()) std::abort();
    if (text.ok()) {
        const json stored = json::parse(text.value->document(), nullptr, false);
        if (!stored.is_object() || stored.contains("revision")) std::abort();
        const json answer = json::parse(std::move(*text.value).into_answer(5), nullptr, false);
        if (!answer.is_object() || answer["revision"] != 5 || !fits_state(answer)) std::abort();
        return;
    }
    // Escapes are mended or refused before the tree would see them.
    if (body.find('\\') != std::string_view::npos) return;
    const auto tree = read_json_object(body);
    if (tree.ok() && fits_state(*tree.value)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const auto check = [](const auto& result) {
        if (!result.ok() && result.error.empty()) std::abort();
    };
    check(read_login(body));
    check(read_setup(body));
    check(read_user(body, false));
    check(read_user(body, true));
    check_state(body);
    check_split(body);
    check(read_gender_request(body));
    if (auto improve = read_improve_request(body); improve.ok()) (void)improve_text(improve.value->text, improve.value->context);
    if (auto warning = read_warning_request(body); warning.ok())
        (void)warning_reason(warning.value->description, warning.value->gender);
    (void)fold(body);
    return 0;
}
