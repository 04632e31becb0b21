#pragma once
// Managed state for server access: the checked API origin and one HTTPS
// client whose cookie store lives in memory for the life of the process.
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "main/api_origin.h"
#include "main/api_response.h"
#include "main/result.h"

namespace tarvo {

inline constexpr std::string_view kEndpointRefused = "Endpoint ou método não permitido.";
inline constexpr std::string_view kBodyTooLarge = "Solicitação muito grande.";
inline constexpr std::string_view kConnectFailed = "Não foi possível conectar à API. Verifique sua conexão.";
inline constexpr std::string_view kReadFailed = "Não foi possível ler a resposta da API.";

struct HttpClientSettings {
    std::chrono::milliseconds deadline{90'000};  // whole exchange, send to last body byte
    std::string origin_header;                    // the application's https origin
    std::string extra_ca_pem;                     // test builds only: trust this CA instead
};

// The HTTPS client: settings plus the one cookie store shared by every
// request (a curl share handle with its own lock).
class HttpClient;

struct ApiClient {
    ApiOrigin base_url;
    std::shared_ptr<HttpClient> client;

    // Forwards one allow-listed request; a non-2xx status is a result.
    Result<ApiResponse> request(std::string_view path, std::string_view method,
                                const std::optional<std::string>& body) const;
};

// Builds the client, or answers the library's reason.
Result<std::shared_ptr<HttpClient>> build_http_client(const HttpClientSettings& settings);

}  // namespace tarvo
