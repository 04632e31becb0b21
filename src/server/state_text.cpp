#include "server/state_text.h"

#include <simdjson.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <memory>
#include <nlohmann/json.hpp>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "server/bodies.h"
#include "server/kept_thread.h"
#include "server/state_lists.h"

namespace tarvo::server {
namespace {

namespace od = simdjson::ondemand;

constexpr std::string_view kNotJson = "O corpo da solicitação não é um JSON válido.";
constexpr std::string_view kNoRevision = "O documento enviado não informa a revisão (um número inteiro).";
constexpr std::string_view kNul =
    "Um texto do documento contém o caractere nulo (\\u0000), que não pode ser guardado. Apague-o e salve de novo.";
constexpr std::string_view kSettingsNotObject = "O campo \"settings\" do documento deve ser um objeto.";
// Room in front of the document for the answer's `{"revision":N,`.
constexpr std::size_t kRoom = 40;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

struct ListRule {
    std::string_view name;
    Items items;
    std::size_t table_at;  // in kStateLists
};
// The lists of the document (top level) or of its settings, from the one table.
template <bool kInSettings>
constexpr std::array<ListRule, count_lists(kInSettings)> lists_at() {
    std::array<ListRule, count_lists(kInSettings)> out{};
    std::size_t i = 0;
    for (const StateList& list : kStateLists)
        if (list.in_settings == kInSettings)
            out[i] = {list.key, list.items, static_cast<std::size_t>(&list - kStateLists)}, ++i;
    return out;
}
constexpr auto kTopLists = lists_at<false>();
constexpr auto kSettingsLists = lists_at<true>();

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

int hex_digit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of the four hex digits at `p`, -1 when they are not hex.
int code_unit(const char* p) {
    int unit = 0;
    for (int i = 0; i < 4; ++i) {
        const int d = hex_digit(p[i]);
        if (d < 0) return -1;
        unit = unit * 16 + d;
    }
    return unit;
}

enum class Escapes { Valid, Nul, Invalid };

// Checks every escape and writes U+FFFD over each lone surrogate (same
// length, so every offset stays). In valid JSON a backslash only occurs
// inside a string and always starts an escape, so reading escapes from the
// first backslash on stays aligned; the parser then needs to check no string
// but their quotes and bytes.
Escapes mend_escapes(char* p, char* end) {
    while (p < end && (p = static_cast<char*>(std::memchr(p, '\\', static_cast<std::size_t>(end - p))))) {
        if (end - p < 2) return Escapes::Invalid;
        if (p[1] != 'u') {
            if (!std::strchr("\"\\/bfnrt", p[1]) || p[1] == '\0') return Escapes::Invalid;
            p += 2;
            continue;
        }
        const int unit = end - p < 6 ? -1 : code_unit(p + 2);
        if (unit < 0) return Escapes::Invalid;
        if (unit == 0) return Escapes::Nul;
        if (unit >= 0xD800 && unit <= 0xDBFF && end - p >= 12 && p[6] == '\\' && p[7] == 'u') {
            const int low = code_unit(p + 8);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                p += 12;
                continue;
            }
        }
        if (unit >= 0xD800 && unit <= 0xDFFF) std::memcpy(p + 2, "fffd", 4);
        p += 6;
    }
    return Escapes::Valid;
}

struct Member {
    std::size_t key_at;  // offset of the key's opening quote
    bool revision;
};

// A list, or the settings, of a large document, taken out of the walk of
// the whole to be walked as a text of its own on another thread (see
// Walk::split). Its results join the whole's as if it had been walked there.
struct Part {
    const ListRule* rule = nullptr;  // in kTopLists; none: the settings
    std::string_view text;           // the value, from its opening bracket to the next token
};

// One pass over the whole document: the parser checks every value as it is
// visited; the rules of the state document are checked on the way.
class Walk {
public:
    // `sizes`: how many records each list had last time, reserved ahead so
    // that a list of many thousands is not moved as it grows.
    Walk(const char* base, od::document& doc, DocumentIndex* index, const std::size_t* sizes = nullptr)
        : base_(base), doc_(doc), index_(index), sizes_(sizes) {}

