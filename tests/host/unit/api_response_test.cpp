#include "host/api_response.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

struct LossyCase {
    std::string in;
    std::string out;
};

class LossyUtf8Test : public ::testing::TestWithParam<LossyCase> {};

TEST_P(LossyUtf8Test, ReplacesEachInvalidSequence) { EXPECT_EQ(lossy_utf8(GetParam().in), GetParam().out); }

const std::string R = "\xEF\xBF\xBD";

INSTANTIATE_TEST_SUITE_P(
    Table, LossyUtf8Test,
    ::testing::Values(LossyCase{"plain", "plain"}, LossyCase{"Gest\xC3\xA3o", "Gest\xC3\xA3o"},
                      LossyCase{"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"}, LossyCase{"a\xFF" "b", "a" + R + "b"},
                      LossyCase{"\xC3", R}, LossyCase{"\xE2\x82", R}, LossyCase{"\xE2\x82" "a", R + "a"},
                      LossyCase{"\xF0\x9F\x98", R}, LossyCase{"\xC0\xAF", R + R},
                      LossyCase{"\xED\xA0\x80", R + R + R}, LossyCase{"\xF4\x90\x80\x80", R + R + R + R},
                      LossyCase{"\x80\x80", R + R}, LossyCase{std::string("a\0b", 3), std::string("a\0b", 3)}));

TEST(ContentType, VisibleAsciiOrPlain) {
    EXPECT_EQ(content_type_or_plain(std::nullopt), "text/plain");
    EXPECT_EQ(content_type_or_plain(std::string("application/json; charset=utf-8")),
              "application/json; charset=utf-8");
    EXPECT_EQ(content_type_or_plain(std::string("")), "");
    EXPECT_EQ(content_type_or_plain(std::string("text/html;\tq=1")), "text/html;\tq=1");
    EXPECT_EQ(content_type_or_plain(std::string("text/h\xC3\xA9ml")), "text/plain");
    EXPECT_EQ(content_type_or_plain(std::string("text/\x7Fhtml")), "text/plain");
    EXPECT_EQ(content_type_or_plain(std::string("text/\x01html")), "text/plain");
}

TEST(ApiResponseJson, KeyOrderAndMinimalEscaping) {
    ApiResponse response{500, "<p class=\"x\">a\\b\n\t\x01\x7F Gest\xC3\xA3o \xF0\x9F\x98\x80</p>", "text/html"};
    EXPECT_EQ(to_json(response),
              "{\"status\":500,\"body\":\"<p class=\\\"x\\\">a\\\\b\\n\\t\\u0001\x7F Gest\xC3\xA3o "
              "\xF0\x9F\x98\x80</p>\",\"contentType\":\"text/html\"}");
    EXPECT_EQ(to_json({204, "", "text/plain"}), R"({"status":204,"body":"","contentType":"text/plain"})");
}

// Chunks cut inside characters and escapes give the one-shot encoding.
TEST(AnswerEncoder, ChunksCutAnywhereGiveTheWholeEncoding) {
    const std::string body = "{\"nome\":\"Jo\xC3\xA3o\"}\n\xF0\x9F\x98\x80 \xE2\x82 \xFF\xC3";
    const std::string expected = to_json({200, lossy_utf8(body), "application/json"});
    for (std::size_t size = 1; size <= body.size(); ++size) {
        AnswerEncoder encoder;
        encoder.start(200, body.size());
        for (std::size_t at = 0; at < body.size(); at += size) encoder.append(std::string_view(body).substr(at, size));
        EXPECT_EQ(encoder.finish("application/json"), expected) << "chunks of " << size;
    }
    AnswerEncoder empty;
    empty.start(204);
    EXPECT_EQ(empty.finish("text/plain"), to_json({204, "", "text/plain"}));
}

}  // namespace
}  // namespace tarvo
