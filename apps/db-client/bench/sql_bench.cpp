// Splitting a 10,000-line script into statements, as Run and Run script do on every press:
// a mix of one-line and multi-line statements with strings, quoted names, comments and dollar
// quotes.
#include "bench_summary.hpp"
#include "sql_statements.hpp"

#include <cstdlib>
#include <string>

namespace {

using namespace db_client;

constexpr int LINES = 10000;

/// Nine lines and four statements a block.
constexpr int BLOCK_LINES = 9;
constexpr int BLOCKS = LINES / BLOCK_LINES + 1;

std::string script()
{
    std::string text;
    for (int block = 0; block < BLOCKS; ++block) {
        std::string const n = std::to_string(block);
        text += "-- block " + n + "; the notes hold semicolons too\n";
        text += "SELECT \"Track\".name, 'it''s; " + n + "' AS quoted FROM tracks AS \"Track\" WHERE id = " + n + ";\n";
        text += "INSERT INTO log (id, note)\n  VALUES (" + n + ", 'a; b'),\n         (" + n + ", /* inline; */ 'c');\n";
        text += "CREATE FUNCTION f" + n + "() RETURNS int AS $body$\n  SELECT 1; -- inside\n$body$ LANGUAGE sql;\n";
        text += "UPDATE accounts SET balance = balance - 1 WHERE id = " + n + ";\n";
    }
    return text;
}

void split_10k_lines(benchmark::State& state)
{
    std::string const text = script();
    for (auto _ : state) {
        auto statements = split_statements(text, SqlDialect::Postgres);
        if (statements.size() != std::size_t(BLOCKS) * 4)
            std::abort();
        benchmark::DoNotOptimize(statements);
    }
}

BENCHMARK(split_10k_lines)->Unit(benchmark::kMillisecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("sql.split_10k_lines", runs.at("split_10k_lines").real_ns / 1e6, "ms");
    });
}
