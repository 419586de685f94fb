#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace db_client {

/// Wraps an identifier in the quote character, doubling every quote inside it.
std::string quote_identifier(std::string_view identifier, char quote);

/// "SELECT * FROM <schema>.<table> LIMIT <limit> OFFSET <offset>" with both names quoted.
std::string page_sql(std::string_view schema, std::string_view table, char quote, std::uint64_t limit, std::uint64_t offset);

} // namespace db_client
