#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "session.hpp"
#include "sql_scanner.hpp"

namespace db_client {

/// Whether the failed statement still stands in `text` where it was taken from; not when the
/// text was edited since or the statement did not come from it.
bool stands_in(std::string_view text, StatementFailure const& failure);

/// The byte range of `text` to flag for a failed statement: the token where the server placed
/// the error. Nothing when it named no place or the statement no longer stands in the text.
std::optional<std::pair<std::size_t, std::size_t>> failure_place(
    std::string_view text, StatementFailure const& failure, SqlDialect dialect);

} // namespace db_client
