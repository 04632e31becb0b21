#pragma once
// The saved login: sign-in through the host's API client, and the login kept
// in the credential vault so that a later start may sign in without typing
// the password.
#include <optional>
#include <string>
#include <string_view>

#include "common/result.h"
#include "host/command_call.h"
#include "host/vault.h"

namespace tarvo {

struct ApiClient;

inline constexpr std::string_view kTypePassword = "Digite sua senha.";
inline constexpr std::string_view kSaveFailed =
    "Login válido, mas não foi possível salvar a senha no chaveiro do sistema. Desmarque a opção e tente novamente.";
inline constexpr std::string_view kVaultUnavailable = "Não foi possível acessar o chaveiro do sistema.";
inline constexpr std::string_view kSavedReadFailed = "Não foi possível ler a senha guardada no chaveiro do sistema.";
inline constexpr std::string_view kSavedInvalid = "Senha salva inválida. Esqueça a senha e entre novamente.";
inline constexpr std::string_view kRemoveFailed = "Não foi possível remover a senha salva.";

inline constexpr std::string_view kSavedLoginAccount = "saved-login";

struct Saved {
    std::string username;
    std::string password;
};

// {"username":"...","password":"..."}, escaped as the API answers are.
std::string login_request_text(std::string_view username, std::string_view password);

// A secret as `Saved`: an object with the two text fields once each (other
// keys ignored), nothing but blanks after it; none otherwise.
std::optional<Saved> parse_saved(std::string_view secret);

// The vault entry of this API origin: service "<identifier>:<origin>/".
Result<CredentialName> saved_login_entry(std::string_view identifier, const ApiClient& api);

// The saved login, none, or the sentence. A vault that cannot be reached at
// all holds no saved login: the sign-in then asks for the password.
Result<std::optional<Saved>> read_saved_login(Vault* vault, std::string_view identifier, const ApiClient& api);

// Deletes the saved login; a missing one (or an unreachable vault, which
// holds none) counts as deleted. The value is meaningless, only ok() counts.
Result<bool> forget_saved_login(Vault* vault, std::string_view identifier, const ApiClient& api);

// The commands. The vault is the managed state `Vault`; the identifier is
// the build's application identifier.
void desktop_login_command(CommandCall& call);     // task
void saved_login_user_command(CommandCall& call);  // task
void forget_login_command(CommandCall& call);      // task

}  // namespace tarvo
