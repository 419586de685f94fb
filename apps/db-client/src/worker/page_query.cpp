#include "page_query.hpp"

namespace db_client {

std::string quote_identifier(std::string_view identifier, char quote)
{
    std::string quoted;
    quoted.reserve(identifier.size() + 2);
    quoted.push_back(quote);
    for (char c : identifier) {
        quoted.push_back(c);
        if (c == quote)
            quoted.push_back(quote);
    }
    quoted.push_back(quote);
    return quoted;
}

std::string page_sql(std::string_view schema, std::string_view table, char quote, std::uint64_t limit, std::uint64_t offset)
{
    return "SELECT * FROM " + quote_identifier(schema, quote) + "." + quote_identifier(table, quote) + " LIMIT "
        + std::to_string(limit) + " OFFSET " + std::to_string(offset);
}

} // namespace db_client
