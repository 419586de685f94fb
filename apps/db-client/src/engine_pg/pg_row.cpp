/*
 * Converts libpq result rows into cells, fetching a result in binary only when the binary decoders
 * handle every one of its column types and in text otherwise. Text values go through
 * pg_text_cell_value, binary ones through pg_cell_value.
 */
#include "pg_row.hpp"

#include <algorithm>

#include "pg_text_value.hpp"
#include "pg_value.hpp"

namespace db_client {

PgFormat pg_result_format(std::span<PgType const> types)
{
    // An empty span yields Binary, since all_of holds vacuously when there are no columns.
    return std::ranges::all_of(types, pg_decodes_binary) ? PgFormat::Binary : PgFormat::Text;
}

std::expected<Row, std::string> convert_row(
    PGresult const* result, int row, std::span<PgType const> types, PgFormat format)
{
    Row cells;
    cells.reserve(types.size());
    for (std::size_t column = 0; column < types.size(); ++column) {
        int const field = static_cast<int>(column);
        std::optional<std::string_view> bytes;
        // The length comes from PQgetlength, so binary values containing zero bytes are kept
        // whole; a NULL column stays an empty optional.
        if (!PQgetisnull(result, row, field))
            bytes = std::string_view(PQgetvalue(result, row, field), static_cast<std::size_t>(PQgetlength(result, row, field)));
        if (format == PgFormat::Text) {
            cells.push_back(pg_text_cell_value(types[column], bytes));
            continue;
        }
        auto cell = pg_cell_value(types[column], bytes);
        if (!cell)
            return std::unexpected("error deserializing column " + std::to_string(column));
        cells.push_back(std::move(*cell));
    }
    return cells;
}

} // namespace db_client
