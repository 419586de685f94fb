// Figures of the result grid, each ending as a BENCH line:
//   grid.set_result_1000x100        sizing the columns of a fresh 1000 × 100 result (new texts each
//                                   time, so the text cache cannot help); …_warm with texts seen before
//   grid.sort_1000                  one header click on a text column of 1000 rows
//   grid.draw_1000x300              one frame of a 1000 × 300 result in a 1280 × 800 area, scrolled
//                                   into the middle
#include "bench_summary.hpp"
#include "result_grid.hpp"
#include "view_bench_window.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/theme.hpp"

#include <string>

namespace {

using namespace db_client;

/// Mixed cells as a query over a wide table returns them; `seed` makes every text new.
QueryResult make_result(std::size_t rows, std::size_t columns, std::size_t seed)
{
    QueryResult result;
    result.returns_rows = true;
    for (std::size_t column = 0; column < columns; ++column)
        result.columns.push_back("column_" + std::to_string(column));
    std::string const tag = std::to_string(seed);
    result.rows.reserve(rows);
    for (std::size_t row = 0; row < rows; ++row) {
        Row cells;
        cells.reserve(columns);
        for (std::size_t column = 0; column < columns; ++column) {
            std::size_t const value = row * 131 + column * 7 + seed;
            switch (column % 5) {
            case 0:
                cells.emplace_back(std::int64_t(value));
                break;
            case 1:
                cells.emplace_back("Customer " + tag + "-" + std::to_string(value) + " Holloway");
                break;
            case 2:
                cells.emplace_back(double(value) / 7.0);
                break;
            case 3:
                cells.emplace_back(value % 9 == 0 ? CellValue(NullCell {}) : CellValue("2024-0" + std::to_string(1 + value % 9) + "-" + tag));
                break;
            default:
                cells.emplace_back("user" + std::to_string(value) + "." + tag + "@example.org");
            }
        }
        result.rows.push_back(std::move(cells));
    }
    return result;
}

void set_result_fresh(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    std::size_t seed = 1;
    for (auto _ : state) {
        state.PauseTiming();
        QueryResult const result = make_result(1000, 100, seed++);
        ResultGrid grid;
        state.ResumeTiming();
        set_result(grid, result, text);
        benchmark::DoNotOptimize(grid.widths.data());
    }
}

void set_result_warm(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    QueryResult const result = make_result(1000, 100, 0);
    ResultGrid grid;
    for (auto _ : state) {
        set_result(grid, result, text);
        benchmark::DoNotOptimize(grid.widths.data());
    }
}

void sort_1000(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    QueryResult const result = make_result(1000, 10, 0);
    ResultGrid grid;
    set_result(grid, result, text);
    for (auto _ : state) {
        toggle_sort(grid, 1, result);
        benchmark::DoNotOptimize(grid.order.data());
    }
}

void draw_1000x300(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    vesk_ui::Theme const theme = vesk_ui::Theme::light();
    QueryResult const result = make_result(1000, 300, 0);
    ResultGrid grid;
    grid.rect = { 0, 0, 1280, 800 };
    set_result(grid, result, text);
    update_heights(grid, text);
    scroll_rows(grid, 500, result.rows.size());
    scroll_horizontally(grid, 20000);
    vesk_ui::Scene scene;
    for (auto _ : state) {
        scene.clear();
        update_heights(grid, text);
        draw(grid, scene, text, theme, result);
        benchmark::DoNotOptimize(scene.commands().data());
    }
}

BENCHMARK(set_result_fresh)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(set_result_warm)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(sort_1000)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(draw_1000x300)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    view_bench::window();
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("grid.set_result_1000x100", runs.at("set_result_fresh").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.set_result_1000x100_warm", runs.at("set_result_warm").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.sort_1000", runs.at("sort_1000").real_ns / 1e3, "us");
        vesk_bench::print_bench("grid.draw_1000x300", runs.at("draw_1000x300").real_ns / 1e6, "ms");
    });
}
