// Figures of the result grid, each ending as a BENCH line:
//   grid.set_result_1000x100        sizing the columns of a fresh 1000 × 100 result (new texts each
//                                   time, so the text cache cannot help); …_warm with texts seen before
//   grid.sort_1000                  one header click on a text column of 1000 rows
//   grid.draw_1000x300              one frame of a 1000 × 300 result in a 1280 × 800 area, scrolled
//                                   into the middle
//   grid.copy_1000x100              all cells of a 1000 × 100 result as tab-separated text
//   grid.panel_json_1mb             opening the value panel on a 1 MB JSON value: its layout and the
//                                   first frame of grid and panel
//   grid.draw_huge_texts            the first frame of a result whose column is named by 1,000,000
//                                   characters and whose cell holds 1 MB on one line
#include "bench_summary.hpp"
#include "grid_selection.hpp"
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
    // Cell kinds cycle by column % 5, and value = row * 131 + column * 7 + seed. The seed also
    // goes into every text as a tag. For row 1, column 3, seed 2 the value is 154; 154 % 9 = 1
    // gives "2024-02-2".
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

// Building the result and the grid happens with timing paused, so only set_result is measured. The
// increasing seed means each iteration sizes texts no earlier iteration produced.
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

// The same result is set again on every iteration, so after the first pass each text has been seen
// before.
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
        // Column 1 is the "Customer …" text column (1 % 5 == 1). Each iteration is one toggle on
        // an already-sorted grid.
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
    // The drawing area is fixed at 1280 × 800 before set_result and scrolling, which work within
    // it.
    grid.rect = { 0, 0, 1280, 800 };
    set_result(grid, result, text);
    update_heights(grid, text);
    // Row 500 of 1000 puts the view in the middle vertically, and the horizontal offset moves it
    // away from the first of the 300 columns.
    scroll_rows(grid, 500, result.rows.size());
    scroll_horizontally(grid, 20000);
    vesk_ui::Scene scene;
    for (auto _ : state) {
        // Clearing the scene each frame keeps its commands from piling up across iterations.
        scene.clear();
        update_heights(grid, text);
        draw(grid, scene, text, theme, result);
        benchmark::DoNotOptimize(scene.commands().data());
    }
}

void copy_1000x100(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    QueryResult const result = make_result(1000, 100, 0);
    ResultGrid grid;
    set_result(grid, result, text);
    // Selecting all cells happens once, before the loop, so each iteration only turns the whole
    // selection into text.
    select_all(grid, result);
    for (auto _ : state) {
        std::string const copied = selection_text(grid, result, true);
        benchmark::DoNotOptimize(copied.data());
    }
}

/// A JSON document of about `bytes` bytes: an array of small objects.
std::string json_document(std::size_t bytes)
{
    std::string json = "[";
    // The loop stops once the text reaches `bytes`, so the result runs past it by at most one
    // object plus the closing bracket.
    for (std::size_t index = 0; json.size() < bytes; ++index) {
        json += (index > 0 ? "," : "");
        json += R"({"id":)" + std::to_string(index) + R"(,"name":"customer )" + std::to_string(index)
            + R"(","active":true,"score":)" + std::to_string(index % 97) + R"(.5,"tags":["a","b"],"parent":null})";
    }
    return json + "]";
}

void panel_json_1mb(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    vesk_ui::Theme const theme = vesk_ui::Theme::light();
    QueryResult result;
    result.returns_rows = true;
    result.columns = { "id", "document" };
    // 1 << 20 = 1,048,576 bytes of JSON in a single cell.
    result.rows.push_back({ std::int64_t(1), json_document(1 << 20) });
    ResultGrid grid;
    set_result(grid, result, text);
    // Selects row 0, column 1, the JSON cell, so the panel opens on that value.
    select_cell(grid, { 0, 1 }, false);
    vesk_ui::Scene scene;
    for (auto _ : state) {
        // Resetting the flag makes toggle_panel open the panel on every iteration, instead of
        // closing it on every other one.
        grid.panel_open = false;
        toggle_panel(grid);
        place(grid, { 0, 0, 1280, 800 });
        scene.clear();
        update_heights(grid, text);
        draw(grid, scene, text, theme, result);
        benchmark::DoNotOptimize(scene.commands().data());
    }
}

void draw_huge_texts(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    vesk_ui::Theme const theme = vesk_ui::Theme::light();
    QueryResult result;
    result.returns_rows = true;
    // A column name of 1,000,000 'n' characters and one cell of 1,048,576 'v' characters with no
    // line break.
    result.columns = { std::string(1'000'000, 'n') };
    result.rows.push_back({ std::string(1 << 20, 'v') });
    vesk_ui::Scene scene;
    ResultGrid grid;
    grid.rect = { 0, 0, 1280, 800 };
    for (auto _ : state) {
        // set_result runs inside the loop, so the widths of both huge texts are measured again on
        // each frame.
        set_result(grid, result, text);
        scene.clear();
        update_heights(grid, text);
        draw(grid, scene, text, theme, result);
        benchmark::DoNotOptimize(scene.commands().data());
    }
}

// A fixed 40 iterations bounds how many fresh results, and so how many new seeds, each repetition
// makes.
BENCHMARK(set_result_fresh)->Unit(benchmark::kMillisecond)->Iterations(40)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(set_result_warm)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(sort_1000)->Unit(benchmark::kMicrosecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(draw_1000x300)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(copy_1000x100)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(panel_json_1mb)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(draw_huge_texts)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Creating the window before any benchmark keeps its setup cost out of the first one measured.
    view_bench::window();
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("grid.set_result_1000x100", runs.at("set_result_fresh").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.set_result_1000x100_warm", runs.at("set_result_warm").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.sort_1000", runs.at("sort_1000").real_ns / 1e3, "us");
        vesk_bench::print_bench("grid.draw_1000x300", runs.at("draw_1000x300").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.copy_1000x100", runs.at("copy_1000x100").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.panel_json_1mb", runs.at("panel_json_1mb").real_ns / 1e6, "ms");
        vesk_bench::print_bench("grid.draw_huge_texts", runs.at("draw_huge_texts").real_ns / 1e6, "ms");
    });
}
