#include "server/text_services.h"

#include <algorithm>
#include <regex>
#include <vector>

#include "server/bodies.h"
#include "server/first_names.h"

namespace tarvo::server {
namespace {

// Decodes one UTF-8 sequence at `i`; answers the code point and advances `i`
// (an invalid byte reads as itself, one byte long).
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
    const unsigned char lead = byte(i);
    int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
    if (lead < 0x80 || i + extra >= text.size() + (extra ? 0 : 1)) {
        ++i;
        return lead;
    }
    char32_t cp = lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return lead;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

void append_utf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Base letter of a Latin-1 accented letter, lower case; 0 when none.
char base_letter(char32_t cp) {
    static constexpr std::string_view kLatin1 =  // U+00C0 … U+00FF
        "aaaaaaaceeeeiiiidnooooo/ouuuuyts"
        "aaaaaaaceeeeiiiidnooooo/ouuuuyty";
    if (cp >= 0xC0 && cp <= 0xFF) {
        const char c = kLatin1[cp - 0xC0];
        return c == '/' ? 0 : c;
    }
    return 0;
}

// Upper or lower case of a letter, ASCII and Latin-1.
char32_t with_case(char32_t cp, bool upper) {
    if (upper) {
        if (cp >= 'a' && cp <= 'z') return cp - 32;
        if (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7) return cp - 32;
    } else {
        if (cp >= 'A' && cp <= 'Z') return cp + 32;
        if (cp >= 0xC0 && cp <= 0xDE && cp != 0xD7) return cp + 32;
    }
    return cp;
}

bool is_letter(char32_t cp) {
    return (cp >= 'a' && cp <= 'z') || (cp >= 'A' && cp <= 'Z') || (cp >= 0xC0 && cp <= 0xFF && cp != 0xD7 && cp != 0xF7);
}

// The first letter of the text in the case asked for.
std::string first_letter_case(std::string_view text, bool upper) {
    std::string out;
    std::size_t i = 0;
    bool done = false;
    while (i < text.size()) {
        char32_t cp = next_code_point(text, i);
        if (!done && is_letter(cp)) {
            cp = with_case(cp, upper);
            done = true;
        } else if (!done && cp >= '0' && cp <= '9') {
            done = true;
        }
        append_utf8(out, cp);
    }
    return out;
}

std::string replace_all(std::string text, const std::regex& pattern, const std::string& with) {
    return std::regex_replace(text, pattern, with);
}

std::regex words(const std::string& pattern) {
    return std::regex(pattern, std::regex::ECMAScript | std::regex::icase | std::regex::optimize);
}

// Spacing and punctuation that carry no meaning of their own.
std::string tidy_spacing(std::string_view input) {
    static const std::regex space(R"(\s+)");
    static const std::regex before_mark(R"( +([,.;:!?)]))");
    static const std::regex after_paren(R"(\( +)");
    static const std::regex repeated(R"(([,;:!?])\1+)");
    static const std::regex double_dot(R"((^|[^.])\.\.(?!\.))");
    static const std::regex after_mark(R"(([,;:!?])([A-Za-z\xC3]))");
    static const std::regex after_dot(R"(([a-z\xA0-\xBF)])\.([A-Z\xC3]))");
    std::string text(input);
    // A no-break space is a blank too.
    for (std::size_t at; (at = text.find("\xC2\xA0")) != std::string::npos;) text.replace(at, 2, " ");
    text = std::regex_replace(text, space, " ");
    text = trim(text);
    text = std::regex_replace(text, before_mark, "$1");
    text = std::regex_replace(text, after_paren, "(");
    text = std::regex_replace(text, repeated, "$1");
    text = std::regex_replace(text, double_dot, "$1.");
    text = std::regex_replace(text, after_mark, "$1 $2");
    text = std::regex_replace(text, after_dot, "$1. $2");
    return text;
}

// Chat abbreviations written out; each stands for one word only.
std::string expand_abbreviations(std::string text) {
    struct Rule {
        std::regex pattern;
        const char* with;
    };
    static const std::vector<Rule> rules = [] {
        std::vector<Rule> r;
        const auto add = [&r](const char* p, const char* w) { r.push_back({words(p), w}); };
        add(R"(\bvc\b)", "você");
        add(R"(\bvcs\b)", "vocês");
        add(R"(\bpq\b)", "porque");
        add(R"(\btb\b|\btbm\b)", "também");
        add(R"(\bq\b)", "que");
        add(R"(\bn\b(?= ))", "não");
        add(R"(\bhj\b)", "hoje");
        add(R"(\bp/ )", "para ");
        add(R"(\bc/ )", "com ");
        add(R"(\bs/ )", "sem ");
        add(R"(\bpra\b)", "para");
        add(R"(\bnao\b)", "não");
        add(R"(\bta\b)", "está");
        add(R"(\bt(?:a|\xC3\xA1) )", "está ");
        return r;
    }();
    for (const Rule& rule : rules) text = std::regex_replace(text, rule.pattern, rule.with);
    return text;
}

// A point after one of these ends a word, not a sentence.
bool is_abbreviation(std::string_view word) {
    static constexpr std::string_view kWords[] = {"ref", "sr", "sra", "dr", "dra", "obs", "aprox", "n", "no", "nº",
                                                  "av", "pág", "pag", "prof", "etc", "aux", "tel", "cel", "ltda"};
    const std::string folded = fold(word);
    return std::find(std::begin(kWords), std::end(kWords), folded) != std::end(kWords);
}

// Capital letter at the start of every sentence.
std::string capitalize_sentences(std::string_view text) {
    std::string out;
    std::size_t i = 0;
    bool start = true;
    while (i < text.size()) {
        char32_t cp = next_code_point(text, i);
        if (start && is_letter(cp)) {
            cp = with_case(cp, true);
            start = false;
        } else if (cp == '.') {
            const std::size_t word_start = out.find_last_of(" (") == std::string::npos ? 0 : out.find_last_of(" (") + 1;
            start = !is_abbreviation(std::string_view(out).substr(word_start));
        } else if (cp == '!' || cp == '?') {
            start = true;
        } else if (start && cp >= '0' && cp <= '9') {
            start = false;
        }
        append_utf8(out, cp);
    }
    return out;
}

std::string strip_final_marks(std::string text) {
    while (!text.empty() && (text.back() == '.' || text.back() == ',' || text.back() == ';' || text.back() == ':' ||
                             text.back() == ' '))
        text.pop_back();
    return text;
}

}  // namespace

std::string fold(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = next_code_point(text, i);
        if (cp < 0x80) out += static_cast<char>(cp >= 'A' && cp <= 'Z' ? cp + 32 : cp);
        else if (const char base = base_letter(cp)) out += base;
        else if (cp == 0x2013 || cp == 0x2014) out += '-';
        else append_utf8(out, cp);
    }
    return out;
}

