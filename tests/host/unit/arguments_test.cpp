#include "host/arguments.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <algorithm>
#include <string>

#include "host/documents.h"

namespace tarvo {
namespace {

struct BytesCase {
    const char* json;
    std::vector<std::uint8_t> bytes;  // expected when accepted
    const char* refusal;              // substring of the message; nullptr: accepted
};

class ByteArrayTest : public ::testing::TestWithParam<BytesCase> {};

TEST_P(ByteArrayTest, FollowsTheByteArrayRules) {
    const auto& c = GetParam();
    auto args = parse_arguments(std::string("{\"name\":\"a.pdf\",\"bytes\":") + c.json + "}");
    ASSERT_TRUE(args.ok()) << c.json << ": " << args.error;
    auto bytes = read_bytes(*args.value, "save_document", "bytes");
    if (!c.refusal) {
        ASSERT_TRUE(bytes.ok()) << c.json << ": " << bytes.error;
        EXPECT_EQ(*bytes.value, c.bytes);
    } else {
        ASSERT_FALSE(bytes.ok()) << c.json;
        EXPECT_NE(bytes.error.find("save_document"), std::string::npos) << bytes.error;
        EXPECT_NE(bytes.error.find("\"bytes\""), std::string::npos) << bytes.error;
        EXPECT_NE(bytes.error.find(c.refusal), std::string::npos) << bytes.error;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ByteArrayTest,
    ::testing::Values(BytesCase{"[37, 80, 68, 70, 45]", {37, 80, 68, 70, 45}, nullptr},
                      BytesCase{"[]", {}, nullptr}, BytesCase{"[0,255]", {0, 255}, nullptr},
                      BytesCase{" [ 1 , 2 ] ", {1, 2}, nullptr}, BytesCase{"[256]", {}, "acima de 255"},
                      BytesCase{"[99999999999999999999999]", {}, "acima de 255"},
                      BytesCase{"[-1]", {}, "negativo"}, BytesCase{"[-0]", {}, "negativo"},
                      BytesCase{"[1.5]", {}, "fração ou expoente"}, BytesCase{"[1.0]", {}, "fração ou expoente"},
                      BytesCase{"[1e2]", {}, "fração ou expoente"}, BytesCase{"[1E0]", {}, "fração ou expoente"},
                      BytesCase{"[\"1\"]", {}, "não é número"}, BytesCase{"[null]", {}, "não é número"},
                      BytesCase{"[[1]]", {}, "não é número"}, BytesCase{"[1, true]", {}, "não é número"},
                      // The first element that is no byte names the refusal; the rest is still JSON.
                      BytesCase{"[1, {\"a\":[2]}, 3]", {}, "não é número"},
                      BytesCase{"[300, -1, 1.5]", {}, "acima de 255"},
                      BytesCase{"\"AQID\"", {}, "lista de bytes"}, BytesCase{"{}", {}, "lista de bytes"},
                      BytesCase{"null", {}, "lista de bytes"}));

// The compact form the bridge sends: {"$bytes": standard base64 with padding}.
INSTANTIATE_TEST_SUITE_P(
    Base64, ByteArrayTest,
    ::testing::Values(BytesCase{R"({"$bytes":"JVBERi0="})", {37, 80, 68, 70, 45}, nullptr},
                      BytesCase{R"({"$bytes":""})", {}, nullptr},
                      BytesCase{R"({"$bytes":"/w=="})", {255}, nullptr},
                      BytesCase{R"({"$bytes":"+/8A"})", {0xFB, 0xFF, 0x00}, nullptr},
                      BytesCase{R"( { "$bytes" : "AAEC" } )", {0, 1, 2}, nullptr},
                      // Escapes are JSON's business: the decoded text is what counts.
                      BytesCase{R"({"$bytes":"\u0041QID"})", {1, 2, 3}, nullptr},
                      BytesCase{R"({"\u0024bytes":"AQID"})", {1, 2, 3}, nullptr},
                      BytesCase{R"({"$bytes":"AQI"})", {}, "base64 malformados"},
                      BytesCase{R"({"$bytes":"AQI*"})", {}, "base64 malformados"},
                      BytesCase{R"({"$bytes":"AB=="})", {}, "base64 malformados"},  // bits left over
                      BytesCase{R"({"$bytes":"A==="})", {}, "base64 malformados"},
                      BytesCase{R"({"$bytes":"AQ==AQ=="})", {}, "base64 malformados"},
                      BytesCase{R"({"$bytes":"AQ ID"})", {}, "base64 malformados"},
                      BytesCase{R"({"$bytes":"AQ\nID"})", {}, "base64 malformados"},
                      BytesCase{R"({"$bytes":"AQ-_"})", {}, "base64 malformados"},  // the URL alphabet
                      BytesCase{R"({"$bytes":[1]})", {}, "esperada uma lista de bytes"},
                      BytesCase{R"({"$bytes":"AQID","x":1})", {}, "esperada uma lista de bytes"},
                      BytesCase{R"({"base64":"AQID"})", {}, "esperada uma lista de bytes"},
                      // A repeated key: the last one counts, as in any JSON object.
                      BytesCase{R"({"$bytes":1,"$bytes":"AQID"})", {1, 2, 3}, nullptr},
                      BytesCase{R"({"$bytes":"AQID","$bytes":{"a":"AQID"}})", {}, "esperada uma lista de bytes"},
                      BytesCase{R"({"$bytes":{"$bytes":"AQID"}})", {}, "esperada uma lista de bytes"}));

TEST(ByteArray, Base64RoundTripsEveryByteValue) {
    std::vector<std::uint8_t> original(3 * 256 + 2);  // not a multiple of three: padding at the end
    for (std::size_t i = 0; i < original.size(); ++i) original[i] = static_cast<std::uint8_t>((i * 7) % 256);
    std::string encoded(sodium_base64_ENCODED_LEN(original.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(encoded.data(), encoded.size(), original.data(), original.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    encoded.pop_back();  // the terminating NUL
    auto args = parse_arguments(R"({"name":"a.pdf","bytes":{"$bytes":")" + encoded + "\"}}");
    ASSERT_TRUE(args.ok()) << args.error;
    auto bytes = read_bytes(*args.value, "save_document", "bytes");
    ASSERT_TRUE(bytes.ok()) << bytes.error;
    EXPECT_EQ(*bytes.value, original);
    EXPECT_EQ(*read_string(*args.value, "save_document", "name").value, "a.pdf");
}

// The largest document is accepted and one byte more refused, in either form.
TEST(ByteArray, Base64DocumentsMeetTheSameSizeLimit) {
    for (const std::size_t size : {kMaxDocumentSize, kMaxDocumentSize + 1}) {
        std::vector<std::uint8_t> document(size, 'x');
        std::copy_n("%PDF-", 5, document.begin());
        std::string json = R"({"name":"a.pdf","bytes":{"$bytes":")";
        const std::size_t at = json.size();
        json.resize(at + sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL));
        sodium_bin2base64(json.data() + at, json.size() - at, document.data(), size, sodium_base64_VARIANT_ORIGINAL);
        json.pop_back();
        json += "\"}}";
        document = {};
        auto args = parse_arguments(json);
        ASSERT_TRUE(args.ok());
        auto bytes = read_bytes(*args.value, "save_document", "bytes");
        ASSERT_TRUE(bytes.ok()) << bytes.error;
        ASSERT_EQ(bytes.value->size(), size);
        auto checked = validate_document("a.pdf", *bytes.value);
        EXPECT_EQ(checked.ok() ? *checked.value : checked.error,
                  size == kMaxDocumentSize ? "a.pdf" : std::string(kDocumentTooLarge));
    }
}

TEST(ByteArray, MissingKeyIsRefused) {
    auto args = parse_arguments(R"({"name":"a.pdf"})");
    ASSERT_TRUE(args.ok());
    auto bytes = read_bytes(*args.value, "save_document", "bytes");
    ASSERT_FALSE(bytes.ok());
    EXPECT_NE(bytes.error.find("ausente"), std::string::npos);
}

TEST(ByteArray, SeveralMegabytesArriveWhole) {
    constexpr std::size_t kSize = 5 * 1024 * 1024 + 7;  // past the reserve-ahead bound
    std::string json = "{\"bytes\":[";
    for (std::size_t i = 0; i < kSize; ++i) {
        if (i) json += ',';
        json += std::to_string(i % 256);
    }
    json += "]}";
    auto args = parse_arguments(json);
    ASSERT_TRUE(args.ok());
    auto bytes = read_bytes(*args.value, "save_document", "bytes");
    ASSERT_TRUE(bytes.ok()) << bytes.error;
    ASSERT_EQ(bytes.value->size(), kSize);
    for (std::size_t i = 0; i < kSize; i += 99991) ASSERT_EQ((*bytes.value)[i], i % 256);
    EXPECT_EQ(bytes.value->back(), (kSize - 1) % 256);
}

// Each row: the arguments, the reader and whether it accepts.
struct ReaderCase {
    const char* json;
    enum { String, OptionalString, Bool } reader;
    bool accepted;
    const char* value;  // for strings: expected text; "<none>" for an absent optional
};

class ReaderTest : public ::testing::TestWithParam<ReaderCase> {};

TEST_P(ReaderTest, AcceptsOnlyItsType) {
    const auto& c = GetParam();
    auto args = parse_arguments(c.json);
    ASSERT_TRUE(args.ok()) << c.json;
    switch (c.reader) {
        case ReaderCase::String: {
            auto v = read_string(*args.value, "api_request", "path");
            ASSERT_EQ(v.ok(), c.accepted) << c.json << " " << v.error;
            if (c.accepted) EXPECT_EQ(*v.value, c.value);
            else EXPECT_NE(v.error.find("api_request"), std::string::npos);
            break;
        }
        case ReaderCase::OptionalString: {
            auto v = read_optional_string(*args.value, "api_request", "body");
            ASSERT_EQ(v.ok(), c.accepted) << c.json << " " << v.error;
            if (c.accepted) EXPECT_EQ(v.value->value_or("<none>"), c.value);
            break;
        }
        case ReaderCase::Bool: {
            auto v = read_bool(*args.value, "desktop_login", "remember");
            ASSERT_EQ(v.ok(), c.accepted) << c.json << " " << v.error;
            if (c.accepted) EXPECT_EQ(*v.value, std::string(c.value) == "true");
            break;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, ReaderTest,
    ::testing::Values(
        ReaderCase{R"({"path":"/api/health"})", ReaderCase::String, true, "/api/health"},
        ReaderCase{R"({"path":"caf\u00e9 \"x\" \ud83d\ude00"})", ReaderCase::String, true, "café \"x\" 😀"},
        ReaderCase{R"({})", ReaderCase::String, false, ""},
        ReaderCase{R"({"path":null})", ReaderCase::String, false, ""},
        ReaderCase{R"({"path":5})", ReaderCase::String, false, ""},
        ReaderCase{R"({"path":["/api"]})", ReaderCase::String, false, ""},
        ReaderCase{R"({"path":"a","path":"b"})", ReaderCase::String, true, "b"},
        ReaderCase{R"({"body":"{}"})", ReaderCase::OptionalString, true, "{}"},
        ReaderCase{R"({"body":""})", ReaderCase::OptionalString, true, ""},
        ReaderCase{R"({})", ReaderCase::OptionalString, true, "<none>"},
        ReaderCase{R"({"body":null})", ReaderCase::OptionalString, true, "<none>"},
        ReaderCase{R"({"body":12})", ReaderCase::OptionalString, false, ""},
        ReaderCase{R"({"body":{"a":1}})", ReaderCase::OptionalString, false, ""},
        ReaderCase{R"({"remember":true})", ReaderCase::Bool, true, "true"},
        ReaderCase{R"({"remember":false})", ReaderCase::Bool, true, "false"},
        ReaderCase{R"({})", ReaderCase::Bool, false, ""},
        ReaderCase{R"({"remember":null})", ReaderCase::Bool, false, ""},
        ReaderCase{R"({"remember":"true"})", ReaderCase::Bool, false, ""},
        ReaderCase{R"({"remember":1})", ReaderCase::Bool, false, ""}));

TEST(Arguments, RefusesWhatIsNoJsonObject) {
    for (const char* text : {"", "[]", "null", "\"x\"", "{", "{\"a\":}", "{\"a\":1,}", "{\"a\":01}",
                             "{\"a\":[1,]}", "{\"a\":[1 2]}", "{\"a\":tru}", "{} x", "{\"a\":\"\\x\"}",
                             "{\"a\":[1.]}", "{\"a\":[-]}", "{\"a\":{\"b\":]}}"})
        EXPECT_FALSE(parse_arguments(text).ok()) << text;
    // A NUL byte inside a value, which a reader stopping at NUL would miss.
    EXPECT_FALSE(parse_arguments(std::string_view("{\"a\":1\0" "1}", 9)).ok());
    EXPECT_FALSE(parse_arguments(std::string_view("{\"a\":\"x\0\"}", 10)).ok());
    // A byte-order mark before a value, which the JSON library would skip.
    EXPECT_FALSE(parse_arguments("{\"path\":\xEF\xBB\xBF\"/api/state\"}").ok());
    EXPECT_FALSE(parse_arguments("{\"a\":\xEF\xBB\xBF" "1}").ok());
    EXPECT_FALSE(parse_arguments("\xEF\xBB\xBF{}").ok());
    EXPECT_FALSE(parse_arguments(std::string_view("{}\0x", 4)).ok());
    // Text that is no Unicode: lone surrogates, ill-formed UTF-8, in keys and values.
    for (const char* text : {R"({"a":"\ud800"})", R"({"a":"\udc00x"})", R"({"\ud800":1})",
                             R"({"a":["\udfff"]})", "{\"a\":\"\xC3\"}", "{\"a\":\"\xED\xA0\x80\"}"})
        EXPECT_FALSE(parse_arguments(text).ok()) << text;
}

TEST(Arguments, ReadsEachMemberOnceTheLastOfRepeatedKeys) {
    auto args = parse_arguments(R"({"a":"x","b":{"c":[1,{"d":null}]},"a":"\ud83d\ude00\u0000"})");
    ASSERT_TRUE(args.ok()) << args.error;
    EXPECT_EQ(*read_string(*args.value, "c", "a").value, std::string("\xF0\x9F\x98\x80\0", 5));
    EXPECT_EQ(read_string(*args.value, "c", "b").error, argument_message("c", "b", "esperado um texto"));
}

// Byte arrays that came as binary join the text's members under their keys;
// anything that would give one key two values, or a key no text, is refused.
TEST(Arguments, BinaryByteArraysJoinTheTextOnce) {
    const auto with = [](std::string keys, std::size_t count) {
        BinaryArguments binary;
        binary.keys = std::move(keys);
        for (std::size_t i = 0; i < count; ++i) binary.values.push_back({static_cast<std::uint8_t>(i), 37});
        return binary;
    };
    auto args = parse_arguments(R"({"name":"a.pdf"})", with(R"(["bytes","b\u00e7"])", 2));
    ASSERT_TRUE(args.ok()) << args.error;
    EXPECT_EQ(*read_string(*args.value, "save_document", "name").value, "a.pdf");
    EXPECT_EQ(*read_bytes(*args.value, "save_document", "bytes").value, (std::vector<std::uint8_t>{0, 37}));
    EXPECT_EQ(*read_bytes(*args.value, "save_document", "b\xC3\xA7").value, (std::vector<std::uint8_t>{1, 37}));
    // A byte array where a text is read is refused as before.
    auto body = parse_arguments(R"({"path":"/api/state","method":"PUT"})", with(R"(["body"])", 1));
    ASSERT_TRUE(body.ok()) << body.error;
    EXPECT_EQ(read_optional_string(*body.value, "api_request", "body").error,
              argument_message("api_request", "body", "esperado um texto ou null"));

    const struct {
        const char* text;
        const char* keys;
        std::size_t count;
    } refused[] = {
        {R"({"bytes":[1]})", R"(["bytes"])", 1},  // the text holds the key already
        {R"({})", R"(["bytes","bytes"])", 2},     // one key twice
        {R"({})", R"(["bytes"])", 2},             // more arrays than keys
        {R"({})", R"(["a","b"])", 1},             // more keys than arrays
        {R"({})", R"([1])", 1},                   // a key that is no text
        {R"({})", R"({"bytes":0})", 1},           // keys that are no list
        {R"({})", R"(["\ud800"])", 1},            // a lone surrogate
        {R"({})", "[\"bytes\"", 1},               // no JSON
        {R"({})", "\xEF\xBB\xBF[\"bytes\"]", 1},  // a byte-order mark
        {R"([])", R"(["bytes"])", 1},             // the text no object
    };
    for (const auto& c : refused)
        EXPECT_FALSE(parse_arguments(c.text, with(c.keys, c.count)).ok()) << c.text << " " << c.keys;
}

}  // namespace
}  // namespace tarvo
