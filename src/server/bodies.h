#pragma once
// Readers of the request bodies: JSON text in, a plain record or the
// Portuguese sentence that says what is wrong out. Nothing here touches the
// database, so every reader can be fed arbitrary bytes.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"
#include "common/utf8.h"

namespace tarvo::server {

inline constexpr std::size_t kMinPasswordLength = 8;
inline constexpr std::size_t kMaxUsernameLength = 64;

struct LoginBody {
    std::string username;
    std::string password;
};

struct SetupBody {
    std::string username;
    std::string password;
    std::string full_name;
};

struct UserBody {
    std::int64_t id = 0;
    std::string full_name;
    std::string username;
    std::string password;  // empty on an update keeps the current one
    std::string role;
    bool active = true;
    std::vector<std::string> modules;
    std::vector<std::string> store_access;
};

struct GenderPerson {
    nlohmann::json id;
    std::string name;
    std::string role;
};

struct ImproveBody {
    std::string text;
    std::string context;
};

struct WarningBody {
    std::string description;
    std::string gender;
};

// The state document is read by StateReader (state_text.h) without a tree.
Result<nlohmann::json> read_json_object(std::string_view body);
Result<LoginBody> read_login(std::string_view body);
Result<SetupBody> read_setup(std::string_view body);
Result<UserBody> read_user(std::string_view body, bool update);
Result<std::vector<GenderPerson>> read_gender_request(std::string_view body);
Result<ImproveBody> read_improve_request(std::string_view body);
Result<WarningBody> read_warning_request(std::string_view body);

// The normalisations the page applies to the same fields.
std::vector<std::string> normalize_modules(const nlohmann::json& value, bool admin);
std::vector<std::string> normalize_store_access(const nlohmann::json& value);

std::string trim(std::string_view text);

}  // namespace tarvo::server
