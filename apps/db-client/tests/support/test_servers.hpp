#pragma once

#include <expected>
#include <string>

#include "engine.hpp"

namespace db_client::testing_support {

/// A connection to the throwaway server of this engine that `./dev test` started, built from the
/// DBTEST_* environment. An error text when the environment does not name one: tests fail on
/// it, they never skip.
std::expected<SavedConnection, std::string> test_server_connection(Engine engine);

} // namespace db_client::testing_support
