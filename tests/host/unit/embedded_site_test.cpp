/*
 * Checks how the embedded site answers a request path. resolve_file picks a stored file, falling
 * back to /index.html for unknown paths, and serve_file returns that file's decompressed body and
 * content type. For pages only, serve_file also returns a policy and writes a fresh style nonce
 * into the body. One AppContext from build_context is shared by every test through fixture(), and
 * build_policy is checked on its own against that context's script hashes.
 */
#include "host/embedded_site.h"

#include <gtest/gtest.h>

#include <regex>

namespace tarvo {
namespace {

// The function-local static is built on the first call and reused, so build_context runs once for
// this file's tests and they all see the same hashes.
const AppContext& fixture() {
    static const AppContext context = build_context();
    return context;
}

struct FallbackCase {
    const char* request;
    const char* served;
};

class FallbackTest : public ::testing::TestWithParam<FallbackCase> {};

TEST_P(FallbackTest, ResolvesInOrder) {
    const EmbeddedFile* file = resolve_file(fixture(), GetParam().request);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->path, GetParam().served) << GetParam().request;
}

// Empty and "/" both give /index.html; /about finds /about.html and /guide finds
// /guide/index.html, while a page route such as /funcionarios/lista and even a missing asset fall
// back to /index.html.
INSTANTIATE_TEST_SUITE_P(Table, FallbackTest,
                         ::testing::Values(FallbackCase{"", "/index.html"}, FallbackCase{"/", "/index.html"},
                                           FallbackCase{"/index.html", "/index.html"},
                                           FallbackCase{"/assets/app.js", "/assets/app.js"},
                                           FallbackCase{"/about", "/about.html"},
                                           FallbackCase{"/about.html", "/about.html"},
                                           FallbackCase{"/guide", "/guide/index.html"},
                                           FallbackCase{"/funcionarios/lista", "/index.html"},
                                           FallbackCase{"/assets/missing.js", "/index.html"},
                                           FallbackCase{"/_redirects", "/_redirects"}));

TEST(EmbeddedSite, ContentTypesFollowTheFile) {
    EXPECT_EQ(serve_file(fixture(), "/assets/app.js")->content_type, "text/javascript");
    EXPECT_EQ(serve_file(fixture(), "/")->content_type, "text/html");
    EXPECT_EQ(serve_file(fixture(), "/_redirects")->content_type, "text/plain");
}

TEST(EmbeddedSite, DecompressesTheEmbeddedContent) {
    const auto served = serve_file(fixture(), "/assets/app.js");
    ASSERT_TRUE(served);
    EXPECT_NE(served->body.find("Olá, página de teste"), std::string::npos);
    EXPECT_FALSE(served->policy) << "policies go with pages only";
}

TEST(EmbeddedSite, PageGetsAFreshStyleNonceMatchingItsPolicy) {
    const auto first = serve_file(fixture(), "/");
    const auto second = serve_file(fixture(), "/");
    ASSERT_TRUE(first && second && first->policy);
    // The placeholder must be gone from the body; the regex then captures the decimal nonce that
    // replaced it so the policy can be searched for the same value.
    EXPECT_EQ(first->body.find(kStyleNoncePlaceholder), std::string::npos);
    std::smatch match;
    ASSERT_TRUE(std::regex_search(first->body, match, std::regex("nonce=\"([0-9]+)\"")));
    const std::string nonce = match[1];
    EXPECT_NE(first->policy->find("'nonce-" + nonce + "'"), std::string::npos) << *first->policy;
    EXPECT_NE(first->body, second->body) << "each answer draws a new nonce";
}

TEST(EmbeddedSite, PolicyKeepsDirectiveOrderAndAddsHashes) {
    const AppContext& context = fixture();
    ASSERT_EQ(context.page_script_hashes.size(), 1u);
    ASSERT_EQ(context.script_hashes.size(), 1u);  // the fixture's one script file
    EXPECT_EQ(context.page_script_hashes[0].size(), 53u);
    // With true the page's inline script hash comes before the script files' hashes; the 42 shows
    // up as 'nonce-42' at the end of style-src, right before font-src.
    const std::string policy = build_policy(context, true, Nonces{42, std::nullopt});
    // rfind from position 0 can only match at the start, so this checks that the policy begins
    // with exactly this directive order.
    EXPECT_EQ(policy.rfind("default-src 'self'; script-src 'self' " + context.page_script_hashes[0] + " " +
                               context.script_hashes[0] + "; style-src 'self' 'unsafe-inline' ",
                           0),
              0u)
        << policy;
    EXPECT_NE(policy.find("'nonce-42'; font-src"), std::string::npos) << policy;
    EXPECT_NE(policy.find("; form-action 'self'"), std::string::npos);
    EXPECT_EQ(policy.back(), '\'');
    // Another page gets the script files' hashes but not the page's inline one.
    const std::string other = build_policy(context, false, Nonces{});
    EXPECT_EQ(other.find(context.page_script_hashes[0]), std::string::npos);
    EXPECT_NE(other.find(context.script_hashes[0]), std::string::npos);
}

}  // namespace
}  // namespace tarvo
