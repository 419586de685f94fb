#pragma once

#include <string_view>

namespace db_client {

/// True when a statement only reads: it starts with SELECT, VALUES, TABLE or WITH and names
/// none of INSERT, UPDATE, DELETE, MERGE, COPY or CALL anywhere (a lexical test that errs on
/// the side of "may write"). Only such a statement is cancelled when a result limit stops
/// reading, since cancelling rolls back whatever the statement changed.
bool is_read_only_query(std::string_view sql);

} // namespace db_client
