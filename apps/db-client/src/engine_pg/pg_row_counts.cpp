/*
 * Gives row counts for a list of tables, using the planner's estimate for tables whose estimate is
 * above EXACT_COUNT_LIMIT and COUNT(*) for the rest. Exact counts run in batches under a short
 * session statement_timeout. When the connection is idle they are pipelined with one sync each;
 * inside an open transaction each runs under a savepoint. The previous timeout is set back at the
 * end. A count that fails, times out or is never run is reported as an empty count, not an error.
 * The result lists estimated tables first, then exactly counted ones, each group in input order.
 */
#include "pg_connection.hpp"
#include "pg_protocol.hpp"

#include <charconv>
#include <map>

#include "page_query.hpp"

namespace db_client {

namespace {

/// The statistics' row estimate of every table: -1 where the table was never analysed.
constexpr char const* ESTIMATES_SQL
    = "SELECT n.nspname, c.relname, c.reltuples::bigint FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
      "WHERE c.relkind IN ('r', 'f', 'p') AND n.nspname NOT IN ('pg_catalog', 'information_schema')";

/// Longest a row count may take before it counts as failed.
constexpr char const* COUNT_TIMEOUT = "2s";

/// Counts sent in one round trip; `stop` is asked between batches.
constexpr std::size_t COUNT_BATCH = 64;

// Accepts only text that from_chars consumes entirely, so "12abc" or an empty string gives
// nothing.
template<class Number>
std::optional<Number> number_of(std::string_view text)
{
    Number value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc {} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Only a single-row result whose first column is a non-null, non-negative integer counts; a
// timed-out or failed COUNT(*) therefore yields nothing.
std::optional<std::uint64_t> count_of(PGresult const* result)
{
    if (PQresultStatus(result) != PGRES_TUPLES_OK || PQntuples(result) != 1 || PQnfields(result) < 1
        || PQgetisnull(result, 0, 0))
        return std::nullopt;
    auto count = number_of<std::int64_t>(PQgetvalue(result, 0, 0));
    if (!count || *count < 0)
        return std::nullopt;
    return static_cast<std::uint64_t>(*count);
}

PgResult run_text(PGconn* connection, std::string const& sql, std::vector<std::string> const& parameters = {})
{
    std::vector<char const*> values;
    for (auto const& parameter : parameters)
        values.push_back(parameter.c_str());
    return PgResult(PQexecParams(connection, sql.c_str(), static_cast<int>(values.size()), nullptr, values.data(), nullptr,
        nullptr, 0));
}

// A failed query yields an empty map, so every table then falls to the exact path.
std::map<TableRef, std::int64_t> read_estimates(PGconn* connection)
{
    std::map<TableRef, std::int64_t> estimates;
    PgResult result = run_text(connection, ESTIMATES_SQL);
    if (!pg_result_ok(result.get()))
        return estimates;
    for (int row = 0; row < PQntuples(result.get()); ++row) {
        if (auto estimate = number_of<std::int64_t>(PQgetvalue(result.get(), row, 2)))
            estimates[{ PQgetvalue(result.get(), row, 0), PQgetvalue(result.get(), row, 1) }] = *estimate;
    }
    return estimates;
}

/// Outside a transaction block: every count in its own implicit transaction (a Sync after
/// each), a batch per round trip; a failed count only fails its own segment.
void count_pipelined(PGconn* connection, std::vector<std::string> const& statements, std::vector<std::optional<std::uint64_t>>& counts)
{
    PgPipeline pipeline(connection);
    // sent turns false at the first failed send, and then no results are read at all, leaving
    // every count in the batch empty; the pipeline's destructor drains whatever was queued.
    bool sent = pipeline.entered();
    // A sync after each statement makes it its own implicit transaction, so a timeout on one table
    // does not abort the others.
    for (std::size_t index = 0; sent && index < statements.size(); ++index)
        sent = pg_send_text_query(connection, statements[index], {}) && PQpipelineSync(connection) == 1;
    if (!sent)
        return;
    for (std::size_t index = 0; index < statements.size(); ++index) {
        PgResult result = pipeline.next_result();
        if (result)
            counts[index] = count_of(result.get());
        // A missing sync means the results no longer line up with the statements, so the rest of
        // the batch is left empty.
        if (!pipeline.next_sync())
            return;
    }
}

/// Inside the user's transaction block: each count under a savepoint, so a failed count
/// never aborts the user's transaction.
void count_in_transaction(PGconn* connection, std::vector<std::string> const& statements, std::vector<std::optional<std::uint64_t>>& counts)
{
    for (std::size_t index = 0; index < statements.size(); ++index) {
        // If the savepoint cannot be made, for example because the transaction has already failed,
        // the remaining counts stay empty.
        if (!pg_result_ok(run_text(connection, "SAVEPOINT vesk_catalog_count").get()))
            return;
        PgResult result = run_text(connection, statements[index]);
        counts[index] = count_of(result.get());
        // Rolling back to the savepoint clears the aborted state a failed count leaves; releasing
        // it after every count keeps savepoints from piling up over the loop.
        if (!counts[index])
            (void)run_text(connection, "ROLLBACK TO SAVEPOINT vesk_catalog_count");
        (void)run_text(connection, "RELEASE SAVEPOINT vesk_catalog_count");
    }
}

/// Exact counts of `tables`, each bounded to COUNT_TIMEOUT by a statement_timeout set around
/// them; the session's own setting is put back afterwards.
void count_exactly(PGconn* connection, std::vector<TableRef> const& tables, StopRequested const& stop,
    std::vector<TableRowCount>& counts)
{
    // If the current timeout cannot be read, no timeout is set and nothing is counted, so the
    // session is never left with the short timeout and no saved value to restore.
    PgResult previous = run_text(connection, "SELECT current_setting('statement_timeout')");
    if (!pg_result_ok(previous.get()) || PQntuples(previous.get()) != 1)
        return;
    std::string const previous_timeout = PQgetvalue(previous.get(), 0, 0);
    // The third argument false makes the setting last for the session, not only the current
    // transaction, so it must be put back explicitly at the end.
    if (!pg_result_ok(run_text(connection, "SELECT set_config('statement_timeout', $1, false)", { COUNT_TIMEOUT }).get()))
        return;
    // stop is checked before each batch; tables in batches never started get no entry in counts at
    // all.
    for (std::size_t first = 0; first < tables.size() && !stop_requested(stop); first += COUNT_BATCH) {
        std::size_t const last = std::min(tables.size(), first + COUNT_BATCH);
        std::vector<std::string> statements;
        for (std::size_t index = first; index < last; ++index)
            statements.push_back("SELECT COUNT(*) FROM " + quote_identifier(tables[index].schema, '"') + "."
                + quote_identifier(tables[index].table, '"'));
        std::vector<std::optional<std::uint64_t>> found(statements.size());
        // Inside a user's transaction block a Sync does not end the block, so an error in one
        // count would abort it; only an idle connection takes the pipelined path.
        if (PQtransactionStatus(connection) == PQTRANS_IDLE)
            count_pipelined(connection, statements, found);
        else
            count_in_transaction(connection, statements, found);
        // found is indexed from the batch start, so index - first maps a table to its result; with
        // first 64, table 70 reads found[6].
        for (std::size_t index = first; index < last; ++index)
            counts.push_back({ tables[index], found[index - first], false });
    }
    (void)run_text(connection, "SELECT set_config('statement_timeout', $1, false)", { previous_timeout });
}

} // namespace

std::vector<TableRowCount> count_rows(PgConnection& connection, std::vector<TableRef> const& tables, StopRequested const& stop)
{
    std::vector<TableRowCount> counts;
    if (tables.empty() || stop_requested(stop))
        return counts;
    PGconn* raw = connection.raw();
    auto const estimates = read_estimates(raw);
    std::vector<TableRef> small;
    for (auto const& table : tables) {
        auto estimate = estimates.find(table);
        // A table with no estimate, one never analysed (-1), or one at most EXACT_COUNT_LIMIT is
        // counted exactly; the estimate is only cast to unsigned once it is known to be above the
        // limit.
        if (estimate != estimates.end() && estimate->second > static_cast<std::int64_t>(EXACT_COUNT_LIMIT))
            counts.push_back({ table, static_cast<std::uint64_t>(estimate->second), true });
        else
            small.push_back(table);
    }
    if (!small.empty())
        count_exactly(raw, small, stop, counts);
    return counts;
}

} // namespace db_client
