#include "pg_connection.hpp"
#include "pg_error.hpp"
#include "pg_protocol.hpp"

#include <unordered_map>

namespace db_client {

namespace {

// How it works: five statements over pg_catalog, each covering every user schema at once, so
// the cost does not grow with a round trip per table:
//   1. the tables and views, in schema and name order (their oids key the rest);
//   2. the columns, 3. the primary-key columns, 4. the foreign-key column pairs, 5. the index
//      columns, each ordered by table oid and filed under its table.
// Each statement shows only what the role may see of a table, by the same privilege tests the
// standard information schema views apply, so a role sees the tables and keys it saw before.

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
/// shows its base type. `%s` is the test for a default that is no generation expression.
constexpr char const* COLUMNS_SQL
    = "SELECT a.attrelid, a.attname, "
      "CASE WHEN t.typtype = 'd' THEN "
      "CASE WHEN bt.typelem <> 0 AND bt.typlen = -1 THEN 'ARRAY' "
      "WHEN nbt.nspname = 'pg_catalog' THEN format_type(t.typbasetype, NULL) ELSE 'USER-DEFINED' END "
      "ELSE CASE WHEN t.typelem <> 0 AND t.typlen = -1 THEN 'ARRAY' "
      "WHEN nt.nspname = 'pg_catalog' THEN format_type(a.atttypid, NULL) ELSE 'USER-DEFINED' END END, "
      "a.attnotnull OR (t.typtype = 'd' AND t.typnotnull), "
      "CASE WHEN %s THEN pg_get_expr(ad.adbin, ad.adrelid) END "
      "FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
      "JOIN pg_type t ON t.oid = a.atttypid JOIN pg_namespace nt ON nt.oid = t.typnamespace "
      "LEFT JOIN (pg_type bt JOIN pg_namespace nbt ON nbt.oid = bt.typnamespace) "
      "ON t.typtype = 'd' AND t.typbasetype = bt.oid "
      "LEFT JOIN pg_attrdef ad ON ad.adrelid = a.attrelid AND ad.adnum = a.attnum "
      "WHERE a.attnum > 0 AND NOT a.attisdropped AND c.relkind IN ('r', 'v', 'f', 'p') AND" PG_USER_NAMESPACE("c")
      " AND" PG_COLUMN_VISIBLE("c", "a")
      " ORDER BY a.attrelid, a.attnum";

constexpr char const* PRIMARY_KEYS_SQL
    = "SELECT k.conrelid, a.attname FROM pg_constraint k JOIN pg_class r ON r.oid = k.conrelid "
      "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = ANY(k.conkey) AND NOT a.attisdropped "
      "WHERE k.contype = 'p' AND r.relkind IN ('r', 'p') AND" PG_USER_NAMESPACE("r")
      " AND" PG_CONSTRAINTS_VISIBLE("r") " AND" PG_COLUMN_VISIBLE("r", "a");

/// A composite key pairs its columns by position. The referenced table shows only to its
/// owners, as the standard constraint_column_usage view has it.
constexpr char const* FOREIGN_KEYS_SQL
    = "SELECT k.conrelid, a.attname, fr.relname, fa.attname FROM pg_constraint k "
      "JOIN pg_class r ON r.oid = k.conrelid JOIN pg_class fr ON fr.oid = k.confrelid "
      "CROSS JOIN LATERAL unnest(k.conkey, k.confkey) WITH ORDINALITY AS pair(attnum, fattnum, position) "
      "JOIN pg_attribute a ON a.attrelid = k.conrelid AND a.attnum = pair.attnum "
      "JOIN pg_attribute fa ON fa.attrelid = k.confrelid AND fa.attnum = pair.fattnum "
      "WHERE k.contype = 'f' AND r.relkind IN ('r', 'p') AND fr.relkind IN ('r', 'p') "
      "AND NOT a.attisdropped AND NOT fa.attisdropped AND" PG_USER_NAMESPACE("r")
      " AND" PG_CONSTRAINTS_VISIBLE("r") " AND" PG_COLUMN_VISIBLE("r", "a")
      " AND pg_has_role(fr.relowner, 'USAGE') "
      "ORDER BY k.conrelid, k.conname, pair.position";

/// Key columns in index order; an expression key part has no column and is left out.
constexpr char const* INDEXES_SQL
    = "SELECT ix.indrelid, i.relname, ix.indisunique, a.attname FROM pg_index ix "
      "JOIN pg_class i ON i.oid = ix.indexrelid JOIN pg_class t ON t.oid = ix.indrelid "
      "JOIN pg_attribute a ON a.attrelid = ix.indrelid AND a.attnum = ANY(ix.indkey) "
      "WHERE t.relkind IN ('r', 'f', 'p') AND" PG_USER_NAMESPACE("t")
      " ORDER BY ix.indrelid, i.relname, array_position(ix.indkey, a.attnum)";

#undef PG_USER_NAMESPACE
#undef PG_CONSTRAINTS_VISIBLE
#undef PG_COLUMN_VISIBLE

using Status = std::expected<void, std::string>;
using TextCells = std::vector<std::string_view>;

/// The tables read so far, found by the oid text the later statements name them with.
struct TableIndex {
    std::vector<std::string> schemas;
    std::vector<TableInfo> tables;
    std::unordered_map<std::string, std::size_t> by_oid;

    TableInfo* find(std::string_view oid)
    {
        auto found = by_oid.find(std::string(oid));
        return found == by_oid.end() ? nullptr : &tables[found->second];
    }
};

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
    return for_each_row(
        connection, columns_sql(connection),
        [&](TextCells const& cells, std::optional<std::string_view> const& default_value) {
            TableInfo* table = index.find(cells[0]);
            if (!table)
                return;
            ColumnInfo column;
            column.name = std::string(cells[1]);
            column.data_type = std::string(cells[2]);
            column.kind = column_kind_for_type(column.data_type);
            column.not_null = cells[3] == "t";
            if (default_value)
                column.default_value = std::string(*default_value);
            table->columns.push_back(std::move(column));
        },
        4);
}

Status read_primary_keys(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, PRIMARY_KEYS_SQL, [&](TextCells const& cells, auto const&) {
        if (TableInfo* table = index.find(cells[0]))
            for (auto& column : table->columns)
                if (column.name == cells[1])
                    column.primary_key = true;
    });
}

Status read_foreign_keys(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, FOREIGN_KEYS_SQL, [&](TextCells const& cells, auto const&) {
        if (TableInfo* table = index.find(cells[0]))
            table->foreign_keys.push_back({ std::string(cells[1]), std::string(cells[2]), std::string(cells[3]) });
    });
}

Status read_indexes(PGconn* connection, TableIndex& index)
{
    return for_each_row(connection, INDEXES_SQL, [&](TextCells const& cells, auto const&) {
        TableInfo* table = index.find(cells[0]);
        if (!table)
            return;
        // Rows come grouped by index name within a table.
        if (table->indexes.empty() || table->indexes.back().name != cells[1])
            table->indexes.push_back({ std::string(cells[1]), {}, cells[2] == "t" });
        table->indexes.back().columns.emplace_back(cells[3]);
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