    simdjson::error_code error = simdjson::SUCCESS;
    bool too_deep = false;
    std::optional<std::int64_t> revision;
    bool revision_seen = false;
    std::vector<Member> members;
    // Set: each list and the settings, when they are a list and an object,
    // are skipped and taken out as parts instead of walked here. A list or
    // the settings given twice stops the walk with `split_refused`: which of
    // them counts is then decided by one pass over all of it.
    std::vector<Part>* split = nullptr;
    bool split_refused = false;

    // The first rule the document breaks, "" when none. As in a tree of it,
    // a member given twice counts by its last value.
    std::string refusal() const {
        for (std::size_t i = 0; i < std::size(kTopLists); ++i)
            if (!top_seen_[i]) return "O documento enviado não tem a lista \"" + std::string(kTopLists[i].name) + "\".";
        if (settings_not_object_) return std::string(kSettingsNotObject);
        for (std::size_t i = 0; i < std::size(kTopLists); ++i)
            if (top_bad_[i]) return bad_item(kTopLists[i]);
        for (std::size_t i = 0; i < std::size(kSettingsLists); ++i)
            if (settings_bad_[i]) return bad_item(kSettingsLists[i]);
        return {};
    }

    bool root(od::object object) {
        for (auto field : object) {
            od::raw_json_string raw;
            std::string_view key;
            od::value value;
            if (fail(field.key().get(raw)) || fail(field.unescaped_key().get(key)) || fail(field.value().get(value)))
                return false;
            const bool is_revision = key == "revision";
            members.push_back({static_cast<std::size_t>(raw.raw() - base_) - 1, is_revision});
            if (is_revision) {
                if (!read_revision(value)) return false;
                continue;
            }
            if (key == "settings") {
                if (split) {
                    if (!take_part(value, nullptr)) return false;
                    continue;
                }
                if (!settings(value)) return false;
                continue;
            }
            const auto rule = std::find_if(std::begin(kTopLists), std::end(kTopLists),
                                           [&](const ListRule& r) { return r.name == key; });
            if (rule == std::end(kTopLists)) {
                if (!visit(value, 1)) return false;
                continue;
            }
            if (!(split ? take_part(value, rule) : top_list(value, *rule))) return false;
        }
        return true;
    }

    // Walks `part` as the whole's walk would have walked it there, in a
    // document of its own read by `parser` (`end`: the end of the readable
    // memory after it). False when the part breaks the JSON rules.
    bool walk_part(od::parser& parser, const Part& part, const char* end) {
        od::document doc;
        od::value value;
        const auto room = static_cast<std::size_t>(end - part.text.data());
        if (parser.iterate(part.text.data(), part.text.size(), room).get(doc) || doc.get_value().get(value))
            return false;
        // Each part writes only its own list's flags and records, so the
        // parts of one document can be walked at once.
        Walk walk(base_, doc, index_, sizes_);
        if (part.rule) {
            const std::size_t at = top_at(*part.rule);
            if (!walk.list(value, *part.rule, 1, top_seen_[at], top_bad_[at])) return false;
        } else if (!walk.settings(value)) {
            return false;
        }
        if (doc.current_location().error() != simdjson::OUT_OF_BOUNDS) return false;
        if (part.rule && index_) index_->values[part.rule->table_at] = trimmed_span(part.text);
        if (!part.rule) {
            settings_not_object_ = walk.settings_not_object_;
            std::copy(std::begin(walk.settings_bad_), std::end(walk.settings_bad_), std::begin(settings_bad_));
        }
        return true;
    }

private:
    bool fail(simdjson::error_code e) {
        if (e == simdjson::SUCCESS) return false;
        error = e;
        return true;
    }

    static std::size_t top_at(const ListRule& rule) { return static_cast<std::size_t>(&rule - std::begin(kTopLists)); }

    // A top-level list, walked here.
    bool top_list(od::value& value, const ListRule& rule) {
        const std::size_t at = top_at(rule), from = start_of(value);
        if (!list(value, rule, 1, top_seen_[at], top_bad_[at])) return false;
        if (index_) index_->values[rule.table_at] = span_from(from);
        return true;
    }

