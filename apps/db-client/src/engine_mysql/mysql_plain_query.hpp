#pragma once

#include <string_view>

namespace db_client {

/// True when the statement only reads: its first word, after blanks, comments and opening
/// parentheses, is SELECT, WITH, VALUES, TABLE or SHOW. An executable comment ("/*!" or "/*M!")
/// may hide anything, so it is not plain. Such a statement may be interrupted once enough of its
/// rows are read; anything else is read to its end.
bool is_plain_query(std::string_view sql);

} // namespace db_client
