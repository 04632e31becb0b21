#include "host/api_origin.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

struct OriginCase {
    const char* text;
    std::string_view reason;  // empty: accepted
};

class ApiOriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(ApiOriginTest, AcceptsOnlyABareHttpsOrigin) {
    const auto& c = GetParam();
    const auto result = check_api_origin(c.text);
    if (c.reason.empty()) {
        ASSERT_TRUE(result.ok()) << c.text << ": " << result.error;
    } else {
        ASSERT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.error, c.reason) << c.text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ApiOriginTest,
    ::testing::Values(OriginCase{"https://api.tarvo.com.br", ""}, OriginCase{"https://api.tarvo.com.br/", ""},
                      OriginCase{"https://api.tarvo.com.br:8443", ""}, OriginCase{"https://127.0.0.1:9/", ""},
                      OriginCase{"not a url", kOriginUnparsable}, OriginCase{"", kOriginUnparsable},
                      OriginCase{"https://", kOriginUnparsable},
                      OriginCase{"https://a%zz.com", kOriginUnparsable},
                      OriginCase{"https://api\xC3\xA9.com.br", kOriginUnparsable},
                      OriginCase{"https://bad host", kOriginUnparsable},
                      OriginCase{"https://[::1]:8443", ""},
                      OriginCase{"http://api.tarvo.com.br", kOriginNotHttps},
                      OriginCase{"ftp://api.tarvo.com.br", kOriginNotHttps},
                      OriginCase{"https://api.tarvo.com.br/v1", kOriginNotBare},
                      OriginCase{"https://api.tarvo.com.br/v1/", kOriginNotBare},
                      OriginCase{"https://api.tarvo.com.br?", kOriginNotBare},
                      OriginCase{"https://api.tarvo.com.br/?", kOriginNotBare},
                      OriginCase{"https://api.tarvo.com.br/?a=1", kOriginNotBare},
                      OriginCase{"https://api.tarvo.com.br/#", kOriginNotBare},
                      OriginCase{"https://api.tarvo.com.br/#top", kOriginNotBare},
                      OriginCase{"https://user@api.tarvo.com.br", kOriginNotBare},
                      OriginCase{"https://user:secret@api.tarvo.com.br/", kOriginNotBare},
                      OriginCase{"https://:secret@api.tarvo.com.br/", kOriginNotBare}));

TEST(ApiOrigin, KeepsTheTrailingSlashForm) {
    EXPECT_EQ(check_api_origin("https://api.tarvo.com.br").value->text, "https://api.tarvo.com.br/");
    EXPECT_EQ(check_api_origin("https://api.tarvo.com.br:8443/").value->text, "https://api.tarvo.com.br:8443/");
    EXPECT_EQ(check_api_origin("https://API.Tarvo.com.br").value->text, "https://api.tarvo.com.br/");
}

}  // namespace
}  // namespace tarvo
