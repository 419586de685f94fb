// Executing a 1000-row, 10-column SELECT into a QueryResult, against a plain sqlite3 loop that
// steps the same rows and copies the values.
#include "bench_summary.hpp"
#include "sqlite_connection.hpp"
#include "sqlite_statement.hpp"

#include <cstdlib>
#include <variant>

namespace {

using namespace db_client;

// Both benchmarks run this one statement, so the ratio printed in main compares the same 1000 rows
// of 10 columns.
constexpr char const* SELECT_ALL = "SELECT * FROM wide";

// Builds an in-memory database with table wide, filled by a recursive CTE counting n from 1 to
// 1000, so id runs 1..1000. Failing to open the database or to run the script aborts the program.
SqliteConnection make_table()
{
    auto connection = sqlite_open(":memory:");
    if (!connection)
        std::abort();
    auto created = sqlite_run_script(*connection, R"sql(
        CREATE TABLE wide (id INTEGER PRIMARY KEY, name TEXT, email TEXT, score REAL, amount NUMERIC,
                           city TEXT, code INTEGER, note TEXT, ratio REAL, flag INTEGER);
        WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 1000)
        INSERT INTO wide SELECT n, 'name ' || n, 'person' || n || '@example.com', n * 1.5, n * 100,
                                'City number ' || (n % 50), n * 7, 'a somewhat longer note for row ' || n,
                                n / 3.0, n % 2 FROM s;
    )sql");
    if (!created)
        std::abort();
    return std::move(*connection);
}

void engine_select(benchmark::State& state)
{
    // Each benchmark builds its own connection and table before the timed loop, so building the
    // table is never part of a measurement.
    auto connection = make_table();
    for (auto _ : state) {
        auto outcome = execute(connection, SELECT_ALL);
        // Anything other than exactly 1000 rows, an error outcome included, aborts rather than
        // recording a time.
        if (!outcome || outcome->rows.size() != 1000)
            std::abort();
        benchmark::DoNotOptimize(outcome);
    }
}

/// The least a client must do: step every row and copy every value out of SQLite.
void plain_loop(benchmark::State& state)
{
    auto connection = make_table();
    using PlainValue = std::variant<std::monostate, std::int64_t, double, std::string>;
    for (auto _ : state) {
        // Preparing sits inside the timed loop, so every iteration pays for it.
        auto statement = sqlite_prepare(connection.db(), SELECT_ALL);
        sqlite3_stmt* raw = statement->get();
        int const columns = sqlite3_column_count(raw);
        std::vector<std::vector<PlainValue>> rows;
        while (sqlite3_step(raw) == SQLITE_ROW) {
            std::vector<PlainValue> row;
            row.reserve(static_cast<std::size_t>(columns));
            for (int column = 0; column < columns; ++column) {
                // Each cell is copied by its SQLite storage class: integers and floats directly,
                // text with its byte count from sqlite3_column_bytes; NULL and any other class
                // become the empty alternative.
                switch (sqlite3_column_type(raw, column)) {
                case SQLITE_INTEGER:
                    row.emplace_back(static_cast<std::int64_t>(sqlite3_column_int64(raw, column)));
                    break;
                case SQLITE_FLOAT:
                    row.emplace_back(sqlite3_column_double(raw, column));
                    break;
                case SQLITE_TEXT:
                    row.emplace_back(std::string(reinterpret_cast<char const*>(sqlite3_column_text(raw, column)),
                        static_cast<std::size_t>(sqlite3_column_bytes(raw, column))));
                    break;
                default:
                    row.emplace_back(std::monostate {});
                }
            }
            rows.push_back(std::move(row));
        }
        benchmark::DoNotOptimize(rows);
    }
}

// Medians of several short repetitions: the machine is shared, and a ratio of two noisy means drifts.
BENCHMARK(engine_select)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(plain_loop)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        // Times are in nanoseconds, so dividing by 1000 prints microseconds: 250000 ns shows as
        // 250 us. A ratio of 1.2 means the engine takes 20% longer than the plain loop.
        double const engine = runs.at("engine_select").real_ns;
        double const plain = runs.at("plain_loop").real_ns;
        vesk_bench::print_bench("sqlite.select_1000x10_us", engine / 1000, "us");
        vesk_bench::print_bench("sqlite.select_1000x10_vs_plain", engine / plain, "ratio");
    });
}
