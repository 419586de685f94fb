/*
 * Loads the structure of the connection's current database and counts its tables' rows, all
 * through information_schema. load_structure reads the table list into a TableIndex. It then runs
 * one statement each for columns, foreign keys and indexes over the whole database, files rows
 * under their table by exact name, and checks for a stop between statements. count_rows takes the
 * statistics' estimate for tables above EXACT_COUNT_LIMIT and runs a time-bounded COUNT(*) for the
 * rest. query_text_rows delivers NULLs as empty optionals.
 */
#include "mysql_connection.hpp"
#include "mysql_text_rows.hpp"

#include <algorithm>
#include <charconv>
#include <map>
#include <unordered_map>

#include "page_query.hpp"

namespace db_client {

namespace {

using Status = std::expected<void, std::string>;

/// The catalog never fails on a NULL where it reads a text: it becomes an empty text.
std::string text_of(std::optional<std::string>& value)
{
    // Moves the text out of the row, so each value can be taken only once.
    return value ? std::move(*value) : std::string();
}

char ascii_lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::optional<std::uint64_t> number_of(std::string_view text)
{
    std::uint64_t value = 0;
    // The whole text must be digits: "12a", "" and "-1" all give nothing.
    auto const [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

bool equals_ignoring_case(std::optional<std::string> const& value, std::string_view expected)
{
    // A NULL never matches, and only ASCII letters fold.
    if (!value || value->size() != expected.size())
        return false;
    for (std::size_t index = 0; index < expected.size(); ++index) {
        if (ascii_lower((*value)[index]) != ascii_lower(expected[index]))
            return false;
    }
    return true;
}

/// The tables read so far, found by the exact name the later statements give.
struct TableIndex {
    std::vector<TableInfo> tables;
    std::unordered_map<std::string, std::size_t> by_name;

    // The pointer points into tables and stays valid only until tables grows; a NULL or unknown
    // name gives nullptr.
    TableInfo* find(std::optional<std::string> const& name)
    {
        auto found = name ? by_name.find(*name) : by_name.end();
        return found == by_name.end() ? nullptr : &tables[found->second];
    }
};

// One statement per kind over the whole database; rows are filed under their table by name.

Status read_columns(MYSQL* mysql, TableIndex& index)
{
    auto rows = query_text_rows(mysql,
        "SELECT table_name, column_name, column_type, is_nullable, column_key, column_default "
        "FROM information_schema.columns WHERE table_schema = DATABASE() ORDER BY table_name, ordinal_position");
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows) {
        // Rows of tables missing from the index, such as a table created after the list was read,
        // are skipped.
        TableInfo* table = index.find(row[0]);
        if (!table)
            continue;
        ColumnInfo column;
        column.name = text_of(row[1]);
        column.data_type = text_of(row[2]);
        column.kind = column_kind_for_type(column.data_type);
        // The default keeps NULL apart from an empty text, unlike the other fields.
        column.default_value = std::move(row[5]);
        column.not_null = equals_ignoring_case(row[3], "NO");
        column.primary_key = equals_ignoring_case(row[4], "PRI");
        table->columns.push_back(std::move(column));
    }
    return {};
}

Status read_foreign_keys(MYSQL* mysql, TableIndex& index)
{
    auto rows = query_text_rows(mysql,
        "SELECT table_name, column_name, referenced_table_name, referenced_column_name "
        "FROM information_schema.key_column_usage WHERE table_schema = DATABASE() AND referenced_table_name IS NOT NULL "
        "ORDER BY table_name, constraint_name, ordinal_position");
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows)
        if (TableInfo* table = index.find(row[0]))
            table->foreign_keys.push_back({ text_of(row[1]), text_of(row[2]), text_of(row[3]) });
    return {};
}

Status read_indexes(MYSQL* mysql, TableIndex& index)
{
    auto rows = query_text_rows(mysql,
        "SELECT table_name, index_name, non_unique, column_name FROM information_schema.statistics "
        "WHERE table_schema = DATABASE() ORDER BY table_name, index_name, seq_in_index");
    if (!rows)
        return std::unexpected(std::move(rows.error()));
    for (auto& row : *rows) {
        TableInfo* table = index.find(row[0]);
        if (!table)
            continue;
        std::string name = text_of(row[1]);
        // A functional key part (MySQL 8) has no column name, only an expression: it is shown
        // as one, as the SQLite engine does, rather than dropped or failing the load.
        std::string column = row[3] ? std::move(*row[3]) : std::string("(expression)");
        auto found = std::find_if(table->indexes.begin(), table->indexes.end(),
            [&](IndexInfo const& index_info) { return index_info.name == name; });
        if (found != table->indexes.end())
            found->columns.push_back(std::move(column));
        else
            table->indexes.push_back({ std::move(name), { std::move(column) }, row[2] == "0" });
    }
    return {};
}

/// COUNT(*) bounded to 2 seconds: a table whose statistics are far off must not hold the
/// connection long. A count that runs out, or fails, is absent.
std::optional<std::uint64_t> count_table(MYSQL* mysql, std::string_view table)
{
    std::string const count = "COUNT(*) FROM " + quote_identifier(table, '`');
    // MariaDB bounds the statement in seconds and MySQL's optimizer hint in milliseconds, so both
    // mean 2 s.
    std::string const sql = mariadb_connection(mysql) ? "SET STATEMENT max_statement_time=2 FOR SELECT " + count
                                                      : "SELECT /*+ MAX_EXECUTION_TIME(2000) */ " + count;
    auto rows = query_text_rows(mysql, sql);
    if (!rows)
        return std::nullopt;
    if (rows->empty() || rows->front().empty() || !rows->front()[0])
        return 0;
    return number_of(*rows->front()[0]);
}

/// The statistics' row estimate of every table of the database (exact for some storage engines).
std::map<std::string, std::uint64_t> read_estimates(MYSQL* mysql)
{
    std::map<std::string, std::uint64_t> estimates;
    auto rows = query_text_rows(mysql,
        "SELECT table_name, table_rows FROM information_schema.tables WHERE table_schema = DATABASE() "
        "AND table_rows IS NOT NULL");
    // A failed read gives no estimates, so every table is then counted exactly.
    if (!rows)
        return estimates;
    for (auto& row : *rows)
        if (auto estimate = row[1] ? number_of(*row[1]) : std::nullopt; estimate && row[0])
            estimates[*row[0]] = *estimate;
    return estimates;
}

} // namespace

CatalogOutcome load_structure(MysqlConnection& connection, StopRequested const& stop)
{
    MYSQL* mysql = connection.handle();
    auto database = query_text_rows(mysql, "SELECT DATABASE()");
    if (!database)
        return std::unexpected(std::move(database.error()));
    SchemaInfo schema;
    // DATABASE() is NULL when no database is selected; the schema is then named "mysql".
    schema.name = !database->empty() && !database->front().empty() && database->front()[0] ? *database->front()[0] : "mysql";
    auto entries = query_text_rows(mysql,
        "SELECT table_name, table_type FROM information_schema.tables WHERE table_schema = DATABASE() ORDER BY table_name");
    if (!entries)
        return std::unexpected(std::move(entries.error()));
    TableIndex index;
    for (auto& entry : *entries) {
        TableInfo table;
        table.name = text_of(entry[0]);
        table.is_view = equals_ignoring_case(entry[1], "VIEW");
        // The position is taken before the push, so it is the slot the table lands in; for a
        // repeated name, emplace keeps the first.
        index.by_name.emplace(table.name, index.tables.size());
        index.tables.push_back(std::move(table));
    }
    // With no tables, the three statements would find nothing to file, so they are not run.
    if (!index.tables.empty()) {
        for (auto step : { &read_columns, &read_foreign_keys, &read_indexes }) {
            // A stop ends the load with CATALOG_STOPPED before the next statement, and nothing
            // read so far is returned.
            if (stop_requested(stop))
                return std::unexpected(std::string(CATALOG_STOPPED));
            if (auto status = step(mysql, index); !status)
                return std::unexpected(std::move(status.error()));
        }
    }
    schema.tables = std::move(index.tables);
    return Catalog { std::move(schema) };
}

std::vector<TableRowCount> count_rows(MysqlConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop)
{
    std::vector<TableRowCount> counts;
    if (tables.empty() || stop_requested(stop))
        return counts;
    MYSQL* mysql = connection.handle();
    auto const estimates = read_estimates(mysql);
    for (auto const& table : tables) {
        // Estimates are looked up by table name alone, since read_estimates covers only the
        // current database.
        auto estimate = estimates.find(table.table);
        // A table without an estimate, or with one at or under EXACT_COUNT_LIMIT, is counted
        // exactly; a larger one keeps its estimate and is marked true in the third field.
        if (estimate != estimates.end() && estimate->second > EXACT_COUNT_LIMIT) {
            counts.push_back({ table, estimate->second, true });
            continue;
        }
        // The stop is checked only before exact counts; breaking out returns the counts gathered
        // so far, so the result can be shorter than tables.
        if (stop_requested(stop))
            break;
        counts.push_back({ table, count_table(mysql, table.table), false });
    }
    return counts;
}

CatalogOutcome load_catalog(MysqlConnection& connection)
{
    return load_catalog_and_counts(connection);
}

} // namespace db_client