    // The value of a list's key or (without a rule) of the settings: taken
    // out when it is a list or an object, walked here when not.
    bool take_part(od::value& value, const ListRule* rule) {
        const std::size_t bit = std::size_t{1} << (rule ? top_at(*rule) : std::size(kTopLists));
        if (parts_taken_ & bit) {
            split_refused = true;
            return false;
        }
        parts_taken_ |= bit;
        od::json_type type;
        if (fail(value.type().get(type))) return false;
        std::string_view text;
        if (rule && type == od::json_type::array) {
            od::array array;
            if (fail(value.get_array().get(array)) || fail(array.raw_json().get(text))) return false;
        } else if (!rule && type == od::json_type::object) {
            od::object object;
            if (fail(value.get_object().get(object)) || fail(object.raw_json().get(text))) return false;
        } else {
            return rule ? top_list(value, *rule) : settings(value);
        }
        split->push_back({rule, text});
        return true;
    }

    // From `from` to `end` without the blanks before `end`.
    TextSpan trimmed(std::size_t from, std::size_t end) const {
        while (end > from && is_blank(base_[end - 1])) --end;
        return {from, end};
    }
    TextSpan trimmed_span(std::string_view text) const {
        const auto from = static_cast<std::size_t>(text.data() - base_);
        return trimmed(from, from + text.size());
    }
    static std::string bad_item(const ListRule& rule) {
        return "O documento enviado tem um item inválido na lista \"" + std::string(rule.name) + "\": " +
               (rule.items == Items::Records ? "cada item deve ser um registro." : "cada item deve ser um texto.");
    }

    bool read_revision(od::value& value) {
        revision_seen = true;
        revision.reset();
        od::json_type type;
        if (fail(value.type().get(type))) return false;
        if (type != od::json_type::number) return visit(value, 1);
        od::number_type kind;
        if (value.get_number_type().get(kind) != simdjson::SUCCESS || kind == od::number_type::floating_point_number)
            return visit(value, 1);
        if (kind == od::number_type::unsigned_integer) {
            // Beyond any revision: the save is stale.
            revision = -1;
            return visit(value, 1);
        }
        std::int64_t n = 0;
        if (fail(value.get_int64().get(n))) return false;
        revision = n;
        return true;
    }

    bool settings(od::value& value) {
        od::json_type type;
        if (fail(value.type().get(type))) return false;
        settings_not_object_ = type != od::json_type::object;
        std::fill(std::begin(settings_bad_), std::end(settings_bad_), false);
        if (index_) {
            // The last `settings` counts, as in a tree of the document.
            index_->has_settings = !settings_not_object_;
            index_->company_cnpjs = {};
            for (const ListRule& rule : kSettingsLists) {
                index_->records[rule.table_at].clear();
                index_->values[rule.table_at] = {};
            }
        }
        if (settings_not_object_) return visit(value, 1);
        od::object object;
        if (fail(value.get_object().get(object))) return false;
        for (auto field : object) {
            std::string_view key;
            od::value item;
            if (fail(field.unescaped_key().get(key)) || fail(field.value().get(item))) return false;
            const auto rule = std::find_if(std::begin(kSettingsLists), std::end(kSettingsLists),
                                           [&](const ListRule& r) { return r.name == key; });
            const std::size_t from = start_of(item);
            if (rule == std::end(kSettingsLists)) {
                if (!visit(item, 2)) return false;
                if (index_ && key == "companyCnpjs") index_->company_cnpjs = span_from(from);
                continue;
            }
            bool is_list = false;
            if (!list(item, *rule, 2, is_list, settings_bad_[rule - std::begin(kSettingsLists)])) return false;
            if (index_) index_->values[rule->table_at] = span_from(from);
        }
        return true;
    }

