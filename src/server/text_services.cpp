#include "server/text_services.h"

#include <algorithm>
#include <functional>
#include <optional>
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

// The rules below are small patterns matched by plain code: a piece takes
// the text at a position and hands every end it can reach, most preferred
// first, to what follows it. Only a run of non-blanks is tried at several
// lengths; blanks are always taken whole (nothing after them starts with a
// blank), so a long input costs time in proportion to its length and never
// stack depth.
using Next = std::function<bool(std::size_t)>;
using Pattern = std::function<bool(std::string_view, std::size_t, const Next&)>;

bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool is_word(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Letters compare without case (ASCII); other bytes as they are.
Pattern lit(std::string word) {
    return [word](std::string_view t, std::size_t at, const Next& next) {
        if (t.size() - at < word.size()) return false;
        for (std::size_t i = 0; i < word.size(); ++i)
            if (lower_ascii(t[at + i]) != lower_ascii(word[i])) return false;
        return next(at + word.size());
    };
}
Pattern one_of(std::string chars) {
    return [chars](std::string_view t, std::size_t at, const Next& next) {
        return at < t.size() && chars.find(lower_ascii(t[at])) != std::string::npos && next(at + 1);
    };
}
bool sequence_from(const std::vector<Pattern>& parts, std::size_t i, std::string_view t, std::size_t at,
                   const Next& next) {
    if (i == parts.size()) return next(at);
    return parts[i](t, at, [&](std::size_t end) { return sequence_from(parts, i + 1, t, end, next); });
}
Pattern seq(std::vector<Pattern> parts) {
    return [parts = std::move(parts)](std::string_view t, std::size_t at, const Next& next) {
        return sequence_from(parts, 0, t, at, next);
    };
}
Pattern alt(std::vector<Pattern> options) {
    return [options = std::move(options)](std::string_view t, std::size_t at, const Next& next) {
        for (const Pattern& option : options)
            if (option(t, at, next)) return true;
        return false;
    };
}
Pattern opt(Pattern part) {
    return [part = std::move(part)](std::string_view t, std::size_t at, const Next& next) {
        return part(t, at, next) || next(at);
    };
}
// Blanks, all of them; at least one when `one_or_more`.
Pattern blanks(bool one_or_more = false) {
    return [one_or_more](std::string_view t, std::size_t at, const Next& next) {
        std::size_t end = at;
        while (end < t.size() && is_blank(t[end])) ++end;
        return (!one_or_more || end > at) && next(end);
    };
}
// Any run of non-blanks, the longest first.
Pattern nonblanks() {
    return [](std::string_view t, std::size_t at, const Next& next) {
        std::size_t end = at;
        while (end < t.size() && !is_blank(t[end])) ++end;
        for (std::size_t n = end;; --n) {
            if (next(n)) return true;
            if (n == at) return false;
        }
    };
}
// Between a word character and another character (or an end).
Pattern edge() {
    return [](std::string_view t, std::size_t at, const Next& next) {
        const bool before = at > 0 && is_word(t[at - 1]);
        const bool after = at < t.size() && is_word(t[at]);
        return before != after && next(at);
    };
}
Pattern followed_by(Pattern part, bool wanted) {
    return [part = std::move(part), wanted](std::string_view t, std::size_t at, const Next& next) {
        return part(t, at, [](std::size_t) { return true; }) == wanted && next(at);
    };
}
Pattern word(std::string w) { return seq({edge(), lit(std::move(w)), edge()}); }
Pattern nao() { return alt({lit("\xC3\xA3o"), lit("ao")}); }  // "não" or "nao" after the n

// The end of a match at `at`, if any.
std::optional<std::size_t> match_at(const Pattern& pattern, std::string_view text, std::size_t at) {
    std::optional<std::size_t> end;
    pattern(text, at, [&](std::size_t e) {
        end = e;
        return true;
    });
    return end;
}

bool contains(const Pattern& pattern, std::string_view text) {
    for (std::size_t at = 0; at <= text.size(); ++at)
        if (match_at(pattern, text, at)) return true;
    return false;
}

// Every match, left to right and not overlapping, replaced by `with`.
std::string replace_all(std::string_view text, const Pattern& pattern, std::string_view with) {
    std::string out;
    out.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        if (const auto end = match_at(pattern, text, at); end && *end > at) {
            out += with;
            at = *end;
        } else {
            out += text[at++];
        }
    }
    return out;
}

