/*
 * Cleans and rewrites short Portuguese texts typed on the page. improve_text and warning_reason
 * both begin with tidy_spacing and then expand_abbreviations. improve_text then adds sentence
 * capitals and final marks, while warning_reason drops a leading subject and applies a chain of
 * rewriting rules. infer_gender tries the role's patterns before a first-name list. The rules are
 * RE2 patterns run over UTF-8 bytes, and replace_all applies one Rule at a time, so each rule sees
 * the text the earlier ones left.
 */
#include "server/text_services.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include <re2/re2.h>

#include "common/utf8.h"
#include "server/bodies.h"
#include "server/first_names.h"

namespace tarvo::server {
namespace {

// Decodes the character at `i` and advances past it; a byte that starts no
// well-formed character reads as itself, one byte long.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    const Utf8Step step = utf8_step(text, i);
    // A bad byte is consumed alone, so every scan keeps moving on malformed input.
    if (!step.valid) return static_cast<unsigned char>(text[i++]);
    i += step.length;
    return step.code_point;
}

// Base letter of a Latin-1 accented letter, lower case; 0 when none.
char base_letter(char32_t cp) {
    // Indexed by cp - 0xC0, one entry per code point up to U+00FF; a '/' entry marks a character
    // with no base letter.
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
    // Latin-1 letters sit 32 apart, as ASCII ones do. U+00D7 and U+00F7 are signs with no case,
    // and U+00FF has no capital in Latin-1, so the upper range stops at U+00FE.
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
    // Only the first letter changes, and a digit met before any letter ends the search: "3 caixas"
    // stays as it is, while "(ok)" becomes "(Ok)" when upper is asked.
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

// The rules are RE2 patterns (linear time whatever the input), matched on
// bytes: letters compare without case in ASCII only, so every non-ASCII
// byte in a pattern stands inside (?-i:...). Blanks are the six of C's
// isspace; \b is an ASCII word edge.
#define BLANK "[ \\t\\n\\v\\f\\r]"
// Stands in for an accented letter whatever its bytes, so SERVICE matches both "serviço" and
// "servico".
#define NONBLANKS "[^ \\t\\n\\v\\f\\r]*"
#define NAO "(?:(?-i:\\xC3\\xA3)o|ao)"  // "não" or "nao" after the n
#define SERVICE "servi" NONBLANKS "o"

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

RE2::Options rule_options() {
    RE2::Options options(RE2::Latin1);
    options.set_case_sensitive(false);
    options.set_log_errors(false);
    return options;
}

struct Rule {
    RE2 pattern;
    std::string with;
    // The match counts only when this does (`wanted`) or does not follow it.
    const RE2* lookahead = nullptr;
    bool wanted = true;
    // `with` ends in the letter of the employee's gender.
    bool gendered = false;

    Rule(const char* pattern, std::string with, const RE2* lookahead = nullptr, bool wanted = true,
         bool gendered = false)
        : pattern(pattern, rule_options()),
          with(std::move(with)),
          lookahead(lookahead),
          wanted(wanted),
          gendered(gendered) {}
};

bool matches_at(const RE2& pattern, std::string_view text, std::size_t at, std::size_t* end = nullptr) {
    re2::StringPiece found;
    if (!pattern.Match(re2::StringPiece(text.data(), text.size()), at, text.size(), RE2::ANCHOR_START, &found, 1))
        return false;
    if (end) *end = static_cast<std::size_t>(found.data() - text.data()) + found.size();
    return true;
}

// Every match, left to right and not overlapping, replaced.
std::string replace_all(std::string_view text, const Rule& rule, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    const re2::StringPiece whole(text.data(), text.size());
    std::size_t at = 0;
    re2::StringPiece found;
    while (at < text.size() &&
           rule.pattern.Match(whole, at, text.size(), RE2::UNANCHORED, &found, 1)) {
        const auto start = static_cast<std::size_t>(found.data() - text.data());
        const std::size_t end = start + found.size();
        out.append(text.substr(at, start - at));
        // An empty match, or one the lookahead rejects, copies a single byte and searches again
        // one byte later. The loop therefore always advances, and an overlapping later match can
        // still be replaced.
        if (end > start && (!rule.lookahead || matches_at(*rule.lookahead, text, end) == rule.wanted)) {
            out += with;
            at = end;
        } else {
            out += text[start];
            at = start + 1;
        }
    }
    if (at < text.size()) out.append(text.substr(at));
    return out;
}

std::string drop_prefix(std::string text, const RE2& pattern) {
    if (std::size_t end = 0; matches_at(pattern, text, 0, &end)) text.erase(0, end);
    return text;
}

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Spacing and punctuation that carry no meaning of their own.
std::string tidy_spacing(std::string_view input) {
    std::string text;
    text.reserve(input.size());
    // Every run of blanks, a no-break space included, becomes one space.
    for (std::size_t i = 0; i < input.size();) {
        // A no-break space is the two bytes C2 A0 in UTF-8, so the inner loop steps two bytes over
        // it and one over a blank.
        const bool nbsp = input.compare(i, 2, "\xC2\xA0") == 0;
        if (nbsp || is_blank(input[i])) {
            while (i < input.size() && (is_blank(input[i]) || input.compare(i, 2, "\xC2\xA0") == 0))
                i += input[i] == '\xC2' ? 2 : 1;
            text += ' ';
        } else {
            text += input[i++];
        }
    }
    text = trim(text);
    // Each pass rebuilds the text from the previous pass's result, so later passes see earlier
    // edits; the extra reserve leaves room for the spaces the last passes add.
    const auto pass = [&text](auto keep) {
        std::string out;
        out.reserve(text.size() + text.size() / 8);
        for (std::size_t i = 0; i < text.size(); ++i) keep(out, i);
        text = std::move(out);
    };
    // No space before a closing mark, none after an opening parenthesis.
    pass([&](std::string& out, std::size_t i) {
        if (text[i] == ' ' && i + 1 < text.size() && is_one_of(text[i + 1], ",.;:!?)")) return;
        out += text[i];
    });
    pass([&](std::string& out, std::size_t i) {
        if (text[i] == ' ' && !out.empty() && out.back() == '(') return;
        out += text[i];
    });
    // A repeated mark once; two points are one (three stay an ellipsis).
    pass([&](std::string& out, std::size_t i) {
        if (i > 0 && text[i] == text[i - 1] && is_one_of(text[i], ",;:!?")) return;
        out += text[i];
    });
    // Only a run of exactly two points loses its first one: "fim.." becomes "fim." while "fim..."
    // is left alone.
    pass([&](std::string& out, std::size_t i) {
        if (text[i] == '.' && i + 1 < text.size() && text[i + 1] == '.' && (i == 0 || text[i - 1] != '.') &&
            (i + 2 >= text.size() || text[i + 2] != '.'))
            return;
        out += text[i];
    });
    // A space after a mark that runs into the next word.
    const auto starts_word = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '\xC3'; };
    pass([&](std::string& out, std::size_t i) {
        out += text[i];
        if (is_one_of(text[i], ",;:!?") && i + 1 < text.size() && starts_word(text[i + 1])) out += ' ';
    });
    // A point gets a space after it when it comes after a small letter, a byte A0 to BF (the
    // trailing byte of an accented small letter) or ')', and before a capital or an accented
    // letter. "fim.Depois" becomes "fim. Depois", while "3.5" stays.
    pass([&](std::string& out, std::size_t i) {
        out += text[i];
        if (text[i] != '.' || i == 0 || i + 1 >= text.size()) return;
        const auto prev = static_cast<unsigned char>(text[i - 1]);
        const char next = text[i + 1];
        if (((prev >= 'a' && prev <= 'z') || (prev >= 0xA0 && prev <= 0xBF) || prev == ')') &&
            ((next >= 'A' && next <= 'Z') || next == '\xC3'))
            out += ' ';
    });
    return text;
}

// Chat abbreviations written out; each stands for one word only.
std::string expand_abbreviations(std::string text) {
    // Rules run in order over the whole text without case, so "VC" also becomes "você". \b keeps
    // each rule to a whole word. "n" becomes "não" only when a space follows it, so an "n" before
    // a point or at the end is left alone.
    static const RE2 space(" ", rule_options());
    static const Rule rules[] = {
        {"\\bvc\\b", "você"},
        {"\\bvcs\\b", "vocês"},
        {"\\bpq\\b", "porque"},
        {"\\btb\\b|\\btbm\\b", "também"},
        {"\\bq\\b", "que"},
        {"\\bn\\b", "não", &space},
        {"\\bhj\\b", "hoje"},
        {"\\bp/ ", "para "},
        {"\\bc/ ", "com "},
        {"\\bs/ ", "sem "},
        {"\\bpra\\b", "para"},
        {"\\bnao\\b", "não"},
        {"\\bta\\b", "está"},
        {"\\bt(?:a|(?-i:\\xC3\\xA1)) ", "está "},
    };
    for (const Rule& rule : rules) text = replace_all(text, rule, rule.with);
    return text;
}

// A point after one of these ends a word, not a sentence.
bool is_abbreviation(std::string_view word) {
    static constexpr std::string_view kWords[] = {"ref", "sr", "sra", "dr", "dra", "obs", "aprox", "n", "no", "nº",
                                                  "av", "pág", "pag", "prof", "etc", "aux", "tel", "cel", "ltda"};
    // The word is folded before the lookup, so "Dr" and "DR" both count.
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
            // The word before the point runs back to the last space or '(' already written. After
            // an abbreviation the next letter stays as written: "ver ref. abaixo" keeps "abaixo",
            // while "ok. depois" gives "Ok. Depois".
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

// Counts characters, not bytes, against kMaxServiceText; only a longer text gets the message.
std::optional<std::string> refuse_long_text(std::string_view text) {
    if (utf8_length(text) <= kMaxServiceText) return std::nullopt;
    return "O texto enviado passa de 5.000 caracteres. Encurte-o e tente novamente.";
}

// ASCII capitals are lowered, Latin-1 accented letters become their base letter, and en and em
// dashes become '-'. Every other character is re-encoded, so "A–B" gives "a-b".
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
#define OF_CAIXA BLANK "*(?:de" BLANK "*)?caixa"
    static const RE2 male("\\brepositor(?:" BLANK "+de" BLANK "+mercadorias)?\\b"
                          "|\\bsub" BLANK "*-?" BLANK "*gerente\\b"
                          "|\\bsubgerente\\b",
                          rule_options());
    static const RE2 female("aux(?:iliar)?\\.?" BLANK "*(?:de" BLANK "*)?servicos?" BLANK "*gerais"
                            "|frente" OF_CAIXA
                            "|operador\\(?a?\\)?" OF_CAIXA
                            "|\\bcaixa\\b|\\bsuporte\\b|\\batendente\\b",
                            rule_options());
#undef OF_CAIXA
    // The patterns are written for the folded role, with no accents or capitals. The male set is
    // tried first, so a role matching both gets "Masculino". "Operador(a) de caixa" folds to
    // "operador(a) de caixa", which operador\(?a?\)? followed by OF_CAIXA matches.
    const std::string folded = fold(role);
    if (RE2::PartialMatch(folded, male)) return "Masculino";
    if (RE2::PartialMatch(folded, female)) return "Feminino";
    return std::nullopt;
}

std::optional<std::string> gender_from_first_name(std::string_view name) {
    // The first name is the letters a to z before the first space or hyphen, with any other
    // character skipped, so "  Ana-Maria Souza" gives "ana". binary_search needs both name lists
    // sorted, and the male list is checked first.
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
    // A reference keeps its inner capitals but loses its final marks. Its first letter is lowered
    // unless the text opens with two ASCII capitals: "Aluguel de maio." gives "aluguel de maio",
    // and "INSS mensal" stays.
    if (context == "receipt_reference") {
        // It follows "referente a" inside a sentence the receipt closes itself.
        out = strip_final_marks(capitalize_sentences(out));
        const bool acronym = out.size() > 1 && std::isupper(static_cast<unsigned char>(out[0])) &&
                             std::isupper(static_cast<unsigned char>(out[1]));
        return acronym ? out : first_letter_case(out, false);
    }
    out = capitalize_sentences(out);
    // A text not ending in '.', '!' or '?' loses its trailing ',', ';', ':' and spaces and gets
    // one point: "ok obrigado," becomes "Ok obrigado.".
    if (!out.empty() && out.back() != '.' && out.back() != '!' && out.back() != '?') {
        out = strip_final_marks(out);
        out += '.';
    }
    return out;
}

std::string warning_reason(std::string_view description, std::string_view gender) {
    const bool female = gender == "Feminino";
    // The suffix for gendered rules: "a" only for "Feminino", and "o" for any other value, an
    // empty one included.
    const std::string o = female ? "a" : "o";
    std::string text = expand_abbreviations(tidy_spacing(description));
    // Only the first sentence: the letter holds one.
    text = strip_final_marks(text);
    while (!text.empty() && (text.back() == '!' || text.back() == '?')) text = strip_final_marks(text.substr(0, text.size() - 1));

#define TIME_WORDS "hoje|ontem|nesta data|na data informada|no dia informado"
#define TIME_TAIL BLANK "*,?" BLANK "*"
    static const RE2 subject("(?:(?:" TIME_WORDS "|no dia de hoje)" TIME_TAIL ")?"
                             "(?:(?:o|a|um|uma)" BLANK "+)?"
                             "(?:funcion" NONBLANKS "ri[oa]|colaboradora?|empregad[oa]|trabalhadora?)"
                             "(?:" BLANK "+mencionad[oa])?" BLANK "*[,:]?" BLANK "*",
                             rule_options());
    static const RE2 pronoun("(?:ele|ela)" BLANK "+", rule_options());
    static const RE2 time_lead("(?:" TIME_WORDS ")" TIME_TAIL, rule_options());
#undef TIME_WORDS
#undef TIME_TAIL
    // Each prefix is dropped at most once, only at the very start, in this order: a subject that
    // may open with a time word, then "ele " or "ela ", then a time word. "Hoje o funcionário
    // chegou tarde!" loses its "!" above and "Hoje o funcionário " here, leaving "chegou tarde".
    text = drop_prefix(std::move(text), subject);
    text = drop_prefix(std::move(text), pronoun);
    text = drop_prefix(std::move(text), time_lead);

    static const RE2 after_faltou(" ao| (?-i:\\xC3\\xA0)| com| no| na", rule_options());
    // Order matters. The first rule already writes "faltou ao trabalho". The bare "faltou" rule
    // then skips any "faltou" followed by " ao", " à", " com", " no" or " na", so nothing is
    // expanded twice. "chegou tarde" becomes "chegou atrasad" plus the suffix, giving "chegou
    // atrasado" when the suffix is "o".
    static const Rule rules[] = {
        {"\\bn" NAO " (?:veio|foi) (?:trabalhar|ao trabalho|ao " SERVICE ")"
         "|\\bn" NAO " compareceu(?: ao (?:trabalho|" SERVICE "))?",
         "faltou ao trabalho"},
        {"\\bfaltou\\b", "faltou ao trabalho", &after_faltou, false},
        {"\\bchegou (?:tarde|atrasad[oa]|com atraso)\\b", "chegou atrasad", nullptr, true, true},
        {"\\b(?:saiu|foi embora) (?:mais cedo|antes do hor" NONBLANKS "rio)"
         "(?: do (?:trabalho|" SERVICE "|expediente))?",
         "ausentou-se antes do término do expediente"},
        {"\\b(?:sem avisar|e n" NAO " avisou)(?: ningu" NONBLANKS "m| a chefia| o gerente)?\\b", "sem aviso prévio"},
        {"\\b(?:sem (?:justificativa|justificar|apresentar justificativa)"
         "|e n" NAO " (?:justificou|apresentou justificativa)"
         "|n" NAO " apresentou justificativa)\\b(?: v" NONBLANKS "lida)?",
         "sem apresentar justificativa válida"},
        {"\\bxingou\\b", "dirigiu palavras ofensivas a"},
        {"\\bbrigou com\\b", "envolveu-se em discussão com"},
        {"\\bdesrespeitou\\b", "faltou com o respeito a"},
        {"\\b(?:mexendo|usando|ficou no|no) (?:o )?celular\\b", "utilizando o telefone celular"},
        {"\\bdormiu (?:no|durante o) (?:" SERVICE "|trabalho|expediente|hor" NONBLANKS "rio de trabalho)\\b",
         "dormiu durante o expediente"},
        {"\\b(?:se recusou|recusou-se) a\\b", "recusou-se a"},
        {"\\b(?:n" NAO " usou|sem) (?:o )?uniforme\\b", "não utilizou o uniforme obrigatório"},
        {"\\bn" NAO " (?:bateu|registrou) (?:o )?ponto\\b", "deixou de registrar o ponto"},
    };
    for (const Rule& rule : rules)
        text = replace_all(text, rule, rule.gendered ? rule.with + o : rule.with);
    return first_letter_case(trim(text), false);
}

}  // namespace tarvo::server
