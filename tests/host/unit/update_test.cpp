// Versions, minisign signatures and the release feed, without a network.
#include <gtest/gtest.h>
#include <sodium.h>

#include <string>

#include "test_signatures.h"
#include "updates/minisign.h"
#include "updates/semver.h"
#include "updates/update_service.h"

namespace tarvo {
namespace {

std::string base64(std::string_view bytes) {
    std::string out(sodium_base64_encoded_len(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    // sodium_base64_encoded_len counts a terminating NUL, so the buffer is one byte longer than
    // the text it holds.
    out.resize(out.size() - 1);  // the terminating NUL
    return out;
}

// Splits on '\n' without keeping it: "a\n\nb\n" gives {"a", "", "b"}, since a final newline adds
// no empty element, and a last line without a newline is kept whole.
std::vector<std::string> lines(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < text.size()) {
        const auto cut = text.find('\n', start);
        // When no newline is left, cut is npos and substr clamps the length to the rest of the
        // text.
        out.emplace_back(text.substr(start, cut - start));
        if (cut == std::string_view::npos) break;
        start = cut + 1;
    }
    return out;
}

// Ends every part with '\n', so join(lines(text)) gives text back whenever it is empty or ends in
// a newline.
std::string join(const std::vector<std::string>& parts) {
    std::string out;
    for (const auto& part : parts) out += part + "\n";
    return out;
}

TEST(SemVer, ParsesOnlySemanticVersions) {
    for (const char* good : {"1.1.1", "0.0.0", "10.20.30", "1.2.3-rc.1", "1.2.3-alpha-1", "1.2.3+build.007",
                             "1.2.3-0.a+x"})
        EXPECT_TRUE(parse_semver(good)) << good;
    // Refused: missing or extra parts, a v prefix, leading zeros in a number or numeric
    // pre-release part, an empty pre-release, build or dot-separated part, surrounding space, a
    // non-numeric part and a major too large to hold.
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "v1.2.3", "01.2.3", "1.2.3-", "1.2.3-01", "1.2.3+",
                            "1.2.3-a..b", " 1.2.3", "1.2.x", "99999999999999999999.0.0"})
        EXPECT_FALSE(parse_semver(bad)) << bad;
}

TEST(SemVer, OrdersByPrecedence) {
    // Each version ranks below the next one.
    const char* ascending[] = {"1.0.0-alpha", "1.0.0-alpha.1", "1.0.0-alpha.beta", "1.0.0-beta", "1.0.0-beta.2",
                               "1.0.0-beta.11", "1.0.0-rc.1", "1.0.0", "1.0.1", "1.1.1", "1.2.0", "1.10.0", "2.0.0"};
    // Numeric identifiers compare as numbers (beta.2 before beta.11), numbers rank below words, a
    // longer list wins when the shorter one is its prefix, and any pre-release ranks below its
    // release; each neighbouring pair is checked both ways.
    for (std::size_t i = 0; i + 1 < std::size(ascending); ++i) {
        const auto a = parse_semver(ascending[i]), b = parse_semver(ascending[i + 1]);
        ASSERT_TRUE(a && b);
        EXPECT_EQ(compare_semver(*a, *b), std::strong_ordering::less) << ascending[i] << " < " << ascending[i + 1];
        EXPECT_EQ(compare_semver(*b, *a), std::strong_ordering::greater);
    }
    // Build metadata takes no part in precedence, so +a and +b compare equal.
    EXPECT_EQ(compare_semver(*parse_semver("1.1.1+a"), *parse_semver("1.1.1+b")), std::strong_ordering::equal);
}

TEST(Minisign, AcceptsBothSignatureFormsOfTheConfiguredKey) {
    // The key setting is the base64 of the whole public key file text, not of the bare key line.
    const auto key = parse_minisign_public_key(base64(k_a_pub));
    ASSERT_TRUE(key.ok()) << key.error;
    for (const char* text : {k_prehashed_minisig, k_legacy_minisig}) {
        const auto signature = parse_minisign_signature(text);
        ASSERT_TRUE(signature.ok()) << signature.error;
        EXPECT_TRUE(minisign_verify(k_package_sh, *signature.value, *key.value));
    }
    // The parser records which of the two forms it read.
    EXPECT_TRUE(parse_minisign_signature(k_prehashed_minisig).value->prehashed);
    EXPECT_FALSE(parse_minisign_signature(k_legacy_minisig).value->prehashed);
}

TEST(Minisign, RefusesEveryOtherSignature) {
    const std::string key = base64(k_a_pub);
    const std::string package = k_package_sh;
    const auto good = lines(k_prehashed_minisig);

    // B's signature carrying A's key id: the id matches, the signature does not.
    auto forged = lines(k_other_minisig);
    {
        // The decoded line starts with a two-byte algorithm and an eight-byte key id, so bytes 2
        // to 9 are the id; they are overwritten here with the id from A's public key.
        std::string raw = *decode_base64(forged[1]);
        const std::string a_raw = *decode_base64(lines(k_a_pub)[1]);
        raw.replace(2, 8, a_raw.substr(2, 8));
        forged[1] = base64(raw);
    }
    auto comment = good;
    // Changing the trusted comment keeps the signature line valid but breaks the global signature,
    // which covers the comment.
    comment[2] = "trusted comment: tarvo 9.9.9";
    auto global = good;
    // The legacy file's global signature covers a different signature line, so it does not match
    // this one.
    global[3] = lines(k_legacy_minisig)[3];
    auto algorithm = good;
    {
        std::string raw = *decode_base64(algorithm[1]);
        // Overwriting the first byte makes the algorithm tag unknown.
        raw[0] = 'X';
        algorithm[1] = base64(raw);
    }
    std::string tampered = package;
    // Flips the lowest bit of the middle byte of the package.
    tampered[tampered.size() / 2] ^= 1;

    struct Case {
        const char* what;
        std::string package;
        std::string signature;
        std::string key;
    };
    // The last two cases show that the key setting must be base64 of the key file: free text and
    // the bare key line from the file are both refused.
    const Case cases[] = {
        {"wrong key (key id mismatch)", package, k_other_minisig, key},
        {"signature of another key under this key id", package, join(forged), key},
        {"verified against another key", package, k_prehashed_minisig, base64(k_b_pub)},
        {"tampered package", tampered, k_prehashed_minisig, key},
        {"tampered trusted comment", package, join(comment), key},
        {"global signature of another file", package, join(global), key},
        {"unknown algorithm", package, join(algorithm), key},
        {"missing signature", package, "", key},
        {"no untrusted comment", package, join({good[1], good[2], good[3]}), key},
        {"no trusted comment", package, join({good[0], good[1], good[3]}), key},
        {"truncated signature line", package, join({good[0], good[1].substr(0, 40), good[2], good[3]}), key},
        {"not base64", package, join({good[0], "***", good[2], good[3]}), key},
        {"text after the signature", package, join({good[0], good[1], good[2], good[3], "mais"}), key},
        {"malformed key setting", package, k_prehashed_minisig, "não é uma chave"},
        {"key setting of the bare key line", package, k_prehashed_minisig, lines(k_a_pub)[1]},
    };
    // Every case is refused while the untouched prehashed signature over the same package and key
    // passes, so each refusal comes from its one change.
    for (const Case& c : cases) EXPECT_FALSE(verify_update_signature(c.package, c.signature, c.key)) << c.what;
    EXPECT_TRUE(verify_update_signature(package, k_prehashed_minisig, key));
}

// A checker for running version 1.1.1 with A's key; the build result is checked with EXPECT and
// then dereferenced.
UpdateChecker checker() {
    UpdateServiceSettings settings;
    settings.endpoint = "https://atualizacoes.exemplo/velunda/latest.json";
    settings.pubkey = base64(k_a_pub);
    settings.install_mode = "passive";
    settings.current_version = "1.1.1";
    auto built = build_update_checker(settings, kUpdateTimeout);
    EXPECT_TRUE(built.ok()) << built.error;
    return *built.value;
}

// Builds {"version":"V"<extra>,"platforms":{"<this system's key>":<entry>}}; extra goes right
// after the version value and so must start with a comma.
std::string feed(const std::string& version, const std::string& entry, const std::string& extra = "") {
    return R"({"version":")" + version + R"(")" + extra + R"(,"platforms":{")" + update_platform_key() +
           R"(":)" + entry + "}}";
}

