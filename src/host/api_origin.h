#pragma once
// Start-up check of the compiled-in API origin.
#include <string>
#include <string_view>

#include "common/result.h"

namespace tarvo {

inline constexpr std::string_view kOriginUnparsable = "URL da API inválida.";
inline constexpr std::string_view kOriginNotHttps =
    "A API deve usar HTTPS (HTTP local somente no desenvolvimento).";
inline constexpr std::string_view kOriginNotBare =
    "Informe somente a origem da API, sem credenciais, caminho ou query.";

// The checked origin: "https://host[:port]/" (always with the trailing "/").
struct ApiOrigin {
    std::string text;
};

// Returns the origin, or one of the three reasons above.
Result<ApiOrigin> check_api_origin(std::string_view text);

}  // namespace tarvo
