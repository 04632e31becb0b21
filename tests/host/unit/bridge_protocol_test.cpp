#include "host/bridge_protocol.h"

#include <gtest/gtest.h>

#include "common/endpoints.h"
#include "host/api_client.h"
#include "host/bridge_scripts.h"
#include "host/command_call.h"

#include <optional>
#include <string>
#include <vector>

namespace tarvo {
namespace {

// Hands out every part of `text` as the isolated world would ask for them.
std::vector<ReplyPart> all_parts(LongReplies& replies, std::string text) {
    std::vector<ReplyPart> parts{replies.start(std::move(text))};
    while (!parts.back().next.empty()) {
        auto next = replies.next(parts.back().next);
        if (!next) {
            ADD_FAILURE() << "token lost halfway";
            break;
        }
        parts.push_back(*next);
    }
    return parts;
}

// The scripts are files of their own that name the host's values; the host
// writes every one of them in, so the page and the host share one wording.
TEST(BridgeScripts, CarryTheHostsValuesAndSentences) {
    const std::string relay(page_relay_script()), channel(isolated_channel_script());
    for (const std::string* script : {&relay, &channel}) {
        EXPECT_EQ(script->find("HOST_"), std::string::npos) << *script;
        EXPECT_NE(script->find("})();"), std::string::npos);
    }
    for (const std::string_view sentence : {kBodyTooLarge, kArgumentsNotSent, kInvalidReply})
        EXPECT_NE(relay.find("\"" + std::string(sentence) + "\""), std::string::npos) << sentence;
    for (const std::string_view sentence : {kChannelUnavailable, kDroppedAnswer})
        EXPECT_NE(channel.find("\"" + std::string(sentence) + "\""), std::string::npos) << sentence;
    EXPECT_NE(relay.find("const MAX_API_BODY = " + std::to_string(kMaxApiBody) + ";"), std::string::npos);
    EXPECT_NE(channel.find("const PART = " + std::to_string(kMessagePart) + ";"), std::string::npos);
    EXPECT_NE(channel.find("\"" + std::string(kCallPart) + "\" + '\\n'"), std::string::npos);
    EXPECT_NE(relay.find("\"" + std::string(kCallBytes) + "\" + '\\n'"), std::string::npos);
    EXPECT_NE(relay.find("send(\"" + std::string(kBytesPath) + "\" + token"), std::string::npos);
}

TEST(LongReplies, HandsOutTheWholeTextInPartsUnderOneToken) {
    LongReplies replies;
    const std::string text = std::string(kReplyPart * 2, 'a') + std::string(kReplyPart / 2, 'b');
    const auto parts = all_parts(replies, text);
    ASSERT_EQ(parts.size(), 3u);
    std::string joined;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        EXPECT_LE(parts[i].part.size(), kReplyPart);
        if (i + 1 < parts.size()) EXPECT_EQ(parts[i].next, parts[0].next);
        joined += parts[i].part;
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(replies.size(), 0u) << "a finished answer is forgotten";
    EXPECT_FALSE(replies.next(parts[0].next)) << "its token answers nothing afterwards";
}

TEST(LongReplies, CutsOnlyBetweenCharacters) {
    // Two- and four-byte characters straddling each part boundary.
    for (const std::string character : {"é", "😀"}) {
        LongReplies replies;
        std::string text(kReplyPart - 1, 'x');
        while (text.size() < kReplyPart * 3) text += character;
        const auto parts = all_parts(replies, text);
        std::string joined;
        for (const auto& part : parts) {
            ASSERT_FALSE(part.part.empty());
            EXPECT_NE(static_cast<unsigned char>(part.part.front()) & 0xC0, 0x80) << "part starts inside a character";
            joined += part.part;
        }
        EXPECT_EQ(joined, text);
    }
}

TEST(LongReplies, UnknownOrClearedTokensAnswerNothing) {
    LongReplies replies;
    EXPECT_FALSE(replies.next("no-such-token"));
    const ReplyPart first = replies.start(std::string(kReplyPart * 2, 'z'));
    ASSERT_FALSE(first.next.empty());
    replies.clear();
    EXPECT_FALSE(replies.next(first.next));
}

TEST(BridgeTokens, AreFreshHexadecimal) {
    const std::string a = fresh_token(), b = fresh_token();
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(a.find_first_not_of("0123456789abcdef"), std::string::npos) << a;
    EXPECT_NE(a, b);
}

TEST(ByteUploads, KeepEachTokensFirstUploadForOneTake) {
    const std::string token = fresh_token(), other = fresh_token();
    ByteUploads uploads(10);
    EXPECT_TRUE(uploads.put(token, {1, 2, 3}));
    EXPECT_FALSE(uploads.put(token, {9})) << "a second upload replaced the first";
    for (const std::string bad : {std::string(""), token.substr(1), token + "0", std::string(32, 'G'),
                                  std::string(32, 'A'), "../" + token.substr(3)})
        EXPECT_FALSE(uploads.put(bad, {1})) << bad;
    EXPECT_FALSE(uploads.put(other, std::vector<std::uint8_t>(8))) << "the uploads grew past the limit";
    EXPECT_TRUE(uploads.put(other, std::vector<std::uint8_t>(7)));
    EXPECT_EQ(uploads.take(token), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_FALSE(uploads.take(token)) << "an upload was given out twice";
    EXPECT_EQ(uploads.room(), 3u);
    uploads.clear();
    EXPECT_FALSE(uploads.take(other));
    EXPECT_EQ(uploads.room(), 10u);
}

// A long array comes in pieces: they join in the order the call names them,
// and a call naming a piece that never came takes the others all the same.
TEST(ByteUploads, JoinPiecesInTheOrderNamed) {
    struct Case {
        std::vector<std::vector<std::uint8_t>> pieces;  // uploaded under tokens 0, 1, …
        std::vector<int> named;                        // every piece at least once; -1: a token never uploaded
        std::optional<std::vector<std::uint8_t>> joined;
    };
    const Case cases[] = {
        {{{1, 2}}, {0}, std::vector<std::uint8_t>{1, 2}},
        {{{1, 2}, {3}, {}, {4, 5}}, {0, 1, 2, 3}, std::vector<std::uint8_t>{1, 2, 3, 4, 5}},
        {{{1}, {2}, {3}}, {2, 0, 1}, std::vector<std::uint8_t>{3, 1, 2}},
        {{{1}, {2}}, {0, -1, 1}, std::nullopt},
        {{{1}, {2}}, {0, 1, 0}, std::nullopt},
    };
    for (const Case& c : cases) {
        ByteUploads uploads(100);
        std::vector<std::string> tokens;
        for (const auto& piece : c.pieces) {
            tokens.push_back(fresh_token());
            ASSERT_TRUE(uploads.put(tokens.back(), piece));
        }
        std::string named;
        for (const int i : c.named) named += (named.empty() ? "" : "+") + (i < 0 ? fresh_token() : tokens[i]);
        EXPECT_EQ(uploads.take_joined(named), c.joined) << named;
        EXPECT_EQ(uploads.size(), 0u) << "a named piece stayed behind: " << named;
        EXPECT_EQ(uploads.room(), 100u) << named;
    }
}

TEST(LongCalls, RefusesMalformedParts) {
    for (const char* part : {"", "token", "token\n", "token\n1", "token\n1x", "token\n10text"}) {
        LongCalls calls;
        EXPECT_EQ(calls.receive(part).kind, CallPart::Kind::Invalid) << part;
        EXPECT_EQ(calls.size(), 0u) << part;
    }
}

TEST(LongCalls, PutsEachTokensPartsTogetherApart) {
    LongCalls calls;
    EXPECT_EQ(calls.receive("t\n0\nsave_doc").kind, CallPart::Kind::Pending);
    EXPECT_EQ(calls.receive("u\n0\nother").kind, CallPart::Kind::Pending);
    EXPECT_EQ(calls.receive("t\n0\nument\n{\"a\"").kind, CallPart::Kind::Pending);
    const CallPart whole = calls.receive("t\n1\n:1}");
    EXPECT_EQ(whole.kind, CallPart::Kind::Complete);
    EXPECT_EQ(whole.whole, "save_document\n{\"a\":1}");
    EXPECT_EQ(calls.size(), 1u) << "the other call is still open";
    const CallPart empty_last = calls.receive("u\n1\n");
    EXPECT_EQ(empty_last.kind, CallPart::Kind::Complete);
    EXPECT_EQ(empty_last.whole, "other");
}

TEST(LongCalls, DropsACallThatGrowsPastTheLimit) {
    LongCalls calls(5);
    EXPECT_EQ(calls.receive("t\n0\nabc").kind, CallPart::Kind::Pending);
    EXPECT_EQ(calls.receive("t\n0\ndef").kind, CallPart::Kind::TooLarge);
    EXPECT_EQ(calls.size(), 0u);
    const CallPart fresh = calls.receive("t\n1\nabcde");  // the same token starts over
    EXPECT_EQ(fresh.kind, CallPart::Kind::Complete);
    EXPECT_EQ(fresh.whole, "abcde");
}

}  // namespace
}  // namespace tarvo
