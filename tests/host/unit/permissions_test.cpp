/*
 * Checks refuse_call and origin_of. refuse_call decides whether a command from a given window and
 * page may run, returning a refusal text or nothing when the call is allowed. origin_of reduces a
 * page address to its scheme, host and port. All cases share one AppContext built once by
 * fixture().
 */
#include "host/permissions.h"

#include <gtest/gtest.h>

namespace tarvo {
namespace {

const AppContext& fixture() {
    static const AppContext context = build_context();
    return context;
}

struct CallCase {
    const char* command;
    const char* window;
    const char* page;
    bool allowed;
};

class CapabilityTest : public ::testing::TestWithParam<CallCase> {};

TEST_P(CapabilityTest, DecidesByCommandWindowAndOrigin) {
    const auto& c = GetParam();
    // The refusal text, when there is one, is printed with the case so a wrong decision shows its
    // reason.
    const auto refusal = refuse_call(fixture(), c.command, c.window, c.page);
    EXPECT_EQ(!refusal.has_value(), c.allowed) << c.command << " " << c.window << " " << c.page << " "
                                                << refusal.value_or("");
}

INSTANTIATE_TEST_SUITE_P(
    Table, CapabilityTest,
    ::testing::Values(CallCase{"api_request", "main", "app://localhost/index.html", true},
                      CallCase{"saved_login_user", "main", "app://localhost/", true},
                      CallCase{"install_desktop_update", "main", "app://localhost/x?y#z", true},
                      CallCase{"window|start_dragging", "main", "app://localhost/", true},
                      CallCase{"app|version", "main", "app://localhost/", true},
                      CallCase{"event|listen", "main", "app://localhost/", true},
                      CallCase{"updater|check", "main", "app://localhost/", false},
                      CallCase{"window|set_size", "main", "app://localhost/", false},
                      CallCase{"API_REQUEST", "main", "app://localhost/", false},
                      CallCase{"api_request", "other", "app://localhost/", false},
                      CallCase{"api_request", "main", "https://evil.example/", false},
                      CallCase{"api_request", "main", "app://evil/", false},
                      CallCase{"api_request", "main", "app://localhost.evil/", false},
                      CallCase{"api_request", "main", "app://user@localhost/", false},
                      CallCase{"api_request", "main", "about:blank", false},
                      CallCase{"api_request", "main", "", false}));

TEST(OriginOf, SchemeHostAndPort) {
    // Scheme and host are lowercased and a port is kept while the path is dropped; an address with
    // no host, such as about:blank, gives an empty origin.
    EXPECT_EQ(origin_of("APP://LocalHost/index.html"), "app://localhost");
    EXPECT_EQ(origin_of("https://a.b:8443/x"), "https://a.b:8443");
    EXPECT_EQ(origin_of("about:blank"), "");
}

}  // namespace
}  // namespace tarvo
