#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "live_connection.hpp"

namespace db_client {

/// The test server's saved connection; fails the test when the environment names none.
SavedConnection mysql_test_server();

/// A test on the shared throwaway server. Each test names its tables, views and procedures with
/// a prefix of its own, so tests can run side by side in the one database the test user may
/// use; whatever carries the prefix is dropped before and after the test.
class MysqlServerTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// `suffix` behind this test's prefix.
    std::string name(std::string_view suffix) const { return m_prefix + std::string(suffix); }
    /// Runs SQL the test's set-up needs; a failure fails the test.
    QueryResult run(std::string_view sql);

    std::optional<MysqlConnection> m_connection;

private:
    void drop_own_objects();

    std::string m_prefix;
};

} // namespace db_client
