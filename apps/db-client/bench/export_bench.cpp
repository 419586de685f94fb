// Figures of CSV export, each ending as a BENCH line:
//   export.csv_1000x300   writing a 1000 × 300 result of mixed cells as a new CSV file
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "bench_summary.hpp"
#include "export_writer.hpp"

namespace {

using namespace db_client;

/// Cells as a wide query returns them: numbers, names, decimals, dates with some NULLs, texts
/// that need quotes doubled or a formula guard.
QueryResult make_result(std::size_t rows, std::size_t columns)
{
    // Cell kinds cycle by column % 6, and value = row * 131 + column * 7. For row 2, column 3 the
    // value is 283, and 283 % 9 = 4 gives "2024-05-15".
    QueryResult result;
    result.returns_rows = true;
    for (std::size_t column = 0; column < columns; ++column)
        result.columns.push_back("column_" + std::to_string(column));
    result.rows.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        Row cells;
        cells.reserve(columns);
        for (std::size_t column = 0; column < columns; ++column) {
            std::size_t const value = row * 131 + column * 7;
            switch (column % 6) {
            case 0:
                // Subtracting 500 makes the first cells negative: row 0, column 0 holds -500.
                cells.emplace_back(std::int64_t(value) - 500);
                break;
            case 1:
                cells.emplace_back("Customer " + std::to_string(value) + " Holloway");
                break;
            case 2:
                cells.emplace_back(double(value) / 7.0);
                break;
            case 3:
                // A value divisible by 9 yields NULL, so about one date cell in nine is empty.
                cells.emplace_back(value % 9 == 0 ? CellValue(NullCell {})
                                                  : CellValue("2024-0" + std::to_string(1 + value % 9) + "-15"));
                break;
            case 4:
                cells.emplace_back("said \"hello\", then left\n" + std::to_string(value));
                break;
            default:
                cells.emplace_back("=HYPERLINK(" + std::to_string(value) + ")");
            }
        }
        result.rows.push_back(std::move(cells));
    }
    return result;
}

void csv_1000x300(benchmark::State& state)
{
    QueryResult const result = make_result(1000, 300);
    // mkdtemp rewrites the XXXXXX in place, which is why the path is a mutable string. A null
    // return means no folder was made, and the program aborts.
    std::string folder = (std::filesystem::temp_directory_path() / "export-bench-XXXXXX").string();
    if (::mkdtemp(folder.data()) == nullptr)
        std::abort();
    std::string const path = folder + "/out.csv";
    for (auto _ : state) {
        auto const written = write_export_file(path, result, {}, Existing::Keep);
        if (!written)
            state.SkipWithError(written.error().c_str());
        // The file is removed outside the timing, so every timed write creates a new file and
        // never finds one already there.
        state.PauseTiming();
        std::filesystem::remove(path);
        state.ResumeTiming();
    }
    // Removes the temporary folder and anything left in it once the runs end.
    std::filesystem::remove_all(folder);
}

BENCHMARK(csv_1000x300)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("export.csv_1000x300", runs.at("csv_1000x300").real_ns / 1e6, "ms");
    });
}
