#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "engine.hpp"

namespace db_client::testing_support {

/// A connection to the throwaway server of this engine that `./dev test` started, built from the
/// DBTEST_* environment. An error text when the environment does not name one: tests fail on
/// it, they never skip.
std::expected<SavedConnection, std::string> test_server_connection(Engine engine);

/// A file of the throwaway TLS set the test servers were started with ("ca.crt", the CA that
/// signed their certificate for "localhost"; "other-ca.crt", one that did not).
std::string test_tls_file(std::string_view name);

} // namespace db_client::testing_support
