#include "pg_row.hpp"

#include "pg_value.hpp"

namespace db_client {

std::expected<Row, std::string> convert_row(PGresult const* result, int row, std::span<PgType const> types)
{
    Row cells;
    cells.reserve(types.size());
    for (std::size_t column = 0; column < types.size(); ++column) {
        int const field = static_cast<int>(column);
        std::optional<std::string_view> bytes;
        if (!PQgetisnull(result, row, field))
            bytes = std::string_view(PQgetvalue(result, row, field), static_cast<std::size_t>(PQgetlength(result, row, field)));
        auto cell = pg_cell_value(types[column], bytes);
        if (!cell)
            return std::unexpected("error deserializing column " + std::to_string(column));
        cells.push_back(std::move(*cell));
    }
    return cells;
}

} // namespace db_client
