#include "pg_connection.hpp"
#include "pg_error.hpp"
#include "pg_protocol.hpp"

#include <algorithm>
#include <charconv>

#include "page_query.hpp"

namespace db_client {

namespace {

// The catalog statements, word for word as collaborators' clients run them.
constexpr char const* TABLES_SQL
    = "SELECT table_schema, table_name, table_type FROM information_schema.tables WHERE table_schema NOT IN "
      "('pg_catalog', 'information_schema') ORDER BY table_schema, table_name";
constexpr char const* PRIMARY_KEY_SQL
    = "SELECT kcu.column_name FROM information_schema.table_constraints tc JOIN information_schema.key_column_usage kcu "
      "ON tc.constraint_name = kcu.constraint_name AND tc.constraint_schema = kcu.constraint_schema WHERE "
      "tc.constraint_type = 'PRIMARY KEY' AND tc.table_schema = $1 AND tc.table_name = $2";
constexpr char const* COLUMNS_SQL = "SELECT column_name, data_type, is_nullable, column_default FROM "
                                    "information_schema.columns WHERE table_schema = $1 AND table_name = $2 ORDER BY "
                                    "ordinal_position";
constexpr char const* FOREIGN_KEYS_SQL
    = "SELECT kcu.column_name, ccu.table_name, ccu.column_name FROM information_schema.table_constraints tc JOIN "
      "information_schema.key_column_usage kcu ON tc.constraint_name = kcu.constraint_name AND tc.constraint_schema = "
      "kcu.constraint_schema JOIN information_schema.constraint_column_usage ccu ON ccu.constraint_name = "
      "tc.constraint_name AND ccu.constraint_schema = tc.constraint_schema WHERE tc.constraint_type = 'FOREIGN KEY' AND "
      "tc.table_schema = $1 AND tc.table_name = $2";
constexpr char const* INDEXES_SQL
    = "SELECT i.relname, ix.indisunique, a.attname FROM pg_class t JOIN pg_namespace n ON n.oid = t.relnamespace JOIN "
      "pg_index ix ON t.oid = ix.indrelid JOIN pg_class i ON i.oid = ix.indexrelid JOIN pg_attribute a ON a.attrelid = "
      "t.oid AND a.attnum = ANY(ix.indkey) WHERE n.nspname = $1 AND t.relname = $2 ORDER BY i.relname, "
      "array_position(ix.indkey, a.attnum)";

/// Longest a row count may take before it counts as failed.
constexpr char const* COUNT_TIMEOUT = "2s";

struct TableEntry {
    std::string schema;
    std::string name;
    bool is_view = false;
};

using Status = std::expected<void, std::string>;

bool equals_ignoring_ascii_case(std::string_view left, std::string_view right)
{
    if (left.size() != right.size())
        return false;
    for (std::size_t index = 0; index < left.size(); ++index) {
        char a = left[index], b = right[index];
        if (a >= 'a' && a <= 'z')
            a = static_cast<char>(a - 'a' + 'A');
        if (b >= 'a' && b <= 'z')
            b = static_cast<char>(b - 'a' + 'A');
        if (a != b)
            return false;
    }
    return true;
}

/// A text cell of a catalog row; NULL where the Part reads a text is a conversion error.
std::expected<std::string, std::string> text_at(PGresult const* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return std::unexpected("error deserializing column " + std::to_string(column));
    return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

std::optional<std::string> optional_text_at(PGresult const* result, int row, int column)
{
    if (PQgetisnull(result, row, column))
        return std::nullopt;
    return std::string(PQgetvalue(result, row, column), static_cast<std::size_t>(PQgetlength(result, row, column)));
}

std::expected<std::vector<TableEntry>, std::string> list_tables(PGconn* connection)
{
    PgResult result(PQexecParams(connection, TABLES_SQL, 0, nullptr, nullptr, nullptr, nullptr, 0));
    if (!pg_result_ok(result.get()))
        return std::unexpected(pg_result_error_text(connection, result.get()));
    std::vector<TableEntry> tables;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        auto schema = text_at(result.get(), row, 0);
        auto name = text_at(result.get(), row, 1);
        auto type = text_at(result.get(), row, 2);
        if (!schema || !name || !type)
            return std::unexpected(!schema ? schema.error() : !name ? name.error() : type.error());
        tables.push_back({ std::move(*schema), std::move(*name), equals_ignoring_ascii_case(*type, "VIEW") });
    }
    return tables;
}

Status read_primary_key(PGresult const* result, std::vector<std::string>& key)
{
    for (int row = 0; row < PQntuples(result); ++row) {
        auto name = text_at(result, row, 0);
        if (!name)
            return std::unexpected(name.error());
        key.push_back(std::move(*name));
    }
    return {};
}

Status read_columns(PGresult const* result, std::vector<std::string> const& key, TableInfo& table)
{
    for (int row = 0; row < PQntuples(result); ++row) {
        auto name = text_at(result, row, 0);
        auto type = text_at(result, row, 1);
        auto nullable = text_at(result, row, 2);
        if (!name || !type || !nullable)
            return std::unexpected(!name ? name.error() : !type ? type.error() : nullable.error());
        ColumnInfo column;
        column.primary_key = std::find(key.begin(), key.end(), *name) != key.end();
        column.name = std::move(*name);
        column.kind = column_kind_for_type(*type);
        column.data_type = std::move(*type);
        column.default_value = optional_text_at(result, row, 3);
        column.not_null = equals_ignoring_ascii_case(*nullable, "NO");
        table.columns.push_back(std::move(column));
    }
    return {};
}

Status read_foreign_keys(PGresult const* result, TableInfo& table)
{
    for (int row = 0; row < PQntuples(result); ++row) {
        auto column = text_at(result, row, 0);
        auto referenced_table = text_at(result, row, 1);
        auto referenced_column = text_at(result, row, 2);
        if (!column || !referenced_table || !referenced_column)
            return std::unexpected(!column ? column.error() : !referenced_table ? referenced_table.error() : referenced_column.error());
        table.foreign_keys.push_back({ std::move(*column), std::move(*referenced_table), std::move(*referenced_column) });
    }
    return {};
}

Status read_indexes(PGresult const* result, TableInfo& table)
{
    for (int row = 0; row < PQntuples(result); ++row) {
        auto name = text_at(result, row, 0);
        auto unique = text_at(result, row, 1);
        auto column = text_at(result, row, 2);
        if (!name || !unique || !column)
            return std::unexpected(!name ? name.error() : !unique ? unique.error() : column.error());
        auto found = std::find_if(table.indexes.begin(), table.indexes.end(), [&](IndexInfo const& index) { return index.name == *name; });
        if (found != table.indexes.end())
            found->columns.push_back(std::move(*column));
        else
            table.indexes.push_back({ std::move(*name), { std::move(*column) }, *unique == "t" });
    }
    return {};
}

/// Reads primary keys, columns, foreign keys and indexes of every table in one round trip:
/// the four statements are prepared once under names of their own and run per table in
/// pipeline mode, then deallocated.
Status read_table_details(PgConnection& connection, std::vector<TableEntry> const& entries, std::vector<TableInfo>& tables)
{
    PGconn* raw = connection.raw();
    char const* const statements[] = { PRIMARY_KEY_SQL, COLUMNS_SQL, FOREIGN_KEYS_SQL, INDEXES_SQL };
    std::string names[4];
    for (auto& name : names)
        name = connection.next_statement_name("catalog");
    PgPipeline pipeline(raw);
    bool sent = pipeline.entered();
    for (int index = 0; sent && index < 4; ++index)
        sent = PQsendPrepare(raw, names[index].c_str(), statements[index], 2, nullptr) == 1;
    for (std::size_t table = 0; sent && table < entries.size(); ++table)
        for (int index = 0; sent && index < 4; ++index)
            sent = pg_send_prepared_text(raw, names[index], { entries[table].schema, entries[table].name });
    for (int index = 0; sent && index < 4; ++index)
        sent = pg_send_text_query(raw, "DEALLOCATE " + quote_identifier(names[index], '"'), {});
    if (!sent || PQpipelineSync(raw) != 1)
        return std::unexpected(pg_result_error_text(raw, nullptr));
    for (int index = 0; index < 4; ++index) {
        PgResult prepared = pipeline.next_result();
        if (!pg_result_ok(prepared.get()))
            return std::unexpected(pg_result_error_text(raw, prepared.get()));
    }
    for (std::size_t table = 0; table < entries.size(); ++table) {
        PgResult results[4];
        for (auto& result : results) {
            result = pipeline.next_result();
            if (!pg_result_ok(result.get()))
                return std::unexpected(pg_result_error_text(raw, result.get()));
        }
        std::vector<std::string> key;
        Status status = read_primary_key(results[0].get(), key);
        if (status)
            status = read_columns(results[1].get(), key, tables[table]);
        if (status)
            status = read_foreign_keys(results[2].get(), tables[table]);
        if (status)
            status = read_indexes(results[3].get(), tables[table]);
        if (!status)
            return status;
    }
    for (int index = 0; index < 4; ++index)
        (void)pipeline.next_result();
    if (!pipeline.next_sync())
        return std::unexpected(pg_result_error_text(raw, nullptr));
    return {};
}

std::optional<std::uint64_t> count_of(PGresult const* result)
{
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1 || PQnfields(result) < 1
        || PQgetisnull(result, 0, 0))
        return std::nullopt;
    std::string_view const text = PQgetvalue(result, 0, 0);
    std::int64_t count = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), count);
    if (error != std::errc {} || end != text.data() + text.size() || count < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(count);
}

