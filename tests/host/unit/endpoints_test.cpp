/*
 * Checks the shared endpoint table from three sides. endpoint_allowed accepts a method and path
 * only when they exactly match a listed pair, case included. ApiClient::request refuses unlisted
 * pairs and oversized bodies before any connection is tried, and its error sentence tells these
 * refusals apart from a connection failure. The JSON copy of the table read from
 * TARVO_ENDPOINTS_JSON must agree entry by entry with kEndpoints.
 */
#include "common/endpoints.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "host/api_client.h"

namespace tarvo {
namespace {

struct EndpointCase {
    const char* method;
    const char* path;
    bool allowed;
};

class EndpointTest : public ::testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointTest, MatchesExactly) {
    const auto& c = GetParam();
    EXPECT_EQ(endpoint_allowed(c.method, c.path), c.allowed) << c.method << " " << c.path;
}

// Every near miss is refused: a trailing slash, other letter case in path or method, a query or
// fragment, a dot segment, a missing leading slash, an empty path and a method not listed for that
// path, such as POST on /api/state.
INSTANTIATE_TEST_SUITE_P(
    Table, EndpointTest,
    ::testing::Values(
        EndpointCase{"GET", "/api/health", true}, EndpointCase{"GET", "/api/auth/status", true},
        EndpointCase{"GET", "/api/auth/session", true}, EndpointCase{"GET", "/api/state", true},
        EndpointCase{"GET", "/api/users", true}, EndpointCase{"PUT", "/api/state", true},
        EndpointCase{"PUT", "/api/users", true}, EndpointCase{"POST", "/api/users", true},
        EndpointCase{"POST", "/api/auth/login", true}, EndpointCase{"POST", "/api/auth/setup", true},
        EndpointCase{"POST", "/api/auth/logout", true}, EndpointCase{"POST", "/api/improve-text", true},
        EndpointCase{"POST", "/api/infer-genders", true}, EndpointCase{"POST", "/api/warning-reason", true},
        EndpointCase{"GET", "/api/state/", false}, EndpointCase{"GET", "/API/STATE", false},
        EndpointCase{"GET", "/api/State", false}, EndpointCase{"GET", "/api/state?x=1", false},
        EndpointCase{"GET", "/api/state#x", false}, EndpointCase{"POST", "/api/state", false},
        EndpointCase{"get", "/api/state", false}, EndpointCase{"Put", "/api/state", false},
        EndpointCase{"DELETE", "/api/users", false}, EndpointCase{"GET", "/api/../api/state", false},
        EndpointCase{"GET", "api/state", false}, EndpointCase{"GET", "", false}));

// A client whose server is unreachable: a request that passes the checks
// fails with the connection sentence, which tells it from a refusal.
ApiClient unreachable_client() {
    HttpClientSettings settings;
    settings.deadline = std::chrono::milliseconds(2000);
    settings.origin_header = "https://tarvo.localhost";
    return ApiClient{*check_api_origin("https://127.0.0.1:1").value, *build_http_client(settings).value};
}

TEST(RequestChecks, RefusedPairsSendNothing) {
    const ApiClient api = unreachable_client();
    // Both refusals come back as kEndpointRefused without a connection being tried, while the
    // listed /api/health reaches the connect step and fails there with kConnectFailed.
    EXPECT_EQ(api.request("/api/state/", "GET", std::nullopt).error, kEndpointRefused);
    EXPECT_EQ(api.request("/api/state", "get", std::nullopt).error, kEndpointRefused);
    EXPECT_EQ(api.request("/api/health", "GET", std::nullopt).error, kConnectFailed);
}

TEST(RequestChecks, BodyLimitCountsUtf8Bytes) {
    const ApiClient api = unreachable_client();
    // 20,971,520 is 20 × 1024 × 1024 bytes.
    ASSERT_EQ(kMaxApiBody, 20'971'520u);
    std::string exact(kMaxApiBody, 'a');
    // A body of exactly the limit passes the check and only fails at connecting; one byte more is
    // refused as kBodyTooLarge.
    EXPECT_EQ(api.request("/api/state", "PUT", exact).error, kConnectFailed);
    EXPECT_EQ(api.request("/api/state", "PUT", exact + "a").error, kBodyTooLarge);

    // "ç" is two bytes: half as many characters reach the same limit.
    std::string wide;
    wide.reserve(kMaxApiBody + 1);
    // kMaxApiBody / 2 = 10,485,760 copies of the two-byte sequence make exactly 20,971,520 bytes,
    // so a limit counted in characters would let twice as many bytes through.
    for (std::size_t i = 0; i < kMaxApiBody / 2; ++i) wide += "\xC3\xA7";
    EXPECT_EQ(api.request("/api/state", "PUT", wide).error, kConnectFailed);
    EXPECT_EQ(api.request("/api/state", "PUT", wide + "a").error, kBodyTooLarge);
}

// The test double reads its copy of the table: the two must not drift apart.
TEST(EndpointTable, JsonCopyEqualsTheTable) {
    std::ifstream in(TARVO_ENDPOINTS_JSON);
    ASSERT_TRUE(in) << TARVO_ENDPOINTS_JSON;
    const auto copy = nlohmann::json::parse(in);
    // Equal size plus a check at each index means the copy must list the same entries in the same
    // order.
    ASSERT_EQ(copy.size(), kEndpoints.size());
    for (std::size_t i = 0; i < kEndpoints.size(); ++i) {
        EXPECT_EQ(copy[i].at("method").get<std::string>(), kEndpoints[i].method) << i;
        EXPECT_EQ(copy[i].at("path").get<std::string>(), kEndpoints[i].path) << i;
        EXPECT_EQ(copy[i].at("bodyLimit").get<std::size_t>(), kEndpoints[i].body_limit) << i;
        // Caller::SignedIn is written as "signedIn" in the JSON; every other caller value is
        // expected as "anyone".
        EXPECT_EQ(copy[i].at("caller").get<std::string>(),
                  kEndpoints[i].caller == Caller::SignedIn ? "signedIn" : "anyone")
            << i;
    }
}

}  // namespace
}  // namespace tarvo