    // A list of the rule's kind of items: whether it is a list, and whether
    // an item is of another kind.
    bool list(od::value& value, const ListRule& rule, int depth, bool& is_list, bool& bad) {
        od::json_type type;
        if (fail(value.type().get(type))) return false;
        is_list = type == od::json_type::array;
        bad = false;
        std::vector<RecordSpot>* spots = index_ && rule.items == Items::Records ? &index_->records[rule.table_at] : nullptr;
        if (spots) {
            spots->clear();
            if (sizes_) spots->reserve(sizes_[rule.table_at]);
        }
        if (!is_list) return visit(value, depth);
        od::array array;
        if (fail(value.get_array().get(array))) return false;
        for (auto element : array) {
            od::value item;
            od::json_type item_type;
            if (fail(element.get(item)) || fail(item.type().get(item_type))) return false;
            const bool fits = rule.items == Items::Records ? item_type == od::json_type::object
                                                           : item_type == od::json_type::string;
            bad = bad || !fits;
            if (spots && fits) {
                RecordSpot spot;
                const std::size_t from = start_of(item);
                if (!record(item, depth + 1, spot)) return false;
                spot.text = span_from(from);
                spots->push_back(spot);
                continue;
            }
            if (!visit(item, depth + 1)) return false;
        }
        return true;
    }

    std::size_t start_of(od::value& value) {
        return static_cast<std::size_t>(value.raw_json_token().data() - base_);
    }
    // From `from` to the end of the value just visited: the parser now
    // stands on the token after it.
    TextSpan span_from(std::size_t from) {
        const char* next = nullptr;
        if (doc_.current_location().get(next) != simdjson::SUCCESS) return {};
        return trimmed(from, static_cast<std::size_t>(next - base_));
    }

    // A record: visited as any object, with its last `id` noted.
    bool record(od::value& value, int depth, RecordSpot& spot) {
        if (depth >= kMaxJsonDepth) return deep();
        od::object object;
        if (fail(value.get_object().get(object))) return false;
        for (auto field : object) {
            od::raw_json_string raw;
            od::value item;
            if (fail(field.key().get(raw)) || fail(field.value().get(item))) return false;
            if (is_id(field, raw)) {
                const std::size_t from = start_of(item);
                od::json_type type;
                if (fail(item.type().get(type))) return false;
                // A scalar's token; an object's or list's span is taken after it.
                std::string_view token = item.raw_json_token();
                while (!token.empty() && is_blank(token.back())) token.remove_suffix(1);
                if (!visit(item, depth + 1)) return false;
                const bool scalar = type != od::json_type::object && type != od::json_type::array;
                spot.id = scalar ? TextSpan{from, from + token.size()} : span_from(from);
                note_id(spot, type, token);
                continue;
            }
            if (!visit(item, depth + 1)) return false;
        }
        return true;
    }

    template <class Field>
    static bool is_id(Field& field, od::raw_json_string raw) {
        const char* p = raw.raw();
        if (p[0] == 'i' && p[1] == 'd' && p[2] == '"') return true;
        // Only a key written with escapes can still read "id".
        while (*p != '"' && *p != '\\') ++p;
        if (*p == '"') return false;
        std::string_view key;
        return field.unescaped_key().get(key) == simdjson::SUCCESS && key == "id";
    }

    static std::uint64_t bits(double d) {
        std::uint64_t out;
        std::memcpy(&out, &d, sizeof out);
        return out;
    }