TEST(ReleaseFeed, OffersOnlyANewerReleaseForThisSystem) {
    // The feed carries the signature as base64 of the minisig text, while the found update holds
    // the decoded text.
    const std::string entry = R"({"url":"https://atualizacoes.exemplo/p.sh","signature":")" +
                              base64(k_prehashed_minisig) + R"("})";
    const auto found = read_release_feed(feed("1.2.0", entry, R"(,"notes":"Correções")"), checker());
    ASSERT_TRUE(found.ok()) << found.error;
    ASSERT_TRUE(found.value->has_value());
    EXPECT_EQ((*found.value)->version, "1.2.0");
    EXPECT_EQ((*found.value)->notes, "Correções");
    EXPECT_EQ((*found.value)->signature, k_prehashed_minisig);
    // The found update takes its deadline from the timeout given to build_update_checker.
    EXPECT_EQ((*found.value)->deadline, kUpdateTimeout);

    const auto without_notes = read_release_feed(feed("1.1.2", entry), checker());
    ASSERT_TRUE(without_notes.ok() && without_notes.value->has_value());
    EXPECT_EQ((*without_notes.value)->notes, "");

    // A version equal to or below 1.1.1 gives success with no update: a pre-release of 1.1.1 ranks
    // below it and +rebuild ranks equal.
    for (const char* version : {"1.1.1", "1.1.0", "1.1.1-rc.1", "0.9.0", "1.1.1+rebuild"}) {
        const auto none = read_release_feed(feed(version, entry), checker());
        ASSERT_TRUE(none.ok()) << version;
        EXPECT_FALSE(none.value->has_value()) << version;
    }

    const std::string other_platform =
        R"({"version":"2.0.0","platforms":{"windows-x86_64-nsis":{"url":"https://x/p","signature":"eA=="}}})";
    // Errors, unlike the no-update case: text that is not JSON, an array, no version, a version
    // that is not semver, only another platform's entry, an http package address, a missing or
    // non-base64 signature, and notes that are not a string.
    for (const std::string& bad :
         {std::string("não é json"), std::string("[]"), std::string(R"({"platforms":{}})"),
          feed("dois", entry), other_platform, feed("2.0.0", R"({"url":"http://x/p.sh","signature":"eA=="})"),
          feed("2.0.0", R"({"url":"https://x/p.sh"})"), feed("2.0.0", R"({"url":"https://x/p.sh","signature":"%%"})"),
          feed("2.0.0", entry, R"(,"notes":7)")})
        EXPECT_FALSE(read_release_feed(bad, checker()).ok()) << bad;
}

TEST(ReleaseFeed, CheckerNeedsUsableSettings) {
    UpdateServiceSettings settings = checker().settings;
    EXPECT_TRUE(build_update_checker(settings, kUpdateTimeout).ok());
    // An http endpoint, a file other than latest.json, a bare name and an empty string are all
    // refused.
    for (const char* endpoint : {"http://x/latest.json", "https://x/feed.json", "latest.json", ""}) {
        auto changed = settings;
        changed.endpoint = endpoint;
        EXPECT_FALSE(build_update_checker(changed, kUpdateTimeout).ok()) << endpoint;
    }
    auto bad_key = settings;
    bad_key.pubkey = "AAAA";
    EXPECT_FALSE(build_update_checker(bad_key, kUpdateTimeout).ok());
}

// The signed file name and version against the offered release: equal
// names, equal versions, newer than the running one.
TEST(SignedRelease, MustNameTheOfferedFileAndVersion) {
    // A trusted comment is tab-separated name:value fields; a field's value is what follows its
    // colon up to the next tab.
    const std::string_view release = "timestamp:1797451392\tfile:tarvo-1.2.0.sh\tversion:1.2.0";
    EXPECT_EQ(trusted_comment_field(release, "file"), "tarvo-1.2.0.sh");
    EXPECT_EQ(trusted_comment_field(release, "version"), "1.2.0");
    // Values may hold spaces, and a field without a colon, such as hashed, does not stop the
    // others being read.
    EXPECT_EQ(trusted_comment_field("timestamp:1797451392\tfile:tarvo 1.2.0.sh\thashed", "file"), "tarvo 1.2.0.sh");
    // No value is returned when the name is absent, its value is empty, it appears twice, or it
    // only ends a longer name such as xfile.
    for (const char* nameless : {"tarvo 9.0.0", "file:", "timestamp:1\tfile:a.sh\tfile:b.sh", "", "xfile:a.sh"})
        EXPECT_FALSE(trusted_comment_field(nameless, "file")) << nameless;
    EXPECT_FALSE(trusted_comment_field("timestamp:1\tfile:a.sh\thashed", "version"));

    struct Address {
        const char* url;
        const char* name;
    };
    // The name is the last path segment, with query and fragment dropped and percent escapes
    // decoded; an address ending in a slash or with no path gives an empty name.
    for (const Address& c : {Address{"https://x/rel/tarvo-1.2.0.sh", "tarvo-1.2.0.sh"},
                             Address{"https://x/rel/tarvo-1.2.0.sh?token=1#frag", "tarvo-1.2.0.sh"},
                             Address{"https://x/rel/tarvo%201.2.0.sh", "tarvo 1.2.0.sh"},
                             Address{"https://x/rel/", ""}, Address{"https://x", ""}, Address{"x", ""}})
        EXPECT_EQ(package_file_name(c.url), c.name) << c.url;

    // Builds a FoundUpdate with just an address, an offered version and the running version set.
    const auto offered = [](const char* url, const char* version, const char* running = "1.1.1") {
        FoundUpdate update;
        update.url = url;
        update.version = version;
        update.settings.current_version = running;
        return update;
    };
    struct Case {
        const char* what;
        const char* signature;
        FoundUpdate update;
        bool accepted;
    };
    // Acceptance needs the signed file name to equal the address's file name, the signed version
    // to equal the offered one, and that version to be newer than the running one. A renamed old
    // release fails whether it is offered under a false version or under its own older one.
    const Case cases[] = {
        {"the release itself", k_prehashed_minisig, offered("https://x/pacotes/package.sh", "1.2.0"), true},
        {"legacy form, address with a query", k_legacy_minisig, offered("https://x/pacotes/package.sh?v=2", "1.2.0"),
         true},
        {"another file name", k_prehashed_minisig, offered("https://x/pacotes/tarvo-9.9.9.sh", "1.2.0"), false},
        {"the old release under its own name, offered as 9.9.9", k_renamed_minisig,
         offered("https://x/pacotes/tarvo-1.0.0.sh", "9.9.9"), false},
        {"the old release as what it is, older than the running one", k_renamed_minisig,
         offered("https://x/pacotes/tarvo-1.0.0.sh", "1.0.0"), false},
        {"another version signed", k_older_minisig, offered("https://x/pacotes/package.sh", "1.2.0"), false},
        {"signed version not newer than the running one", k_prehashed_minisig,
         offered("https://x/pacotes/package.sh", "1.2.0", "1.2.0"), false},
        {"minisign's own comment: no version", k_unversioned_minisig, offered("https://x/pacotes/package.sh", "1.2.0"),
         false},
        {"no file named", k_nameless_minisig, offered("https://x/pacotes/package.sh", "1.2.0"), false},
        {"not a signature", "não é assinatura", offered("https://x/pacotes/package.sh", "1.2.0"), false},
    };
    for (const Case& c : cases) EXPECT_EQ(signature_names_release(c.signature, c.update), c.accepted) << c.what;
}

}  // namespace
}  // namespace tarvo
