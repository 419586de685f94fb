#include "pg_connection.hpp"
#include "pg_error.hpp"
#include "pg_protocol.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_map>

namespace db_client {

namespace {

// How it works: five statements over pg_catalog, each covering every user schema at once, so
// the cost does not grow with a round trip per table:
//   1. the tables and views, in schema and name order (their oids key the rest);
//   2. the columns with their numbers, 3. the primary keys, 4. the foreign keys, 5. the indexes.
// Keys and indexes come as arrays of column numbers, named here from the columns already read:
// joining pg_attribute once more per key costs the server far more than the lookup costs us, and
// at ten thousand tables that is most of the wait.
// Each statement shows only what the role may see of a table, by the same privilege tests the
// standard information schema views apply, so a role sees the tables and keys it saw before. A
// key or index column the role may not see is left out, as it is from the column list.

/// Neither system schema is browsed; the toast and temporary schemas of other sessions hold no
/// relation kind that is listed.
#define PG_USER_NAMESPACE(alias)                                                                                     \
    " " alias ".relnamespace NOT IN ('pg_catalog'::regnamespace, 'information_schema'::regnamespace)"                \
    " AND NOT pg_is_other_temp_schema(" alias ".relnamespace)"

/// Who may see a table's constraints: its owners and those with any right beyond reading.
#define PG_CONSTRAINTS_VISIBLE(alias)                                                                                \
    " (pg_has_role(" alias ".relowner, 'USAGE') OR has_table_privilege(" alias ".oid, "                             \
    "'INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') OR has_any_column_privilege(" alias ".oid, "           \
    "'INSERT, UPDATE, REFERENCES'))"

/// Who may see one column: the table's owners and those with a right on the column.
#define PG_COLUMN_VISIBLE(table, column)                                                                             \
    " (pg_has_role(" table ".relowner, 'USAGE') OR has_column_privilege(" table ".oid, " column ".attnum, "          \
    "'SELECT, INSERT, UPDATE, REFERENCES'))"

constexpr char const* TABLES_SQL
    = "SELECT c.oid, n.nspname, c.relname, c.relkind = 'v' AND c.relnamespace <> pg_my_temp_schema() "
      "FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE c.relkind IN ('r', 'v', 'f', 'p') AND" PG_USER_NAMESPACE("c")
      " AND (pg_has_role(c.relowner, 'USAGE') OR has_table_privilege(c.oid, "
      "'SELECT, INSERT, UPDATE, DELETE, TRUNCATE, REFERENCES, TRIGGER') OR has_any_column_privilege(c.oid, "
      "'SELECT, INSERT, UPDATE, REFERENCES')) "
      "ORDER BY n.nspname, c.relname";

/// The type text is the standard one ("character varying", "ARRAY", "USER-DEFINED"): a domain
/// shows its base type. `%s` is the test for a default that is no generation expression; such a
/// default names no column, so it is printed without its table, which spares the server a lookup
/// per default. Unordered: sorting a hundred thousand wide rows spills to disk on the server.
constexpr char const* COLUMNS_SQL
    = "SELECT a.attrelid, a.attnum, a.attname, "
      "CASE WHEN t.typtype = 'd' THEN "
      "CASE WHEN bt.typelem <> 0 AND bt.typlen = -1 THEN 'ARRAY' "
      "WHEN nbt.nspname = 'pg_catalog' THEN format_type(t.typbasetype, NULL) ELSE 'USER-DEFINED' END "
      "ELSE CASE WHEN t.typelem <> 0 AND t.typlen = -1 THEN 'ARRAY' "
      "WHEN nt.nspname = 'pg_catalog' THEN format_type(a.atttypid, NULL) ELSE 'USER-DEFINED' END END, "
      "a.attnotnull OR (t.typtype = 'd' AND t.typnotnull), "
      "CASE WHEN %s THEN pg_get_expr(ad.adbin, 0) END "
      "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_type t ON t.oid = a.atttypid JOIN pg_namespace nt ON nt.oid = t.typnamespace "
      "LEFT JOIN (pg_type bt JOIN pg_namespace nbt ON nbt.oid = bt.typnamespace) "
      "ON t.typtype = 'd' AND t.typbasetype = bt.oid "
      "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
      "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v', 'f', 'p') AND" PG_USER_NAMESPACE("c")
      " AND" PG_COLUMN_VISIBLE("c", "a");

constexpr char const* PRIMARY_KEYS_SQL
    = "SELECT k.conrelid, k.conkey FROM pg_constraint k JOIN pg_class r ON r.oid = k.conrelid "
      "WHERE k.contype = 'p' AND r.relkind IN ('r', 'p') AND" PG_USER_NAMESPACE("r") " AND" PG_CONSTRAINTS_VISIBLE("r");

/// A composite key pairs its columns by position. The referenced table shows only to its
/// owners, as the standard constraint_column_usage view has it; they see all its columns.
constexpr char const* FOREIGN_KEYS_SQL
    = "SELECT k.conrelid, k.conkey, fr.relname, k.confrelid, k.confkey FROM pg_constraint k "
      "JOIN pg_class r ON r.oid = k.conrelid JOIN pg_class fr ON fr.oid = k.confrelid "
      "WHERE k.contype = 'f' AND r.relkind IN ('r', 'p') AND fr.relkind IN ('r', 'p') AND" PG_USER_NAMESPACE("r")
      " AND" PG_CONSTRAINTS_VISIBLE("r") " AND pg_has_role(fr.relowner, 'USAGE') "
      "ORDER BY k.conrelid, k.conname";

/// Key columns in index order; an expression key part is numbered 0 and left out.
constexpr char const* INDEXES_SQL
    = "SELECT ix.indrelid, i.relname, ix.indisunique, ix.indkey FROM pg_index ix "
      "JOIN pg_class i ON i.oid = ix.indexrelid JOIN pg_class t ON t.oid = ix.indrelid "
      "WHERE t.relkind IN ('r', 'f', 'p') AND" PG_USER_NAMESPACE("t") " ORDER BY ix.indrelid, i.relname";

#undef PG_USER_NAMESPACE
#undef PG_CONSTRAINTS_VISIBLE
#undef PG_COLUMN_VISIBLE

using Status = std::expected<void, std::string>;
using TextCells = std::vector<std::string_view>;

/// The tables read so far, found by the oid text the later statements name them with, and
/// each one's column numbers in the order of its columns.
struct TableIndex {
    std::vector<std::string> schemas;
    std::vector<TableInfo> tables;
    std::vector<std::vector<int>> column_numbers;
    std::unordered_map<std::string, std::size_t> by_oid;