    // The `id` as the page's numbers and texts compare it.
    static void note_id(RecordSpot& spot, od::json_type type, std::string_view token) {
        spot.same_known = true;
        if (type == od::json_type::number) {
            // Integers as the page writes ids, read directly.
            const bool negative = !token.empty() && token[0] == '-';
            const std::string_view digits = token.substr(negative ? 1 : 0);
            if (!digits.empty() && digits.size() <= 18 &&
                std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
                std::int64_t n = 0;
                for (const char c : digits) n = n * 10 + (c - '0');
                const double d = static_cast<double>(negative ? -n : n);
                spot.id_kind = RecordSpot::Id::Number;
                spot.group = bits(d);
                spot.same = bits(d == 0 ? 0.0 : d) ^ 0x9e3779b97f4a7c15ULL;
                return;
            }
            const nlohmann::json number = nlohmann::json::parse(token, nullptr, false);
            if (!number.is_number()) {
                spot.id_kind = RecordSpot::Id::Other;
                spot.same_known = false;
                return;
            }
            const double d = number.get<double>();
            spot.id_kind = RecordSpot::Id::Number;
            spot.group = bits(d);
            spot.same = bits(d == 0 ? 0.0 : d) ^ 0x9e3779b97f4a7c15ULL;
            // Beyond the signed range an integer equals a negative one as well.
            spot.same_known = !number.is_number_unsigned() || number.get<std::uint64_t>() <= INT64_MAX;
            return;
        }
        if (type == od::json_type::string) {
            // Hashed where it stands unless escapes must be read first.
            std::string unescaped;
            std::string_view text = token.substr(1, token.size() - 2);
            if (text.find('\\') != std::string_view::npos) {
                const nlohmann::json value = nlohmann::json::parse(token, nullptr, false);
                if (!value.is_string()) {
                    spot.id_kind = RecordSpot::Id::Other;
                    spot.same_known = false;
                    return;
                }
                unescaped = value.get<std::string>();
                text = unescaped;
            }
            spot.id_kind = RecordSpot::Id::Text;
            spot.group = std::hash<std::string_view>{}(text);
            spot.same = spot.group;
            return;
        }
        spot.id_kind = RecordSpot::Id::Other;
        spot.same_known = false;
    }

    // Every value below `value`, so that the parser checks all of it.
    bool visit(od::value& value, int depth) {
        od::json_type type;
        if (fail(value.type().get(type))) return false;
        switch (type) {
            case od::json_type::array: {
                if (depth >= kMaxJsonDepth) return deep();
                od::array array;
                if (fail(value.get_array().get(array))) return false;
                for (auto element : array) {
                    od::value item;
                    if (fail(element.get(item)) || !visit(item, depth + 1)) return false;
                }
                return true;
            }
            case od::json_type::object: {
                if (depth >= kMaxJsonDepth) return deep();
                od::object object;
                if (fail(value.get_object().get(object))) return false;
                // Keys and texts below the top are not unescaped: their
                // escapes were checked before, their bytes by the parser.
                for (auto field : object) {
                    od::value item;
                    if (fail(field.value().get(item)) || !visit(item, depth + 1)) return false;
                }
                return true;
            }
            case od::json_type::number: {
                od::number number;
                if (value.get_number().get(number) == simdjson::SUCCESS) return true;
                // Integers beyond 64 bits are numbers too (read as doubles
                // by the page); anything else is not.
                std::string_view token = value.raw_json_token();
                while (!token.empty() && is_blank(token.back())) token.remove_suffix(1);
                if (nlohmann::json::accept(token)) return true;
                error = simdjson::NUMBER_ERROR;
                return false;
            }
            case od::json_type::string: {
                od::raw_json_string text;
                return !fail(value.get_raw_json_string().get(text));
            }
            case od::json_type::boolean: {
                bool flag;
                return !fail(value.get_bool().get(flag));
            }
            case od::json_type::null: {
                bool null = false;
                if (fail(value.is_null().get(null))) return false;
                if (!null) error = simdjson::N_ATOM_ERROR;
                return null;
            }
        }
        return true;
    }

    bool deep() {
        too_deep = true;
        error = simdjson::DEPTH_ERROR;
        return false;
    }

    const char* base_;
    od::document& doc_;
    DocumentIndex* index_;
    const std::size_t* sizes_;
    bool top_seen_[std::size(kTopLists)] = {};
    bool top_bad_[std::size(kTopLists)] = {};
    bool settings_not_object_ = false;
    bool settings_bad_[std::size(kSettingsLists)] = {};
    std::uint32_t parts_taken_ = 0;  // a bit per top-level list (see top_at), the one past them for the settings
};

}  // namespace

