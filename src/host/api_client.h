#pragma once
// Managed state for server access: the checked API origin and one HTTPS
// client whose cookie store lives in memory for the life of the process.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "host/api_origin.h"
#include "host/api_response.h"
#include "common/result.h"

namespace tarvo {

inline constexpr std::string_view kEndpointRefused = "Endpoint ou método não permitido.";
inline constexpr std::string_view kBodyTooLarge = "Solicitação muito grande.";
inline constexpr std::string_view kConnectFailed = "Não foi possível conectar à API. Verifique sua conexão.";
inline constexpr std::string_view kReadFailed = "Não foi possível ler a resposta da API.";

// The largest answer body the host takes in. The biggest answer the server
// gives is the state document, which cannot exceed the 20 MiB request limit
// it was sent under; a longer answer fails with kReadFailed and is dropped
// as it arrives, so one answer costs at most this much plus its encoded form.
inline constexpr std::size_t kMaxApiAnswer = 64 * 1024 * 1024;

struct HttpClientSettings {
    std::chrono::milliseconds deadline{90'000};  // whole exchange, arrival to last body byte
    std::string origin_header;                    // the application's https origin
    std::string extra_ca_pem;                     // PEM certificates to trust (the CA-file setting, tests)
};

// The HTTPS client: settings, the one cookie store shared by every request
// and one I/O thread that drives every exchange at once (curl's multi
// interface), so no request waits for another.
class HttpClient;

using Clock = std::chrono::steady_clock;

struct ApiClient {
    ApiOrigin base_url;
    std::shared_ptr<HttpClient> client;

    // Forwards one allow-listed request and waits for it; a non-2xx status
    // is a result. The deadline counts from `arrived`.
    Result<ApiResponse> request(std::string_view path, std::string_view method,
                                const std::optional<std::string>& body,
                                Clock::time_point arrived = Clock::now()) const;

    // The same exchange without waiting: `done` gets the JSON form of the
    // ApiResponse (encoded while the body arrives) or the sentence, once, on
    // the client's I/O thread, so it must not block.
    using Done = std::function<void(Result<std::string>)>;
    void forward(std::string_view path, std::string_view method, std::optional<std::string> body,
                 Clock::time_point arrived, Done done) const;
};

// Builds the client, or answers the library's reason.
Result<std::shared_ptr<HttpClient>> build_http_client(const HttpClientSettings& settings);

}  // namespace tarvo
