// Figures of the text widgets, each ending as a BENCH line:
//   editor.keystroke_10k_lines  one key typed in the middle of a 10,000-line SQL script and the
//                               frame that shows it: insert, re-highlight, re-wrap, layout,
//                               drawing of the visible rows and painting them (median)
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "../src/backend_qt/scene_painter.hpp"
#include "bench_summary.hpp"
#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/scene.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace {

using namespace vesk_ui;

constexpr int SCRIPT_LINES = 10000;
constexpr Rect EDITOR_RECT { 0, 0, 1000, 600 };

// A script of varied statements: keywords, names, strings, numbers, comments, long lines.
std::string sql_script()
{
    static char const* const lines[] = {
        "-- monthly revenue by customer and genre",
        "SELECT c.first_name || ' ' || c.last_name AS customer, g.name AS genre,",
        "       ROUND(SUM(il.unit_price * il.quantity), 2) AS spent, COUNT(*) AS items",
        "FROM invoice_lines il JOIN invoices i ON i.invoice_id = il.invoice_id",
        "JOIN tracks t ON t.track_id = il.track_id JOIN genres g ON g.genre_id = t.genre_id",
        "WHERE i.invoice_date >= '2024-01-01' AND i.billing_country <> 'Norway''s'",
        "GROUP BY c.customer_id, g.genre_id HAVING SUM(il.unit_price) > 10.5",
        "ORDER BY spent DESC, customer LIMIT 100; /* the top of the list */",
        "",
    };
    std::string script;
    for (int line = 0; line < SCRIPT_LINES; ++line)
        script += std::string(lines[line % std::size(lines)]) + "\n";
    return script;
}

struct Blank : Widget {
    std::string_view type_name() const override { return "Blank"; }
};

struct Fixture {
    // A window keeps the application object, fonts and caches alive for every benchmark.
    testing::Harness harness { std::make_unique<Blank>(), { 320, 200 } };
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void paint(QImage& image, Scene const& scene)
{
    QPainter painter(&image);
    painter.fillRect(image.rect(), Qt::white);
    backend::paint_scene(painter, scene, 1);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

// Alternately types a character and takes it back, so the script keeps its size.
void keystroke_10k_lines(benchmark::State& state)
{
    auto& harness = fixture().harness;
    Context context(harness.host());
    CodeEditor editor("sql-editor", widget::code_editor::Language::Sql, sql_script());
    editor.apply_layout(context, EDITOR_RECT);
    editor.set_focused(true);
    editor.set_selection(editing::Selection::caret(editor.session().buffer().line_start(SCRIPT_LINES / 2) + 20));
    Scene scene;
    DrawContext draw { scene, harness.text(), harness.host().theme(), harness.now(), 1 };
    QImage image(int(EDITOR_RECT.width()), int(EDITOR_RECT.height()), QImage::Format_ARGB32_Premultiplied);
    editor.draw(draw);
    bool typed = false;
    for (auto _ : state) {
        KeyPress const key = typed ? KeyPress { Key::Backspace, 0, {}, {}, false }
                                   : KeyPress { Key::Character, U'x', "x", {}, false };
        editor.handle_event(context, key);
        typed = !typed;
        scene.clear();
        editor.draw(draw);
        paint(image, scene);
    }
    if (editor.text().size() != sql_script().size() + (typed ? 1 : 0))
        state.SkipWithError("the keystrokes did not edit the script");
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fixture();
    benchmark::RegisterBenchmark("keystroke_10k_lines", keystroke_10k_lines)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5)
        ->Repetitions(9)
        ->ReportAggregatesOnly(true);
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("editor.keystroke_10k_lines", runs.at("keystroke_10k_lines").real_ns / 1e3, "us");
    });
}