std::optional<std::int64_t> leading_revision(std::string_view body) {
    constexpr std::string_view kOpening = "{\"revision\":";
    if (body.substr(0, kOpening.size()) != kOpening) return std::nullopt;
    std::size_t at = kOpening.size();
    const bool negative = at < body.size() && body[at] == '-';
    if (negative) ++at;
    const std::size_t digits = at;
    std::uint64_t n = 0;
    while (at < body.size() && body[at] >= '0' && body[at] <= '9' && at - digits < 19) n = n * 10 + (body[at++] - '0');
    if (at == digits || at >= body.size() || body[at] != ',' || (body[digits] == '0' && at - digits > 1) ||
        n > static_cast<std::uint64_t>(INT64_MAX))
        return std::nullopt;
    return negative ? -static_cast<std::int64_t>(n) : static_cast<std::int64_t>(n);
}

std::optional<DocumentIndex> index_document(std::string_view document) {
    auto text = std::make_shared<std::string>();
    text->reserve(document.size() + simdjson::SIMDJSON_PADDING);
    text->assign(document);
    text->append(simdjson::SIMDJSON_PADDING, '\0');
    od::parser parser;
    od::document doc;
    od::object root;
    DocumentIndex index;
    Walk walk(text->data(), doc, &index);
    if (parser.iterate(text->data(), document.size(), text->size()).get(doc) || doc.get_object().get(root) ||
        !walk.root(root) || doc.current_location().error() != simdjson::OUT_OF_BOUNDS || !walk.refusal().empty())
        return std::nullopt;
    index.text = std::string_view(*text).substr(0, document.size());
    index.keep = std::move(text);
    return index;
}

std::string StateText::into_answer(std::int64_t revision) && {
    const std::string prefix = "{\"revision\":" + std::to_string(revision) + (document().size() > 2 ? "," : "}");
    if (document().size() <= 2) return prefix;
    // The prefix ends where the document's `{` was, with the comma that
    // joins it to the first member.
    if (prefix.size() > start_ + 1) {
        // A revision with more digits than the one the body came with.
        buffer_.replace(0, start_ + 1, prefix);
        return std::move(buffer_);
    }
    const std::size_t from = start_ + 1 - prefix.size();
    std::memcpy(buffer_.data() + from, prefix.data(), prefix.size());
    buffer_.erase(0, from);
    return std::move(buffer_);
}

namespace {

// Threads that walk the parts of a document together with the reader's
// own: each takes the next part not yet taken, with a parser of its own
// whose buffers stay for the next document.
class PartWalkers {
public:
    explicit PartWalkers(unsigned helpers) {
        for (unsigned i = 0; i < helpers; ++i) helpers_.push_back(std::make_unique<Helper>());
    }
    PartWalkers(const PartWalkers&) = delete;
    PartWalkers& operator=(const PartWalkers&) = delete;

    // Whether every part passed; returns once all are walked. Without
    // threads to spare the calling thread walks them all.
    bool walk(Walk& walk, const std::vector<Part>& parts, const char* end) {
        job_ = {&walk, &parts, end};
        next_ = 0;
        failed_ = false;
        std::size_t started = 0;
        for (; started < helpers_.size(); ++started) {
            Helper& helper = *helpers_[started];
            try {
                helper.thread.start([this, &helper] { take_parts(helper.parser); });
            } catch (const std::system_error&) {
                // Fewer threads: the reader's own walks what they leave.
                helpers_.resize(started);
                break;
            }
        }
        take_parts(own_);
        for (std::size_t i = 0; i < started; ++i) helpers_[i]->thread.finish();
        return !failed_;
    }

private:
    struct Job {
        Walk* walk = nullptr;
        const std::vector<Part>* parts = nullptr;
        const char* end = nullptr;
    };
    struct Helper {
        KeptThread thread;
        od::parser parser;
    };

    void take_parts(od::parser& parser) {
        for (;;) {
            const std::size_t i = next_.fetch_add(1);
            if (i >= job_.parts->size()) return;
            if (failed_) continue;  // the others are not worth walking
            try {
                if (!job_.walk->walk_part(parser, (*job_.parts)[i], job_.end)) failed_ = true;
            } catch (...) {
                failed_ = true;  // out of memory: the one pass after it reports it
            }
        }
    }

