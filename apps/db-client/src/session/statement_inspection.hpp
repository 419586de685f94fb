#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace db_client {

/// Whether the editor text must be confirmed before it runs: anything that is not plainly one
/// harmless statement is. A lexical test, the same for every engine; it never changes the SQL.
bool needs_confirmation(std::string_view sql);

/// Replaces quoted sections (', ", `, with the quote doubled inside) and block comments by one
/// space and line comments (with their line feed) by one space; unterminated comments vanish.
std::string strip_literals_and_comments(std::string_view sql);

/// The maximal runs of ASCII letters, upper-cased; everything else separates.
std::vector<std::string> keyword_tokens(std::string_view text);

} // namespace db_client
