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
    EXPECT_NE(relay.find("send(\"" + std::string(kBytesPath) + "\" + token + '/' + offset + '/' + whole.length"),
              std::string::npos);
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

TEST(PieceAddresses, ReadTokenOffsetAndTotal) {
    const std::string token = fresh_token();
    struct Case {
        std::string text;
        bool ok;
        std::size_t offset, total;
    };
    const Case cases[] = {
        {token + "/0/10", true, 0, 10},
        {token + "/2621440/10485760", true, 2621440, 10485760},
        {token + "/0/0", true, 0, 0},
        {token + "/0", false, 0, 0},
        {token, false, 0, 0},
        {token + "/-1/10", false, 0, 0},
        {token + "/+1/10", false, 0, 0},
        {token + "/1/1e3", false, 0, 0},
        {token + "//10", false, 0, 0},
        {token + "/0/10/", false, 0, 0},
        {token + "/0/1234567890123456", false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto address = parse_piece_address(c.text);
        ASSERT_EQ(address.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(address->token, token);
        EXPECT_EQ(address->offset, c.offset) << c.text;
        EXPECT_EQ(address->total, c.total) << c.text;
    }
}

// The pieces of an array land in place in whatever order they come; the
// array is given out once, and only when every byte came exactly once.
TEST(ByteUploads, TakeAnArrayWhenEveryPieceCameOnce) {
    const std::string token = fresh_token();
    ByteUploads uploads(10);
    const auto post = [&](std::size_t offset, std::vector<std::uint8_t> bytes) {
        const auto place = uploads.piece(token, 7, offset);
        if (!place) return false;
        std::copy(bytes.begin(), bytes.end(), *place);
        return uploads.received(token, offset, bytes.size());
    };
    EXPECT_TRUE(post(4, {5, 6, 7}));
    EXPECT_TRUE(post(0, {1, 2}));
    EXPECT_FALSE(uploads.take(fresh_token())) << "an array no piece came for";
    EXPECT_FALSE(uploads.piece(fresh_token(), 4, 0)) << "a second array grew the uploads past the limit";
    EXPECT_TRUE(post(2, {3, 4}));
    EXPECT_EQ(uploads.room(), 3u);
    EXPECT_EQ(uploads.take(token), (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6, 7}));
    EXPECT_FALSE(uploads.take(token)) << "an array was given out twice";
    EXPECT_EQ(uploads.room(), 10u);

    const std::string empty = fresh_token();
    ASSERT_TRUE(uploads.piece(empty, 0, 0));
    EXPECT_TRUE(uploads.received(empty, 0, 0));
    EXPECT_EQ(uploads.take(empty), std::vector<std::uint8_t>{});
}

// Pieces that do not make the array exactly: the array is refused, and the
// room it held comes back.
TEST(ByteUploads, RefuseArraysWithGapsOverlapsOrForeignPieces) {
    struct Piece {
        std::size_t total, offset, length;
    };
    struct Case {
        const char* what;
        std::vector<Piece> pieces;
    };
    const Case cases[] = {
        {"a gap", {{6, 0, 2}, {6, 4, 2}}},
        {"the end missing", {{6, 0, 2}, {6, 2, 2}}},
        {"a piece into the next one", {{6, 2, 4}, {6, 0, 3}}},
        {"a piece over the previous one's end", {{6, 0, 3}, {6, 2, 4}}},
        {"the same offset twice", {{6, 0, 6}, {6, 0, 6}}},
        {"another total", {{6, 0, 3}, {8, 3, 5}}},
        {"an offset at the end", {{6, 0, 6}, {6, 6, 0}}},
        {"a piece past the end", {{6, 4, 3}}},
        {"larger than the limit", {{11, 0, 11}}},
    };
    for (const Case& c : cases) {
        ByteUploads uploads(10);
        const std::string token = fresh_token();
        for (const Piece& p : c.pieces) {
            const auto place = uploads.piece(token, p.total, p.offset);
            if (place) uploads.received(token, p.offset, p.length);
        }
        EXPECT_FALSE(uploads.take(token)) << c.what;
        EXPECT_EQ(uploads.room(), 10u) << c.what;
        EXPECT_EQ(uploads.size(), 0u) << c.what;
    }
    ByteUploads uploads(10);
    for (const std::string bad : {std::string(""), fresh_token().substr(1), fresh_token() + "0", std::string(32, 'G'),
                                  std::string(32, 'A'), "../" + fresh_token().substr(3)})
        EXPECT_FALSE(uploads.piece(bad, 1, 0)) << bad;
    // A dropped array refuses its later pieces; clearing frees everything.
    const std::string token = fresh_token();
    ASSERT_TRUE(uploads.piece(token, 4, 0));
    uploads.drop(token);
    EXPECT_FALSE(uploads.piece(token, 4, 2));
    EXPECT_EQ(uploads.room(), 10u);
    ASSERT_TRUE(uploads.piece(fresh_token(), 4, 0));
    uploads.clear();
    EXPECT_EQ(uploads.room(), 10u);
    EXPECT_EQ(uploads.size(), 0u);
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