    od::parser own_;
    Job job_;
    std::atomic<std::size_t> next_{0};
    std::atomic<bool> failed_{false};
    // Last: their threads end before what their jobs use goes.
    std::vector<std::unique_ptr<Helper>> helpers_;
};

// The largest parts are the record lists: three of them at most.
unsigned part_helpers() { return std::min(3u, std::max(1u, std::thread::hardware_concurrency()) - 1); }

}  // namespace

struct StateReader::Parser {
    explicit Parser(std::size_t split) : split_from(split) {}
    od::parser parser;
    std::size_t sizes[std::size(kStateLists)] = {};
    const std::size_t split_from;
    PartWalkers walkers{part_helpers()};
};

StateReader::StateReader(std::size_t split_from) : parser_(std::make_unique<Parser>(split_from)) {}
StateReader::~StateReader() = default;

Result<StateText> StateReader::read(std::string_view body, const EarlyDocument* early) {
    std::string copy;
    copy.reserve(body.size() + simdjson::SIMDJSON_PADDING);
    copy.assign(body);
    return read(std::move(copy), early);
}

Result<StateText> StateReader::read(std::string&& whole, const EarlyDocument* early) {
    using Out = Result<StateText>;
    std::string_view body(whole);
    if (body.substr(0, kBom.size()) == kBom) body.remove_prefix(kBom.size());
    while (!body.empty() && is_blank(body.front())) body.remove_prefix(1);
    while (!body.empty() && is_blank(body.back())) body.remove_suffix(1);
    // Never JSON, and the parser would take one after a number for its end.
    if (std::memchr(body.data(), '\0', body.size())) return Out::failure(std::string(kNotJson));

    // The page writes `revision` first: the rest is the document as it is
    // stored, read where it arrived, its comma turned into the opening brace;
    // the bytes before it are the room for the answer's prefix. Anything else
    // is copied and read whole, its revision taken out below.
    const std::optional<std::int64_t> leading = leading_revision(body);
    std::size_t skip = leading ? body.find(',') + 1 : 0;

    StateText out;
    std::string arrived;  // the body, when it has to be read whole after all
    std::string& buffer = out.buffer_;
    const auto fill = [&](std::string_view text, bool open) {
        buffer.clear();
        buffer.reserve(kRoom + 1 + text.size() + simdjson::SIMDJSON_PADDING);
        buffer.assign(kRoom, ' ');
        if (open) buffer += '{';
        buffer.append(text);
        out.start_ = kRoom;
    };
    if (skip > 0) {
        const std::size_t begin = static_cast<std::size_t>(body.data() - whole.data());
        const std::size_t end = begin + body.size();
        buffer = std::move(whole);
        buffer.resize(end);
        buffer.reserve(end + simdjson::SIMDJSON_PADDING);  // `body` below stays valid
        out.start_ = begin + skip - 1;
        buffer[out.start_] = '{';
        body = std::string_view(buffer).substr(begin);
    } else {
        fill(body, false);
    }

    // Declared after the buffers: goes before them.
    struct Release {
        const EarlyDocument* early = nullptr;
        void now() {
            if (early) std::exchange(early, nullptr)->release();
        }
        ~Release() { now(); }
    } release;
    for (;;) {
        const std::size_t at = out.start_;
        const std::size_t length = buffer.size() - at;
        switch (mend_escapes(buffer.data() + at, buffer.data() + buffer.size())) {
            case Escapes::Nul: return Out::failure(std::string(kNul));
            case Escapes::Invalid: return Out::failure(std::string(kNotJson));
            case Escapes::Valid: break;
        }
        if (early && skip > 0) {
            release.early = early;
            early->settled(*leading, std::string_view(buffer.data() + at, length));
        }
        // The parser reads up to its padding past the end: allocated (so the
        // text stays where it is), and zeroed so that no reader ever meets
        // undefined bytes.
        buffer.resize(buffer.size() + simdjson::SIMDJSON_PADDING, '\0');
        // Split when large (see StateReader), else, or when the split
        // cannot tell, in one pass: a failure is then reported as that pass
        // finds it.
        struct Pass {
            od::document doc;
            DocumentIndex index;
            std::optional<Walk> walk;
            std::vector<Part> parts;
            simdjson::error_code error = simdjson::SUCCESS;
        };
        std::optional<Pass> pass;
        bool split = skip > 0 && length >= parser_->split_from;
        for (;;) {
            pass.emplace();
            Walk& walk = pass->walk.emplace(buffer.data() + at, pass->doc, skip > 0 ? &pass->index : nullptr,
                                            parser_->sizes);
            if (split) walk.split = &pass->parts;
            od::document& doc = pass->doc;
            simdjson::error_code& error = pass->error;
            error = parser_->parser.iterate(buffer.data() + at, length, length + simdjson::SIMDJSON_PADDING).get(doc);
            od::object root;
            od::json_type type = od::json_type::null;
            if (!error) error = doc.type().get(type);
            if (!error && type != od::json_type::object) {
                buffer.resize(at + length);
                // Not an object: the general reader says what else it is.
                return Out::failure(read_json_object(body).error);
            }
            if (!error) error = doc.get_object().get(root);
            if (!error && !walk.root(root)) error = walk.error;
            // Past the root object only blanks may follow.
            if (!error && doc.current_location().error() != simdjson::OUT_OF_BOUNDS)
                error = simdjson::TRAILING_CONTENT;
            if (!split) break;
            if (!error && !walk.too_deep && !walk.split_refused &&
                parser_->walkers.walk(walk, pass->parts, buffer.data() + buffer.size()))
                break;
            split = false;
        }
        Walk& walk = *pass->walk;
        DocumentIndex& index = pass->index;
        const simdjson::error_code error = pass->error;
        buffer.resize(at + length);
        if (walk.too_deep) return Out::failure(std::string(kTooDeep));
        if (error) return Out::failure(std::string(kNotJson));

        if (skip > 0 && walk.revision_seen) {
            // `revision` more than once: read the body whole instead.
            release.now();
            skip = 0;
            buffer[at] = ',';
            const std::size_t begin = static_cast<std::size_t>(body.data() - buffer.data());
            arrived = std::move(buffer);
            body = std::string_view(arrived).substr(begin, body.size());
            fill(body, false);
            continue;
        }
        if (skip > 0) {
            out.revision_ = *leading;
            if (const std::string why = walk.refusal(); !why.empty()) return Out::failure(why);
            index.text = out.document();
            for (std::size_t i = 0; i < std::size(kStateLists); ++i) parser_->sizes[i] = index.records[i].size();
            out.index_ = std::move(index);
            return Out::success(std::move(out));
        }
        if (!walk.revision) return Out::failure(std::string(kNoRevision));
        if (const std::string why = walk.refusal(); !why.empty()) return Out::failure(why);
        out.revision_ = *walk.revision;

        // Rebuilt without the revision members; every other member keeps its
        // bytes. A member runs from its key to the comma before the next one.
        const std::string_view text(buffer.data() + at, length);
        std::size_t close = text.size();
        while (close > 0 && text[close - 1] != '}') --close;
        --close;
        std::string rebuilt(kRoom, ' ');
        rebuilt.reserve(kRoom + text.size() + simdjson::SIMDJSON_PADDING);
        rebuilt += '{';
        bool first = true;
        for (std::size_t i = 0; i < walk.members.size(); ++i) {
            if (walk.members[i].revision) continue;
            std::size_t end = i + 1 < walk.members.size() ? walk.members[i + 1].key_at : close;
            while (end > walk.members[i].key_at && is_blank(text[end - 1])) --end;
            if (i + 1 < walk.members.size()) {
                --end;  // the comma
                while (end > walk.members[i].key_at && is_blank(text[end - 1])) --end;
            }
            if (!first) rebuilt += ',';
            first = false;
            rebuilt.append(text.substr(walk.members[i].key_at, end - walk.members[i].key_at));
        }
        rebuilt += '}';
        buffer = std::move(rebuilt);
        out.start_ = kRoom;
        return Out::success(std::move(out));
    }
}

}  // namespace tarvo::server
