/*
 * Signs in to the host's API with a typed or a saved password, and keeps that login in the
 * credential vault under a name built from the build's identifier and the API's base URL.
 * desktop_login_command reads its arguments, takes the password from the vault when none was
 * typed, and posts the JSON body to /api/auth/login. On a 2xx answer it either writes that same
 * body into the vault or removes the saved one, following "remember". The stored secret is exactly
 * the login request text, so parse_saved reads back what login_request_text writes. The two other
 * commands read the saved user name or delete the saved login through the same helpers.
 */
#include "saved_login/saved_login.h"

#include <nlohmann/json.hpp>
#include <set>

#include "build_settings.h"
#include "host/api_client.h"
#include "host/api_response.h"
#include "host/arguments.h"
#include "host/managed_state.h"

namespace tarvo {

// Each field goes through json_string, so quotes and control characters are escaped. The result is
// both the request body and the secret the vault keeps: "ana" and "x" give
// {"username":"ana","password":"x"}.
std::string login_request_text(std::string_view username, std::string_view password) {
    return "{\"username\":" + json_string(username) + ",\"password\":" + json_string(password) + "}";
}

std::optional<Saved> parse_saved(std::string_view secret) {
    using json = nlohmann::json;
    // The JSON reader skips a byte-order mark; a secret that starts with one
    // was not written by this program.
    if (secret.rfind("\xEF\xBB\xBF", 0) == 0) return std::nullopt;
    // The reader stops at a NUL as at the end of the text: what follows it
    // would be trailing text.
    if (secret.find('\0') != std::string_view::npos) return std::nullopt;
    // The callback sees only the keys of the top-level object (depth 1). A second insert of the
    // same name returns false in `.second`, so {"username":"a","username":"b",...} is refused
    // rather than resolved to either value. Keys inside nested values are not checked.
    bool repeated = false;
    std::set<std::string> keys;
    const json::parser_callback_t check = [&](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && !keys.insert(parsed.get<std::string>()).second)
            repeated = true;
        // Returning true keeps every parsed value: the callback only watches and never prunes.
        return true;
    };
    // Without exceptions, malformed text or text followed by more than blanks yields a discarded
    // value, which is not an object, so the next check refuses it.
    const json value = json::parse(secret.begin(), secret.end(), check, /*allow_exceptions=*/false);
    if (repeated || !value.is_object()) return std::nullopt;
    const auto username = value.find("username");
    const auto password = value.find("password");
    // Both fields must be present and both must be strings. Any other keys are ignored.
    if (username == value.end() || password == value.end() || !username->is_string() || !password->is_string())
        return std::nullopt;
    return Saved{username->get<std::string>(), password->get<std::string>()};
}

Result<CredentialName> saved_login_entry(std::string_view identifier, const ApiClient& api) {
    // The service is the identifier, a colon, then the base URL. When open_credential gives
    // nothing back, the name cannot be used and the result is reported as an unavailable vault.
    auto name = open_credential(std::string(identifier) + ":" + api.base_url.text, std::string(kSavedLoginAccount));
    if (!name) return Result<CredentialName>::failure(std::string(kVaultUnavailable));
    return Result<CredentialName>::success(std::move(*name));
}

Result<std::optional<Saved>> read_saved_login(Vault* vault, std::string_view identifier, const ApiClient& api) {
    using R = Result<std::optional<Saved>>;
    auto entry = saved_login_entry(identifier, api);
    // The entry is built before the vault is checked, so a name that cannot be built fails first,
    // even when there is no vault.
    if (!entry.ok()) return R::failure(entry.error);
    if (!vault) return R::failure(std::string(kVaultUnavailable));
    VaultRead read = vault->read(*entry.value);
    switch (read.status) {
        case VaultStatus::Missing:
        // Both cases read as "no saved login". In desktop_login_command that becomes a request to
        // type the password, not an error about the vault.
        case VaultStatus::Unreachable: return R::success(std::nullopt);
        case VaultStatus::Failed: return R::failure(std::string(kSavedReadFailed));
        case VaultStatus::Ok: break;
    }
    auto saved = parse_saved(read.secret);
    // The vault answered Ok, but its text does not have the saved-login shape. The sentence tells
    // the user to forget it and sign in again.
    if (!saved) return R::failure(std::string(kSavedInvalid));
    return R::success(std::move(saved));
}