std::optional<std::string> gender_from_role(std::string_view role) {
    static const std::regex male(R"(\brepositor(?:\s+de\s+mercadorias)?\b|\bsub\s*-?\s*gerente\b|\bsubgerente\b)");
    static const std::regex female(
        R"(aux(?:iliar)?\.?\s*(?:de\s*)?servicos?\s*gerais|frente\s*(?:de\s*)?caixa|operador\(?a?\)?\s*(?:de\s*)?caixa|\bcaixa\b|\bsuporte\b|\batendente\b)");
    const std::string folded = fold(role);
    if (std::regex_search(folded, male)) return "Masculino";
    if (std::regex_search(folded, female)) return "Feminino";
    return std::nullopt;
}

std::optional<std::string> gender_from_first_name(std::string_view name) {
    const std::string folded = fold(trim(name));
    std::string first;
    for (char c : folded) {
        if (c == ' ' || c == '-') break;
        if (c >= 'a' && c <= 'z') first += c;
    }
    if (first.empty()) return std::nullopt;
    const auto has = [&](std::span<const std::string_view> names) {
        return std::binary_search(names.begin(), names.end(), std::string_view(first));
    };
    if (has(male_first_names())) return "Masculino";
    if (has(female_first_names())) return "Feminino";
    return std::nullopt;
}

std::optional<std::string> infer_gender(std::string_view name, std::string_view role) {
    if (auto by_role = gender_from_role(role)) return by_role;
    return gender_from_first_name(name);
}

