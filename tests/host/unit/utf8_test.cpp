#include "common/utf8.h"

#include <gtest/gtest.h>

#include "host/vault.h"

namespace tarvo {
namespace {

TEST(Utf8Step, ReadsWellFormedCharactersAndMeasuresWhatIsNot) {
    struct Case {
        std::string text;
        char32_t point;
        std::size_t length;
        bool valid, cut;
    };
    const Case cases[] = {
        {"A", U'A', 1, true, false},
        {"\xC3\xA7", U'ç', 2, true, false},
        {"\xE2\x82\xAC", U'€', 3, true, false},
        {"\xF0\x9F\x98\x80", U'\U0001F600', 4, true, false},
        {"\x80", 0, 1, false, false},                  // a continuation alone
        {"\xC0\x80", 0, 1, false, false},              // overlong: C0 starts nothing
        {"\xE0\x80\x80", 0, 1, false, false},          // overlong three-byte form
        {"\xED\xA0\x80", 0, 1, false, false},          // a surrogate
        {"\xF4\x90\x80\x80", 0, 1, false, false},      // past U+10FFFF
        {"\xE2\x82" "A", 0, 2, false, false},          // broken off by another character
        {"\xE2\x82", 0, 2, false, true},               // broken off by the end of the text
        {"\xF0\x9F\x98", 0, 3, false, true},
    };
    for (const Case& c : cases) {
        const Utf8Step step = utf8_step(c.text, 0);
        EXPECT_EQ(step.valid, c.valid) << c.text;
        EXPECT_EQ(step.length, c.length) << c.text;
        EXPECT_EQ(step.cut, c.cut) << c.text;
        if (c.valid) {
            EXPECT_EQ(step.code_point, c.point) << c.text;
            std::string again;
            append_utf8(again, step.code_point);
            EXPECT_EQ(again, c.text);
        }
    }
}

TEST(Utf8Step, CountsCharactersAndUtf16Units) {
    EXPECT_EQ(utf8_length("a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"), 4u);
    EXPECT_EQ(utf16_units("a\xC3\xA7\xE2\x82\xAC\xF0\x9F\x98\x80"), 5u);  // the emoji is a surrogate pair
    EXPECT_EQ(utf16_units("ok\xED\xA0\x80"), std::nullopt);
    EXPECT_EQ(utf16_units("ok\xE2\x82"), std::nullopt);
}

}  // namespace
}  // namespace tarvo
