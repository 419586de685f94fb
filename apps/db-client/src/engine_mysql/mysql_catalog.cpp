#include "mysql_connection.hpp"
#include "mysql_text_rows.hpp"

#include <algorithm>
#include <charconv>

#include "page_query.hpp"

namespace db_client {

namespace {

using Status = std::expected<void, std::string>;

/// The catalog never fails on a NULL where it reads a text: it becomes an empty text.
std::string text_of(std::optional<std::string>& value)
{
    return value ? std::move(*value) : std::string();
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equals_ignoring_case(std::optional<std::string> const& value, std::string_view expected)
{
    if (!value || value->size() != expected.size())
        return false;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        if (ascii_lower((*value)[index]) != ascii_lower(expected[index]))
            return false;
    }
    return true;
}

/// The per-table statements, prepared once and run for every table.
struct TableQueries {
    PreparedTextQuery columns;
    PreparedTextQuery foreign_keys;
    PreparedTextQuery indexes;
};

std::expected<TableQueries, std::string> prepare_table_queries(MYSQL* mysql)
{
    auto columns = PreparedTextQuery::prepare(mysql,
        "SELECT column_name, column_type, is_nullable, column_key, column_default FROM information_schema.columns "
        "WHERE table_schema = DATABASE() AND table_name = ? ORDER BY ordinal_position");
    if (!columns)
        return std::unexpected(std::move(columns.error()));
    auto foreign_keys = PreparedTextQuery::prepare(mysql,
        "SELECT column_name, referenced_table_name, referenced_column_name FROM information_schema.key_column_usage "
        "WHERE table_schema = DATABASE() AND table_name = ? AND referenced_table_name IS NOT NULL");
    if (!foreign_keys)
        return std::unexpected(std::move(foreign_keys.error()));
    auto indexes = PreparedTextQuery::prepare(mysql,
        "SELECT index_name, non_unique, column_name FROM information_schema.statistics "
        "WHERE table_schema = DATABASE() AND table_name = ? ORDER BY index_name, seq_in_index");
    if (!indexes)
        return std::unexpected(std::move(indexes.error()));
    return TableQueries { std::move(*columns), std::move(*foreign_keys), std::move(*indexes) };
}

Status read_columns(PreparedTextQuery& query, TableInfo& table)
{
    auto rows = query.run(table.name);
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows) {
        ColumnInfo column;
        column.name = text_of(row[0]);
        column.data_type = text_of(row[1]);
        column.kind = column_kind_for_type(column.data_type);
        column.default_value = std::move(row[4]);
        column.not_null = equals_ignoring_case(row[2], "NO");
        column.primary_key = equals_ignoring_case(row[3], "PRI");
        table.columns.push_back(std::move(column));
    }
    return {};
}

Status read_foreign_keys(PreparedTextQuery& query, TableInfo& table)
{
    auto rows = query.run(table.name);
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows)
        table.foreign_keys.push_back({ text_of(row[0]), text_of(row[1]), text_of(row[2]) });
    return {};
}

Status read_indexes(PreparedTextQuery& query, TableInfo& table)
{
    auto rows = query.run(table.name);
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows) {
        std::string name = text_of(row[0]);
        // A functional key part (MySQL 8) has no column name, only an expression: it is shown
        // as one, as the SQLite engine does, rather than dropped or failing the load.
        std::string column = row[2] ? std::move(*row[2]) : std::string("(expression)");
        auto found = std::find_if(table.indexes.begin(), table.indexes.end(),
            [&](IndexInfo const& index) { return index.name == name; });
        if (found != table.indexes.end())
            found->columns.push_back(std::move(column));
        else
            table.indexes.push_back({ std::move(name), { std::move(column) }, row[1] == "0" });
    }
    return {};
}

/// COUNT(*) bounded to 2 seconds: a table of a hundred million rows must not stall every
/// catalog reload. A count that runs out, or fails, is absent.
std::optional<std::uint64_t> count_rows(MYSQL* mysql, std::string_view table)
{
    std::string const count = "COUNT(*) FROM " + quote_identifier(table, '`');
    std::string const sql = mariadb_connection(mysql) ? "SET STATEMENT max_statement_time=2 FOR SELECT " + count
                                                      : "SELECT /*+ MAX_EXECUTION_TIME(2000) */ " + count;
    auto rows = query_text_rows(mysql, sql);
    if (!rows)
        return std::nullopt;
    if (rows->empty() || rows->front().empty() || !rows->front()[0])
        return 0;
    std::string const& text = *rows->front()[0];
    std::uint64_t value = 0;
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

std::expected<TableInfo, std::string> read_table(MYSQL* mysql, TableQueries& queries, TextRow& entry)
{
    TableInfo table;
    table.name = text_of(entry[0]);
    table.is_view = equals_ignoring_case(entry[1], "VIEW");
    if (auto status = read_columns(queries.columns, table); !status)
        return std::unexpected(std::move(status.error()));
    if (auto status = read_foreign_keys(queries.foreign_keys, table); !status)
        return std::unexpected(std::move(status.error()));
    if (auto status = read_indexes(queries.indexes, table); !status)
        return std::unexpected(std::move(status.error()));
    if (!table.is_view)
        table.row_count = count_rows(mysql, table.name);
    return table;
}

} // namespace

CatalogOutcome load_catalog(MysqlConnection& connection)
{
    MYSQL* mysql = connection.handle();
    auto database = query_text_rows(mysql, "SELECT DATABASE()");
    if (!database)
        return std::unexpected(std::move(database.error()));
    SchemaInfo schema;
    schema.name = !database->empty() && !database->front().empty() && database->front()[0] ? *database->front()[0] : "mysql";
    auto entries = query_text_rows(mysql,
        "SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY table_name");
    if (!entries)
        return std::unexpected(std::move(entries.error()));
    if (entries->empty())
        return Catalog { std::move(schema) };
    auto queries = prepare_table_queries(mysql);
    if (!queries)
        return std::unexpected(std::move(queries.error()));
    for (auto& entry : *entries) {
        auto table = read_table(mysql, *queries, entry);
        if (!table)
            return std::unexpected(std::move(table.error()));
        schema.tables.push_back(std::move(*table));
    }
    return Catalog { std::move(schema) };
}

} // namespace db_client