std::string improve_text(std::string_view text, std::string_view context) {
    std::string out = expand_abbreviations(tidy_spacing(text));
    if (context == "receipt_reference") {
        // It follows "referente a" inside a sentence the receipt closes itself.
        out = strip_final_marks(capitalize_sentences(out));
        const bool acronym = out.size() > 1 && std::isupper(static_cast<unsigned char>(out[0])) &&
                             std::isupper(static_cast<unsigned char>(out[1]));
        return acronym ? out : first_letter_case(out, false);
    }
    out = capitalize_sentences(out);
    if (!out.empty() && out.back() != '.' && out.back() != '!' && out.back() != '?') {
        out = strip_final_marks(out);
        out += '.';
    }
    return out;
}

std::string warning_reason(std::string_view description, std::string_view gender) {
    const bool female = gender == "Feminino";
    const std::string o = female ? "a" : "o";
    std::string text = expand_abbreviations(tidy_spacing(description));
    // Only the first sentence: the letter holds one.
    text = strip_final_marks(text);
    while (!text.empty() && (text.back() == '!' || text.back() == '?')) text = strip_final_marks(text.substr(0, text.size() - 1));

    static const std::regex subject = words(
        R"(^(?:(?:hoje|ontem|nesta data|na data informada|no dia informado|no dia de hoje)\s*,?\s*)?)"
        R"((?:(?:o|a|um|uma)\s+)?(?:funcion\S*ri[oa]|colaborador[a]?|empregad[oa]|trabalhador[a]?)(?:\s+mencionad[oa])?\s*[,:]?\s*)");
    static const std::regex pronoun = words(R"(^(?:ele|ela)\s+)");
    static const std::regex time_lead = words(R"(^(?:hoje|ontem|nesta data|na data informada|no dia informado)\s*,?\s*)");
    text = std::regex_replace(text, subject, "", std::regex_constants::format_first_only);
    text = std::regex_replace(text, pronoun, "", std::regex_constants::format_first_only);
    text = std::regex_replace(text, time_lead, "", std::regex_constants::format_first_only);

    struct Rule {
        std::regex pattern;
        std::string with;
    };
    const std::vector<Rule> rules = {
        {words(R"(\bn(?:ão|ao) (?:veio|foi) (?:trabalhar|ao trabalho|ao servi\S*o)|\bn(?:ão|ao) compareceu(?: ao (?:trabalho|servi\S*o))?)"),
         "faltou ao trabalho"},
        {words(R"(\bfaltou\b(?! ao| (?:à|\xC3\xA0)| com| no| na))"), "faltou ao trabalho"},
        {words(R"(\bchegou (?:tarde|atrasad[oa]|com atraso)\b)"), "chegou atrasad" + o},
        {words(R"(\b(?:saiu|foi embora) (?:mais cedo|antes do hor\S*rio)(?: do (?:trabalho|servi\S*o|expediente))?)"),
         "ausentou-se antes do término do expediente"},
        {words(R"(\b(?:sem avisar|e n(?:ão|ao) avisou)(?: ningu\S*m| a chefia| o gerente)?\b)"), "sem aviso prévio"},
        {words(R"(\b(?:sem (?:justificativa|justificar|apresentar justificativa)|e n(?:ão|ao) (?:justificou|apresentou justificativa)|n(?:ão|ao) apresentou justificativa)\b(?: v\S*lida)?)"),
         "sem apresentar justificativa válida"},
        {words(R"(\bxingou\b)"), "dirigiu palavras ofensivas a"},
        {words(R"(\bbrigou com\b)"), "envolveu-se em discussão com"},
        {words(R"(\bdesrespeitou\b)"), "faltou com o respeito a"},
        {words(R"(\b(?:mexendo|usando|ficou no|no) (?:o )?celular\b)"), "utilizando o telefone celular"},
        {words(R"(\bdormiu (?:no|durante o) (?:servi\S*o|trabalho|expediente|hor\S*rio de trabalho)\b)"),
         "dormiu durante o expediente"},
        {words(R"(\b(?:se recusou|recusou-se) a\b)"), "recusou-se a"},
        {words(R"(\b(?:n(?:ão|ao) usou|sem) (?:o )?uniforme\b)"), "não utilizou o uniforme obrigatório"},
        {words(R"(\bn(?:ão|ao) (?:bateu|registrou) (?:o )?ponto\b)"), "deixou de registrar o ponto"},
    };
    for (const Rule& rule : rules) text = replace_all(std::move(text), rule.pattern, rule.with);
    return first_letter_case(trim(text), false);
}

}  // namespace tarvo::server