Result<bool> forget_saved_login(Vault* vault, std::string_view identifier, const ApiClient& api) {
    auto entry = saved_login_entry(identifier, api);
    if (!entry.ok()) return Result<bool>::failure(entry.error);
    if (!vault) return Result<bool>::failure(std::string(kVaultUnavailable));
    // Only Failed counts. Missing and Unreachable both pass as deleted.
    if (vault->remove(*entry.value) == VaultStatus::Failed) return Result<bool>::failure(std::string(kRemoveFailed));
    return Result<bool>::success(true);
}

namespace {

constexpr std::string_view kIdentifier = settings::kIdentifier;

Vault* vault_of(const CommandCall& call) {
    // Without managed state there is no vault. The read and forget helpers then answer
    // kVaultUnavailable.
    return call.state ? call.state->get<Vault>().get() : nullptr;
}

}  // namespace

void desktop_login_command(CommandCall& call) {
    constexpr std::string_view kName = "desktop_login";
    auto api = state_argument<ApiClient>(call.state, kName, "api");
    if (!api.ok()) return call.responder.reject(api.error);
    auto args = parse_arguments(call.args, std::move(call.binary));
    if (!args.ok()) return call.responder.reject(args.error);
    auto username = read_string(*args.value, kName, "username");
    if (!username.ok()) return call.responder.reject(username.error);
    auto password = read_optional_string(*args.value, kName, "password");
    if (!password.ok()) return call.responder.reject(password.error);
    auto remember = read_bool(*args.value, kName, "remember");
    if (!remember.ok()) return call.responder.reject(remember.error);
    const ApiClient& client = **api.value;
    Vault* vault = vault_of(call);

    std::string secret_password;
    // A missing password and an empty one both take the saved-password path.
    if (!*password.value || (*password.value)->empty()) {
        auto saved = read_saved_login(vault, kIdentifier, client);
        if (!saved.ok()) return call.responder.reject(saved.error);
        // The saved password goes only with the very name it was saved for.
        if (!*saved.value || (**saved.value).username != *username.value)
            return call.responder.reject(std::string(kTypePassword));
        // The saved password is moved out: the Saved value is not used again.
        secret_password = std::move((**saved.value).password);
    } else {
        secret_password = std::move(**password.value);
    }

    // The body is built once. The same text is sent to the server and, when remembered, stored in
    // the vault, so the vault holds only a login the server just accepted.
    const std::string body = login_request_text(*username.value, secret_password);
    auto response = client.request("/api/auth/login", "POST", body);
    if (!response.ok()) return call.responder.reject(response.error);

    const int status = response.value->status;
    // Any answer outside 2xx leaves the vault untouched and is still resolved to the caller, with
    // its status, as the response.
    if (status >= 200 && status <= 299) {
        if (*remember.value) {
            auto entry = saved_login_entry(kIdentifier, client);
            if (!entry.ok()) return call.responder.reject(entry.error);
            if (!vault || vault->write(*entry.value, body) != VaultStatus::Ok)
                return call.responder.reject(std::string(kSaveFailed));
        } else {
            // A successful sign-in without "remember" deletes any earlier saved login for this
            // origin. If that removal fails, the command is rejected even though the server
            // accepted the login.
            auto forgotten = forget_saved_login(vault, kIdentifier, client);
            if (!forgotten.ok()) return call.responder.reject(forgotten.error);
        }
    }
    call.responder.resolve(to_json(*response.value));
}

void saved_login_user_command(CommandCall& call) {
    auto api = state_argument<ApiClient>(call.state, "saved_login_user", "api");
    if (!api.ok()) return call.responder.reject(api.error);
    auto saved = read_saved_login(vault_of(call), kIdentifier, **api.value);
    if (!saved.ok()) return call.responder.reject(saved.error);
    // A saved user name resolves as a JSON string; no saved login resolves as the literal null.
    call.responder.resolve(*saved.value ? json_string((**saved.value).username) : "null");
}

void forget_login_command(CommandCall& call) {
    auto api = state_argument<ApiClient>(call.state, "forget_login", "api");
    if (!api.ok()) return call.responder.reject(api.error);
    auto forgotten = forget_saved_login(vault_of(call), kIdentifier, **api.value);
    if (!forgotten.ok()) return call.responder.reject(forgotten.error);
    call.responder.resolve("null");
}

}  // namespace tarvo