    std::optional<std::size_t> position(std::string_view oid) const
    {
        auto found = by_oid.find(std::string(oid));
        return found == by_oid.end() ? std::nullopt : std::optional(found->second);
    }

    /// The column numbered `number`, or none when the role may not see it.
    ColumnInfo* column(std::size_t table, int number)
    {
        auto const& numbers = column_numbers[table];
        auto found = std::lower_bound(numbers.begin(), numbers.end(), number);
        if (found == numbers.end() || *found != number)
            return nullptr;
        return &tables[table].columns[static_cast<std::size_t>(found - numbers.begin())];
    }
};

/// The column numbers of an array ("{1,2}") or a vector ("1 2") as the server writes them.
std::vector<int> numbers_in(std::string_view text)
{
    std::vector<int> numbers;
    char const* at = text.data();
    char const* const end = at + text.size();
    while (at != end) {
        int number = 0;
        auto [next, error] = std::from_chars(at, end, number);
        if (error == std::errc()) {
            numbers.push_back(number);
            at = next;
        } else {
            ++at;
        }
    }
    return numbers;
}

std::string_view cell(PGresult const* result, int row, int column)
{
    return { PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)) };
}

/// Runs one catalog statement and hands each row's cells to `on_row`. Only the columns in
/// `nullable` may be NULL (they come as absent); a NULL elsewhere fails the load as a row the
/// catalog cannot read.
template<class OnRow>
Status for_each_row(PGconn* connection, std::string const& sql, OnRow&& on_row, int nullable = -1)
{
    PgResult result(PQexecParams(connection, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!pg_result_ok(result.get()))
        return std::unexpected(pg_result_error_text(connection, result.get()));
    int const columns = PQnfields(result.get());
    TextCells cells(static_cast<std::size_t>(columns));
    std::optional<std::string_view> optional;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        for (int column = 0; column < columns; ++column) {
            if (column != nullable && PQgetisnull(result.get(), row, column))
                return std::unexpected("error deserializing column " + std::to_string(column));
            cells[static_cast<std::size_t>(column)] = cell(result.get(), row, column);
        }
        optional = nullable >= 0 && !PQgetisnull(result.get(), row, nullable)
            ? std::optional(cells[static_cast<std::size_t>(nullable)])
            : std::nullopt;
        on_row(cells, optional);
    }
    return {};
}

Status read_tables(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, TABLES_SQL, [&](TextCells const& cells, auto const&) {
        index.by_oid.emplace(std::string(cells[0]), index.tables.size());
        index.schemas.emplace_back(cells[1]);
        TableInfo table;
        table.name = std::string(cells[2]);
        table.is_view = cells[3] == "t";
        index.tables.push_back(std::move(table));
    });
}