PgResult run_text(PGconn* connection, std::string const& sql, std::vector<std::string> const& parameters = {})
{
    std::vector<char const*> values;
    for (auto const& parameter : parameters)
        values.push_back(parameter.c_str());
    return PgResult(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
        nullptr, 0));
}

/// Outside a transaction block: every count in its own implicit transaction (a Sync after
/// each), all in one round trip; a failed count only fails its own segment.
void count_pipelined(PGconn* connection, std::vector<std::string> const& statements, std::vector<std::optional<std::uint64_t>>& counts)
{
    PgPipeline pipeline(connection);
    bool sent = pipeline.entered();
    for (std::size_t index = 0; sent && index < statements.size(); ++index)
        sent = pg_send_text_query(connection, statements[index], {}) && PQpipelineSync(connection) == 1;
    if (!sent)
        return;
    for (std::size_t index = 0; index < statements.size(); ++index) {
        PgResult result = pipeline.next_result();
        if (result)
            counts[index] = count_of(result.get());
        if (!pipeline.next_sync())
            return;
    }
}

/// Inside the user's transaction block: each count under a savepoint, so a failed count
/// never aborts the user's transaction.
void count_in_transaction(PGconn* connection, std::vector<std::string> const& statements, std::vector<std::optional<std::uint64_t>>& counts)
{
    for (std::size_t index = 0; index < statements.size(); ++index) {
        if (!pg_result_ok(run_text(connection, "SAVEPOINT vesk_catalog_count").get()))
            return;
        PgResult result = run_text(connection, statements[index]);
        counts[index] = count_of(result.get());
        if (!counts[index])
            (void)run_text(connection, "ROLLBACK TO SAVEPOINT vesk_catalog_count");
        (void)run_text(connection, "RELEASE SAVEPOINT vesk_catalog_count");
    }
}

