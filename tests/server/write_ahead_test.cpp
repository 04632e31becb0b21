// A save written while its document is checked: committed only when let
// through, rolled back otherwise, never touching the text once released.
#include <gtest/gtest.h>

#include <future>
#include <string>

#include "api_calls.h"
#include "server/queries.h"
#include "server/write_ahead.h"
#include "server_process.h"

namespace tarvo::server {
namespace {

class WriteAheads : public ::testing::Test {
protected:
    StateRow stored() { return db_.read([](Connection& c) { return load_state(c); }); }

    const TestDatabase test_{"tarvo-write-ahead"};
    Database& db_ = *test_.db;
    KeptThread thread_;  // one for every write of a test, as a server keeps it
};

TEST_F(WriteAheads, CommitsOnlyWhenLetThrough) {
    const StateRow before = stored();
    const std::string first = R"({"n":1})", second = R"({"n":2})";
    {
        WriteAhead ahead(thread_, db_, before.revision, first, 50);
        const auto written = ahead.commit();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->saved, before.revision + 1);
    }
    EXPECT_EQ(stored().revision, before.revision + 1);
    EXPECT_EQ(stored().document, first);
    {
        // Refused by the check, begun or not: nothing stays.
        WriteAhead ahead(thread_, db_, before.revision + 1, second, 60);
    }
    EXPECT_EQ(stored().revision, before.revision + 1);
    EXPECT_EQ(stored().document, first);
    // The write lock went with it.
    EXPECT_EQ(db_.transaction([&](Connection& c) { return save_state(c, before.revision + 1, second, 70); }),
              before.revision + 2);
    {
        // A revision that moved on meanwhile is a conflict.
        WriteAhead ahead(thread_, db_, before.revision, first, 80);
        const auto written = ahead.commit();
        ASSERT_TRUE(written);
        EXPECT_EQ(written->saved, std::nullopt);
    }
    EXPECT_EQ(stored().revision, before.revision + 2);
    EXPECT_EQ(stored().document, second);
}

// Released while another writer holds the database: release waits until
// the text is written, so that it may change right after.
TEST_F(WriteAheads, ReleaseWaitsUntilTheTextIsWritten) {
    const StateRow before = stored();
    std::promise<void> holding, go_on;
    auto other = std::async(std::launch::async, [&] {
        db_.transaction([&](Connection&) {
            holding.set_value();
            go_on.get_future().wait();
        });
    });
    holding.get_future().wait();
    std::string text = R"({"n":1})";
    WriteAhead ahead(thread_, db_, before.revision, text, 50);
    auto released = std::async(std::launch::async, [&] { ahead.release(); });
    go_on.set_value();
    other.get();
    released.get();
    text.assign(text.size(), 'x');
    const auto written = ahead.commit();
    ASSERT_TRUE(written);
    EXPECT_EQ(written->saved, before.revision + 1);
    EXPECT_EQ(stored().document, R"({"n":1})");
}

}  // namespace
}  // namespace tarvo::server