std::string columns_sql(PGconn* connection)
{
    // Generated columns arrived in 12; their expression is no default.
    char const* const not_generated = PQserverVersion(connection) >= 120000 ? "a.attgenerated = ''" : "true";
    std::string sql = COLUMNS_SQL;
    sql.replace(sql.find("%s"), 2, not_generated);
    return sql;
}

Status read_columns(PGconn* connection, TableIndex& index)
{
    std::vector<std::vector<std::pair<int, ColumnInfo>>> numbered(index.tables.size());
    auto status = for_each_row(
        connection, columns_sql(connection),
        [&](TextCells const& cells, std::optional<std::string_view> const& default_value) {
            auto table = index.position(cells[0]);
            if (!table)
                return;
            ColumnInfo column;
            column.name = std::string(cells[2]);
            column.data_type = std::string(cells[3]);
            column.kind = column_kind_for_type(column.data_type);
            column.not_null = cells[4] == "t";
            if (default_value)
                column.default_value = std::string(*default_value);
            int number = 0;
            std::from_chars(cells[1].data(), cells[1].data() + cells[1].size(), number);
            numbered[*table].emplace_back(number, std::move(column));
        },
        5);
    if (!status)
        return status;
    index.column_numbers.resize(index.tables.size());
    for (std::size_t table = 0; table < numbered.size(); ++table) {
        auto& columns = numbered[table];
        std::sort(columns.begin(), columns.end(), [](auto const& a, auto const& b) { return a.first < b.first; });
        for (auto& [number, column] : columns) {
            index.column_numbers[table].push_back(number);
            index.tables[table].columns.push_back(std::move(column));
        }
    }
    return {};
}

Status read_primary_keys(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, PRIMARY_KEYS_SQL, [&](TextCells const& cells, auto const&) {
        if (auto table = index.position(cells[0]))
            for (int number : numbers_in(cells[1]))
                if (ColumnInfo* column = index.column(*table, number))
                    column->primary_key = true;
    });
}

Status read_foreign_keys(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, FOREIGN_KEYS_SQL, [&](TextCells const& cells, auto const&) {
        auto table = index.position(cells[0]);
        auto referenced = index.position(cells[3]);
        if (!table || !referenced)
            return;
        std::vector<int> const numbers = numbers_in(cells[1]);
        std::vector<int> const referenced_numbers = numbers_in(cells[4]);
        for (std::size_t pair = 0; pair < std::min(numbers.size(), referenced_numbers.size()); ++pair) {
            ColumnInfo const* column = index.column(*table, numbers[pair]);
            ColumnInfo const* referenced_column = index.column(*referenced, referenced_numbers[pair]);
            if (column && referenced_column)
                index.tables[*table].foreign_keys.push_back(
                    { column->name, std::string(cells[2]), referenced_column->name });
        }
    });
}

Status read_indexes(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, INDEXES_SQL, [&](TextCells const& cells, auto const&) {
        auto table = index.position(cells[0]);
        if (!table)
            return;
        IndexInfo info { std::string(cells[1]), {}, cells[2] == "t" };
        for (int number : numbers_in(cells[3]))
            if (ColumnInfo const* column = index.column(*table, number))
                info.columns.push_back(column->name);
        if (!info.columns.empty())
            index.tables[*table].indexes.push_back(std::move(info));
    });
}

Catalog grouped_by_schema(TableIndex& index)
{
    Catalog catalog;
    for (std::size_t position = 0; position < index.tables.size(); ++position) {
        if (catalog.empty() || catalog.back().name != index.schemas[position])
            catalog.push_back({ std::move(index.schemas[position]), {} });
        catalog.back().tables.push_back(std::move(index.tables[position]));
    }
    return catalog;
}

} // namespace

CatalogOutcome load_structure(PgConnection& connection, StopRequested const& stop)
{
    PGconn* raw = connection.raw();
    TableIndex index;
    using Step = Status (*)(PGconn*, TableIndex&);
    for (Step step : { &read_tables, &read_columns, &read_primary_keys, &read_foreign_keys, &read_indexes }) {
        if (stop_requested(stop))
            return std::unexpected(std::string(CATALOG_STOPPED));
        if (auto status = step(raw, index); !status)
            return std::unexpected(std::move(status.error()));
        if (index.tables.empty())
            break;
    }
    return grouped_by_schema(index);
}

CatalogOutcome load_catalog(PgConnection& connection)
{
    return load_catalog_and_counts(connection);
}

} // namespace db_client