/// The row count of every table (absent for views and failed counts), each bounded to
/// COUNT_TIMEOUT by a statement_timeout set around the counts; the session's own setting is
/// put back afterwards.
std::vector<std::optional<std::uint64_t>> count_rows(PGconn* connection, std::vector<TableEntry> const& entries)
{
    std::vector<std::optional<std::uint64_t>> counts(entries.size());
    std::vector<std::size_t> positions;
    std::vector<std::string> statements;
    for (std::size_t index = 0; index < entries.size(); ++index) {
        if (entries[index].is_view)
            continue;
        positions.push_back(index);
        statements.push_back("SELECT COUNT(*) FROM " + quote_identifier(entries[index].schema, '"') + "."
            + quote_identifier(entries[index].name, '"'));
    }
    if (statements.empty())
        return counts;
    PgResult previous = run_text(connection, "SELECT current_setting('statement_timeout')");
    if (!pg_result_ok(previous.get()) || PQntuples(previous.get()) != 1)
        return counts;
    std::string const previous_timeout = PQgetvalue(previous.get(), 0, 0);
    if (!pg_result_ok(run_text(connection, "SELECT set_config('statement_timeout', $1, false)", { COUNT_TIMEOUT }).get()))
        return counts;
    std::vector<std::optional<std::uint64_t>> found(statements.size());
    if (PQtransactionStatus(connection) == PQTRANS_IDLE)
        count_pipelined(connection, statements, found);
    else
        count_in_transaction(connection, statements, found);
    (void)run_text(connection, "SELECT set_config('statement_timeout', $1, false)", { previous_timeout });
    for (std::size_t index = 0; index < positions.size(); ++index)
        counts[positions[index]] = found[index];
    return counts;
}

} // namespace

CatalogOutcome load_catalog(PgConnection& connection)
{
    PGconn* raw = connection.raw();
    auto entries = list_tables(raw);
    if (!entries)
        return std::unexpected(std::move(entries.error()));
    std::vector<TableInfo> tables(entries->size());
    if (!entries->empty()) {
        if (auto status = read_table_details(connection, *entries, tables); !status)
            return std::unexpected(std::move(status.error()));
    }
    auto counts = count_rows(raw, *entries);
    Catalog catalog;
    for (std::size_t index = 0; index < entries->size(); ++index) {
        auto& entry = (*entries)[index];
        TableInfo& table = tables[index];
        table.is_view = entry.is_view;
        table.row_count = counts[index];
        table.name = std::move(entry.name);
        auto schema = std::find_if(catalog.begin(), catalog.end(), [&](SchemaInfo const& info) { return info.name == entry.schema; });
        if (schema == catalog.end())
            catalog.push_back({ std::move(entry.schema), { std::move(table) } });
        else
            schema->tables.push_back(std::move(table));
    }
    return catalog;
}

} // namespace db_client
