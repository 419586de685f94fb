// One frame of the schema tree over a catalog of 10,000 tables in a 268 × 800 sidebar, scrolled
// into the middle with a few tables expanded; ends with the BENCH line tree.draw_10000_tables.
#include "bench_summary.hpp"
#include "schema_tree.hpp"
#include "view_bench_window.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/theme.hpp"

#include <string>

namespace {

using namespace db_client;

Catalog make_catalog()
{
    // Only the middle schema, "main", gets tables, which is why the rest of the file reaches them
    // through catalog[1].
    Catalog catalog { SchemaInfo { "audit", {} }, SchemaInfo { "main", {} }, SchemaInfo { "staging", {} } };
    for (std::size_t index = 0; index < 10000; ++index) {
        TableInfo table;
        // Every third name gets a long suffix, so index 3 becomes
        // "table_3_with_a_longer_descriptive_name", and every fiftieth table is a view, giving the
        // frame mixed widths and kinds.
        table.name = "table_" + std::to_string(index) + (index % 3 == 0 ? "_with_a_longer_descriptive_name" : "");
        table.row_count = index * 17;
        table.is_view = index % 50 == 0;
        for (char const* column : { "id", "name", "created_at", "amount", "owner_id", "note" })
            table.columns.push_back({ column, "TEXT", {}, false, false, ColumnKind::Text });
        catalog[1].tables.push_back(std::move(table));
    }
    return catalog;
}

void draw_10000_tables(benchmark::State& state)
{
    auto const& text = view_bench::window().text();
    vesk_ui::Theme const theme = vesk_ui::Theme::light();
    Catalog const catalog = make_catalog();
    SchemaTree tree;
    tree.rect = { 0, 0, 268, 800 };
    // Four tables are expanded, two of them near index 5000, and table 5001 is selected between
    // them.
    for (std::size_t index : { 10u, 4990u, 5003u, 9000u })
        toggle_table(tree, { "main", catalog[1].tables[index].name });
    select(tree, { "main", catalog[1].tables[5001].name });
    tree.pointer = vesk_ui::Point { 100, 300 };
    vesk_ui::Scene scene;
    draw(tree, text, scene, catalog, theme);
    scroll_by(tree, 5000);
    for (auto _ : state) {
        // The scene is cleared on each iteration, so every measured frame builds its commands from
        // empty instead of appending to the last frame's.
        scene.clear();
        draw(tree, text, scene, catalog, theme);
        benchmark::DoNotOptimize(scene.commands().data());
    }
}

BENCHMARK(draw_10000_tables)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // The shared offscreen window is opened before any benchmark runs.
    view_bench::window();
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("tree.draw_10000_tables", runs.at("draw_10000_tables").real_ns / 1e6, "ms");
    });
}
