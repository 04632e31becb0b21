/*
 * Turns request bodies into plain records, or into a Portuguese sentence saying what is wrong.
 * Every reader starts with read_json_object, which parses the body and refuses anything that is
 * too deep, not JSON, not an object, or holds a NUL. text_field then pulls out the string fields.
 * Each reader trims and checks them in a fixed order, so the first rule broken decides the
 * message. normalize_modules and normalize_store_access turn list fields, sent either as arrays or
 * as comma-separated text, into de-duplicated lists, and both fill in defaults when the field is
 * absent.
 */
#include "server/bodies.h"

#include <algorithm>
#include <array>

#include "server/state_text.h"

namespace tarvo::server {
namespace {

using json = nlohmann::json;

// These are the only module names normalize_modules keeps; any other entry is dropped without an
// error.
constexpr std::array<std::string_view, 4> kModules{"people", "finance", "transit", "administrative"};
constexpr std::string_view kNotJson = "O corpo da solicitação não é um JSON válido.";
constexpr std::string_view kNotObject = "O corpo da solicitação deve ser um objeto JSON.";
constexpr std::string_view kNul =
    "Um texto enviado contém o caractere nulo (\\u0000), que não é aceito. Apague-o e tente de novo.";

// Some text of the value, a key included, holds a NUL: PostgreSQL cannot
// keep it, and no field of ours means one.
bool holds_nul(const json& value) {
    // Both keys and nested values are searched, so a NUL anywhere in the body refuses the whole
    // request.
    if (value.is_string()) return value.get_ref<const std::string&>().find('\0') != std::string::npos;
    if (value.is_array())
        return std::any_of(value.begin(), value.end(), [](const json& item) { return holds_nul(item); });
    if (value.is_object())
        for (const auto& [key, item] : value.items())
            if (key.find('\0') != std::string::npos || holds_nul(item)) return true;
    return false;
}

template <class T>
Result<T> fail(std::string_view message) {
    return Result<T>::failure(std::string(message));
}

// A text field: absent or null reads as empty; any other type is refused.
bool text_field(const json& object, const char* key, std::string& out) {
    // Absent and null are treated alike, so a client can send null to mean empty. A number or an
    // object in a text field makes the caller fail instead.
    const auto found = object.find(key);
    if (found == object.end() || found->is_null()) {
        out.clear();
        return true;
    }
    if (!found->is_string()) return false;
    out = found->get<std::string>();
    return true;
}

// An array gives one part per item, with no splitting on commas. Any other value becomes text and
// is split on every comma, so "a,,b" gives "a", "", "b".
std::vector<std::string> split_list(const json& value, std::string_view fallback) {
    std::vector<std::string> parts;
    if (value.is_array()) {
        // Non-string items keep their JSON form, so the number 5 becomes the part "5" and never
        // matches a known name.
        for (const json& item : value) parts.push_back(item.is_string() ? item.get<std::string>() : item.dump());
        return parts;
    }
    std::string text;
    if (value.is_string()) text = value.get<std::string>();
    else if (value.is_number() && value != 0) text = value.dump();
    else if (value.is_boolean() && value.get<bool>()) text = "true";
    // Null, absent, 0, false and "" all fall back to the default list.
    if (text.empty()) text = fallback;
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

// Accepts 1 to 64 ASCII letters, digits and . _ - @; "ana.silva@loja" passes, "joão" fails on the
// accented letter.
bool valid_username(std::string_view name) {
    if (name.empty() || name.size() > kMaxUsernameLength) return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' ||
               c == '-' || c == '@';
    });
}

}  // namespace

