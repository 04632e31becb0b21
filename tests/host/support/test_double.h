#pragma once
// The API double over HTTPS with the build's throw-away certificates, and the
// API client that a new start of the program has (no cookies yet).
#include <gtest/gtest.h>

#include <memory>

#include "api_double.h"
#include "host/api_client.h"
#include "test_ca.h"

namespace tarvo::testing {

inline std::unique_ptr<ApiDouble> start_test_double() {
    return ApiDouble::start(TARVO_NODE, TARVO_API_DOUBLE_CLI, kTestServerCert, kTestServerKey, kTestCaPem);
}

inline std::shared_ptr<ApiClient> fresh_client(const ApiDouble& server) {
    HttpClientSettings settings;
    settings.origin_header = "https://tarvo.localhost";
    settings.extra_ca_pem = kTestCaPem;
    return std::make_shared<ApiClient>(
        ApiClient{*check_api_origin(server.url()).value, *build_http_client(settings).value});
}

// A suite sharing one double, put back to its seeded state before each test.
class DoubleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = start_test_double().release(); }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // Derived set-ups call this first and stop when IsSkipped().
    void SetUp() override {
        if (!server_) GTEST_SKIP() << "the API double is not available";
        server_->reset();
    }

    static inline ApiDouble* server_ = nullptr;
};

}  // namespace tarvo::testing
