#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include <libpq-fe.h>

namespace db_client {

/// The error text of a failed connection attempt: the kind text ("error connecting to
/// server", "db error", "timeout waiting for server", "authentication error"), ": " and
/// libpq's message with repeated attempts shown once.
std::string pg_connect_error_text(std::string_view libpq_message);

/// The error text of a failed statement: "db error: " and the server's "SEVERITY: message"
/// with DETAIL and HINT lines and, when the server names a position in `statement`, the line
/// there with a caret under the character ("LINE 2: …" / "        ^"); otherwise the kind
/// text of the transport failure and libpq's message.
std::string pg_result_error_text(PGconn* connection, PGresult const* result, std::string_view statement = {});

/// The byte offset in `statement` of the server's 1-based character `position`; one past the
/// end for a position just beyond the text (an error at the end of the input); nothing when
/// there is no position or it is further out.
std::optional<std::size_t> pg_position_offset(std::string_view statement, std::size_t position);

/// Where the server placed a failed statement's error, as a byte offset in `statement`.
std::optional<std::size_t> pg_error_offset(PGresult const* result, std::string_view statement);

/// The two lines that point at the 1-based character `position` of `statement`: "LINE n: "
/// and that line, then a caret under the character. Empty when the position is outside it.
std::string pg_position_lines(std::string_view statement, std::size_t position);

/// libpq's message with trailing white space removed and "\n\t" continuations joined.
std::string tidy_libpq_message(std::string_view message);

} // namespace db_client