std::string trim(std::string_view text) {
    // Only space, tab, CR and LF count as blanks; text made only of them trims to "".
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

std::vector<std::string> normalize_modules(const json& value, bool admin) {
    std::vector<std::string> out;
    // Parts are not trimmed here, so " finance" is unknown and dropped. The order of first
    // appearance is kept, and repeats are dropped.
    for (const std::string& part : split_list(value, "people,finance,transit")) {
        const bool known = std::find(kModules.begin(), kModules.end(), part) != kModules.end();
        if (known && std::find(out.begin(), out.end(), part) == out.end()) out.push_back(part);
    }
    // Admins always get "administrative", appended after the others, even when the list sent left
    // it out.
    if (admin && std::find(out.begin(), out.end(), "administrative") == out.end()) out.push_back("administrative");
    return out;
}

std::vector<std::string> normalize_store_access(const json& value) {
    std::vector<std::string> out;
    // With no list given, the default "*" grants every store.
    for (const std::string& part : split_list(value, "*")) {
        std::string name = trim(part);
        if (name.empty()) continue;
        // "*" anywhere wins over named stores: "a, *, b" gives only {"*"}.
        if (name == "*") return {"*"};
        if (std::find(out.begin(), out.end(), name) == out.end()) out.push_back(std::move(name));
    }
    return out;
}

Result<json> read_json_object(std::string_view body) {
    // Too deep a value is dropped while it is read (its parts are not kept),
    // then refused: writing or freeing it would recurse past the stack.
    bool too_deep = false;
    // Once the limit is hit, returning false for every later event drops the rest of the input, so
    // a deep tree is never built.
    const json::parser_callback_t depth_limit = [&too_deep](int depth, json::parse_event_t event, json&) {
        if ((event == json::parse_event_t::object_start || event == json::parse_event_t::array_start) &&
            depth >= kMaxJsonDepth)
            too_deep = true;
        return !too_deep;
    };
    json value = json::parse(body.begin(), body.end(), depth_limit, false);
    // This is checked before is_discarded, because a value cut off for depth also reads as
    // discarded and would otherwise get the wrong message.
    if (too_deep) return fail<json>(kTooDeep);
    if (value.is_discarded()) return fail<json>(kNotJson);
    if (!value.is_object()) return fail<json>(kNotObject);
    if (holds_nul(value)) return fail<json>(kNul);
    return Result<json>::success(std::move(value));
}

Result<LoginBody> read_login(std::string_view body) {
    auto object = read_json_object(body);
    if (!object.ok()) return fail<LoginBody>(object.error);
    LoginBody login;
    // Any type error in either field gives one shared message, before any trimming.
    if (!text_field(*object.value, "username", login.username) || !text_field(*object.value, "password", login.password))
        return fail<LoginBody>("Usuário e senha devem ser textos.");
    // Only the name is trimmed; the password is kept byte for byte, so leading or trailing spaces
    // are part of it.
    login.username = trim(login.username);
    if (login.username.empty() || login.password.empty()) return fail<LoginBody>("Informe usuário e senha.");
    // No account has a longer name; refusing it keeps such names out of the
    // failure records.
    if (login.username.size() > kMaxUsernameLength) return fail<LoginBody>("O usuário tem no máximo 64 caracteres.");
    return Result<LoginBody>::success(std::move(login));
}

Result<SetupBody> read_setup(std::string_view body) {
    auto object = read_json_object(body);
    if (!object.ok()) return fail<SetupBody>(object.error);
    SetupBody setup;
    if (!text_field(*object.value, "username", setup.username) ||
        !text_field(*object.value, "password", setup.password) ||
        !text_field(*object.value, "fullName", setup.full_name))
        return fail<SetupBody>("Nome, usuário e senha devem ser textos.");
    setup.username = trim(setup.username);
    setup.full_name = trim(setup.full_name);
    // A blank full name takes the user name.
    if (setup.full_name.empty()) setup.full_name = setup.username;
    if (!valid_username(setup.username))
        return fail<SetupBody>("O usuário deve ter de 1 a 64 letras sem acento, números, ponto, hífen, sublinhado ou arroba.");
    // Length is counted with utf8_length, not in bytes, against the 8 minimum.
    if (utf8_length(setup.password) < kMinPasswordLength)
        return fail<SetupBody>("A senha deve ter pelo menos 8 caracteres.");
    return Result<SetupBody>::success(std::move(setup));
}

Result<UserBody> read_user(std::string_view body, bool update) {
    auto object = read_json_object(body);
    if (!object.ok()) return fail<UserBody>(object.error);
    const json& o = *object.value;
    UserBody user;
    if (update) {
        const auto id = o.find("id");
        // An update needs a positive JSON integer id; 3.0, "3" and 0 are all refused.
        if (id == o.end() || !id->is_number_integer() || id->get<std::int64_t>() <= 0)
            return fail<UserBody>("Informe o identificador do usuário a alterar.");
        user.id = id->get<std::int64_t>();
    }
    if (!text_field(o, "fullName", user.full_name) || !text_field(o, "username", user.username) ||
        !text_field(o, "password", user.password) || !text_field(o, "role", user.role))
        return fail<UserBody>("Nome, usuário, senha e permissão devem ser textos.");
    user.full_name = trim(user.full_name);
    user.username = trim(user.username);
    if (user.full_name.empty()) return fail<UserBody>("Informe o nome completo do usuário.");
    if (!valid_username(user.username))
        return fail<UserBody>("O usuário deve ter de 1 a 64 letras sem acento, números, ponto, hífen, sublinhado ou arroba.");
    // The role is compared untrimmed and case-sensitively: "Admin" fails.
    if (user.role != "admin" && user.role != "operator")
        return fail<UserBody>("A permissão deve ser Administrador ou Operador.");
    // Only an update may leave the password empty (meaning keep the current one); a new user
    // always needs at least 8 characters.
    if (!(update && user.password.empty()) && utf8_length(user.password) < kMinPasswordLength)
        return fail<UserBody>("A senha deve ter pelo menos 8 caracteres.");
    // An absent or null "active" keeps the default true.
    if (const auto active = o.find("active"); active != o.end() && !active->is_null()) {
        if (!active->is_boolean()) return fail<UserBody>("O campo ativo deve ser verdadeiro ou falso.");
        user.active = active->get<bool>();
    }
    // An absent "modules" gives people, finance and transit. The role is already known to be admin
    // or operator at this point.
    user.modules = normalize_modules(o.value("modules", json()), user.role == "admin");
    if (user.modules.empty()) return fail<UserBody>("Selecione pelo menos uma área para o usuário.");
    const auto stores = o.find("storeAccess");
    // An explicit empty array gives no stores and fails below, while an absent field gives "*".
    user.store_access = stores != o.end() && stores->is_array() && stores->empty()
                            ? std::vector<std::string>{}
                            : normalize_store_access(stores == o.end() ? json() : *stores);
    if (user.store_access.empty()) return fail<UserBody>("Selecione pelo menos uma loja para o usuário.");
    return Result<UserBody>::success(std::move(user));
}

Result<std::vector<GenderPerson>> read_gender_request(std::string_view body) {
    using Out = std::vector<GenderPerson>;
    auto object = read_json_object(body);
    if (!object.ok()) return fail<Out>(object.error);
    const auto people = object.value->find("people");
    if (people == object.value->end() || !people->is_array())
        return fail<Out>("Envie a lista \"people\" com id, nome e cargo de cada pessoa.");
    Out out;
    for (const json& person : *people) {
        if (!person.is_object()) return fail<Out>("Cada pessoa deve ser um objeto com id, nome e cargo.");
        GenderPerson p;
        // The id is kept as whatever JSON was sent (null when absent), for the caller to echo
        // back.
        p.id = person.value("id", json());
        if (!text_field(person, "name", p.name) || !text_field(person, "role", p.role))
            return fail<Out>("Nome e cargo de cada pessoa devem ser textos.");
        out.push_back(std::move(p));
    }
    return Result<Out>::success(std::move(out));
}

Result<ImproveBody> read_improve_request(std::string_view body) {
    auto object = read_json_object(body);
    if (!object.ok()) return fail<ImproveBody>(object.error);
    ImproveBody improve;
    if (!text_field(*object.value, "text", improve.text) || !text_field(*object.value, "context", improve.context))
        return fail<ImproveBody>("Texto e contexto devem ser textos.");
    // At least 2 bytes once trimmed; this counts bytes, unlike the warning reader.
    if (trim(improve.text).size() < 2) return fail<ImproveBody>("Digite primeiro um texto para melhorar.");
    return Result<ImproveBody>::success(std::move(improve));
}

Result<WarningBody> read_warning_request(std::string_view body) {
    auto object = read_json_object(body);
    if (!object.ok()) return fail<WarningBody>(object.error);
    WarningBody warning;
    if (!text_field(*object.value, "description", warning.description) ||
        !text_field(*object.value, "gender", warning.gender))
        return fail<WarningBody>("Descrição e sexo devem ser textos.");
    // At least 5 characters counted with utf8_length, after trimming.
    if (utf8_length(trim(warning.description)) < 5)
        return fail<WarningBody>("Conte resumidamente o que aconteceu para criar o motivo.");
    return Result<WarningBody>::success(std::move(warning));
}

}  // namespace tarvo::server