std::string drop_prefix(std::string text, const Pattern& pattern) {
    if (const auto end = match_at(pattern, text, 0)) text.erase(0, *end);
    return text;
}

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// Spacing and punctuation that carry no meaning of their own.
std::string tidy_spacing(std::string_view input) {
    std::string text;
    text.reserve(input.size());
    // Every run of blanks, a no-break space included, becomes one space.
    for (std::size_t i = 0; i < input.size();) {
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
    struct Rule {
        Pattern pattern;
        const char* with;
    };
    static const std::vector<Rule> rules = {
        {word("vc"), "você"},
        {word("vcs"), "vocês"},
        {word("pq"), "porque"},
        {alt({word("tb"), word("tbm")}), "também"},
        {word("q"), "que"},
        {seq({word("n"), followed_by(lit(" "), true)}), "não"},
        {word("hj"), "hoje"},
        {seq({edge(), lit("p/ ")}), "para "},
        {seq({edge(), lit("c/ ")}), "com "},
        {seq({edge(), lit("s/ ")}), "sem "},
        {word("pra"), "para"},
        {word("nao"), "não"},
        {word("ta"), "está"},
        {seq({edge(), lit("t"), alt({lit("a"), lit("\xC3\xA1")}), lit(" ")}), "está "},
    };
    for (const Rule& rule : rules) text = replace_all(text, rule.pattern, rule.with);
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

std::optional<std::string> refuse_long_text(std::string_view text) {
    if (utf8_length(text) <= kMaxServiceText) return std::nullopt;
    return "O texto enviado passa de 5.000 caracteres. Encurte-o e tente novamente.";
}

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
    static const Pattern male = alt({
        seq({edge(), lit("repositor"), opt(seq({blanks(true), lit("de"), blanks(true), lit("mercadorias")})), edge()}),
        seq({edge(), lit("sub"), blanks(), opt(lit("-")), blanks(), lit("gerente"), edge()}),
        word("subgerente"),
    });
    const Pattern of_caixa = seq({blanks(), opt(seq({lit("de"), blanks()})), lit("caixa")});
    static const Pattern female = alt({
        seq({lit("aux"), opt(lit("iliar")), opt(lit(".")), blanks(), opt(seq({lit("de"), blanks()})), lit("servico"),
             opt(lit("s")), blanks(), lit("gerais")}),
        seq({lit("frente"), of_caixa}),
        seq({lit("operador"), opt(lit("(")), opt(lit("a")), opt(lit(")")), of_caixa}),
        word("caixa"),
        word("suporte"),
        word("atendente"),
    });
    const std::string folded = fold(role);
    if (contains(male, folded)) return "Masculino";
    if (contains(female, folded)) return "Feminino";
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

    const auto time_words = [](bool with_today) {
        std::vector<Pattern> words = {lit("hoje"), lit("ontem"), lit("nesta data"), lit("na data informada"),
                                      lit("no dia informado")};
        if (with_today) words.push_back(lit("no dia de hoje"));
        return seq({alt(std::move(words)), blanks(), opt(lit(",")), blanks()});
    };
    static const Pattern subject = seq({
        opt(time_words(true)),
        opt(seq({alt({lit("o"), lit("a"), lit("um"), lit("uma")}), blanks(true)})),
        alt({seq({lit("funcion"), nonblanks(), lit("ri"), one_of("oa")}), seq({lit("colaborador"), opt(lit("a"))}),
             seq({lit("empregad"), one_of("oa")}), seq({lit("trabalhador"), opt(lit("a"))})}),
        opt(seq({blanks(true), lit("mencionad"), one_of("oa")})),
        blanks(),
        opt(one_of(",:")),
        blanks(),
    });
    static const Pattern pronoun = seq({alt({lit("ele"), lit("ela")}), blanks(true)});
    static const Pattern time_lead = time_words(false);
    text = drop_prefix(std::move(text), subject);
    text = drop_prefix(std::move(text), pronoun);
    text = drop_prefix(std::move(text), time_lead);

    struct Rule {
        Pattern pattern;
        std::string with;
    };
    const auto service = [] { return seq({lit("servi"), nonblanks(), lit("o")}); };
    const std::vector<Rule> rules = {
        {alt({seq({edge(), lit("n"), nao(), lit(" "), alt({lit("veio"), lit("foi")}), lit(" "),
                   alt({lit("trabalhar"), lit("ao trabalho"), seq({lit("ao "), service()})})}),
              seq({edge(), lit("n"), nao(), lit(" compareceu"),
                   opt(seq({lit(" ao "), alt({lit("trabalho"), service()})}))})}),
         "faltou ao trabalho"},
        {seq({word("faltou"), followed_by(alt({lit(" ao"), lit(" \xC3\xA0"), lit(" com"), lit(" no"), lit(" na")}),
                                           false)}),
         "faltou ao trabalho"},
        {seq({edge(), lit("chegou "), alt({lit("tarde"), seq({lit("atrasad"), one_of("oa")}), lit("com atraso")}),
              edge()}),
         "chegou atrasad" + o},
        {seq({edge(), alt({lit("saiu"), lit("foi embora")}), lit(" "),
              alt({lit("mais cedo"), seq({lit("antes do hor"), nonblanks(), lit("rio")})}),
              opt(seq({lit(" do "), alt({lit("trabalho"), service(), lit("expediente")})}))}),
         "ausentou-se antes do término do expediente"},
        {seq({edge(), alt({lit("sem avisar"), seq({lit("e n"), nao(), lit(" avisou")})}),
              opt(alt({seq({lit(" ningu"), nonblanks(), lit("m")}), lit(" a chefia"), lit(" o gerente")})), edge()}),
         "sem aviso prévio"},
        {seq({edge(),
              alt({seq({lit("sem "), alt({lit("justificativa"), lit("justificar"), lit("apresentar justificativa")})}),
                   seq({lit("e n"), nao(), lit(" "), alt({lit("justificou"), lit("apresentou justificativa")})}),
                   seq({lit("n"), nao(), lit(" apresentou justificativa")})}),
              edge(), opt(seq({lit(" v"), nonblanks(), lit("lida")}))}),
         "sem apresentar justificativa válida"},
        {word("xingou"), "dirigiu palavras ofensivas a"},
        {word("brigou com"), "envolveu-se em discussão com"},
        {word("desrespeitou"), "faltou com o respeito a"},
        {seq({edge(), alt({lit("mexendo"), lit("usando"), lit("ficou no"), lit("no")}), lit(" "), opt(lit("o ")),
              lit("celular"), edge()}),
         "utilizando o telefone celular"},
        {seq({edge(), lit("dormiu "), alt({lit("no"), lit("durante o")}), lit(" "),
              alt({service(), lit("trabalho"), lit("expediente"), seq({lit("hor"), nonblanks(), lit("rio de trabalho")})}),
              edge()}),
         "dormiu durante o expediente"},
        {seq({edge(), alt({lit("se recusou"), lit("recusou-se")}), lit(" a"), edge()}), "recusou-se a"},
        {seq({edge(), alt({seq({lit("n"), nao(), lit(" usou")}), lit("sem")}), lit(" "), opt(lit("o ")),
              lit("uniforme"), edge()}),
         "não utilizou o uniforme obrigatório"},
        {seq({edge(), lit("n"), nao(), lit(" "), alt({lit("bateu"), lit("registrou")}), lit(" "), opt(lit("o ")),
              lit("ponto"), edge()}),
         "deixou de registrar o ponto"},
    };
    for (const Rule& rule : rules) text = replace_all(text, rule.pattern, rule.with);
    return first_letter_case(trim(text), false);
}

}  // namespace tarvo::server
