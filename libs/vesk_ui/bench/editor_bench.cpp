// Figures of the text widgets, each ending as a BENCH line:
//   editor.keystroke_10k_lines  one key typed in the middle of a 10,000-line SQL script and the
//                               frame that shows it: insert, re-highlight, re-wrap, layout,
//                               drawing of the visible rows and painting them (median);
//                               keystroke_10k_lines_shared beside it does the same bound to a
//                               shared text, committing and pulling after every key
//   editor.diff_splice_1mb      replacing a 1 MB shared text by one that differs in one
//                               character, through the diffed splice, again and again; beside
//                               it the splice alone (splice_1mb_alone), and a splice with the
//                               read after it that walks the whole text (splice_and_read_1mb)
#include <benchmark/benchmark.h>

#include <QImage>
#include <QPainter>

#include "../src/backend_qt/scene_painter.hpp"
#include "bench_summary.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_ui/code_editor.hpp"
#include "vesk_ui/doc/text_diff.hpp"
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

// Alternately types a character in the middle of the script and takes it back, so the script
// keeps its size, and draws and paints the frame after each key; `after_key` runs between the
// key and the frame.
template <class AfterKey> void type_and_paint(benchmark::State& state, CodeEditor& editor, AfterKey&& after_key)
{
    auto& harness = fixture().harness;
    Context context(harness.host());
    editor.apply_layout(context, EDITOR_RECT);
    editor.set_focused(true);
    editor.set_selection(editing::Selection::caret(editor.session().buffer().line_start(SCRIPT_LINES / 2) + 20));
    Scene scene;
    DrawContext draw { scene, harness.text(), harness.host().theme(), harness.now(), 1 };
    QImage image(int(EDITOR_RECT.width()), int(EDITOR_RECT.height()), QImage::Format_ARGB32_Premultiplied);
    editor.draw(draw);
    std::size_t const size = editor.text().size();
    bool typed = false;
    for (auto _ : state) {
        KeyPress const key = typed ? KeyPress { Key::Backspace, 0, {}, {}, false }
                                   : KeyPress { Key::Character, U'x', "x", {}, false };
        editor.handle_event(context, key);
        typed = !typed;
        after_key();
        scene.clear();
        editor.draw(draw);
        paint(image, scene);
    }
    if (editor.text().size() != size + (typed ? 1 : 0))
        state.SkipWithError("the keystrokes did not edit the script");
}

void keystroke_10k_lines(benchmark::State& state)
{
    CodeEditor editor("sql-editor", widget::code_editor::Language::Sql, sql_script());
    type_and_paint(state, editor, [] { });
}

// The same in an editor bound to a shared text: each key spliced into the document, committed
// as a change, and the program's per-frame bind and pull.
void keystroke_10k_lines_shared(benchmark::State& state)
{
    vesk_doc::Document document;
    auto const text = document.put_object(vesk_doc::ROOT, "sql", vesk_doc::ObjKind::Text).value();
    (void)document.splice_text(text, 0, 0, sql_script());
    document.commit();
    CodeEditor editor("sql-editor");
    auto const sync = [&] {
        editor.bind_text(document, text);
        editor.pull(document);
    };
    sync();
    type_and_paint(state, editor, [&] {
        document.commit();
        sync();
    });
    if (document.text(text).value() != editor.text())
        state.SkipWithError("the document and the editor went apart");
}

// A 1 MB text and the same with its middle character changed, as the two states to go between.
struct MegabyteText {
    vesk_doc::Document document;
    vesk_doc::ObjId text;
    std::string versions[2];

    MegabyteText()
    {
        std::string script = sql_script();
        while (script.size() < 1'000'000)
            script += script;
        script.resize(1'000'000);
        versions[0] = script;
        versions[1] = script;
        versions[1][script.size() / 2] = versions[1][script.size() / 2] == 'x' ? 'y' : 'x';
        text = document.put_object(vesk_doc::ROOT, "sql", vesk_doc::ObjKind::Text).value();
        (void)document.splice_text(text, 0, 0, versions[0]);
        document.commit();
    }
};

// Takes the text to its other version and back, again and again; `change` makes it hold
// version `next`.
template <class Change> void alternate(benchmark::State& state, Change&& change)
{
    MegabyteText shared;
    std::size_t next = 1;
    for (auto _ : state) {
        if (!change(shared, next))
            state.SkipWithError("the text could not be changed");
        next = 1 - next;
    }
}

void diff_splice_1mb(benchmark::State& state)
{
    alternate(state, [](MegabyteText& shared, std::size_t next) {
        return doc::splice_text_diffed(shared.document, shared.text, shared.versions[next]).has_value();
    });
}

// The same change spliced where it is already known.
bool splice_middle(MegabyteText& shared, std::size_t next)
{
    std::size_t const middle = shared.versions[next].size() / 2;
    return shared.document.splice_text(shared.text, middle, 1, std::string(1, shared.versions[next][middle])).has_value();
}

void splice_1mb_alone(benchmark::State& state) { alternate(state, splice_middle); }

// With the read after it, which has to walk every element of the text: what a diffed splice or
// a pull costs first after someone else's edit.
void splice_and_read_1mb(benchmark::State& state)
{
    alternate(state, [](MegabyteText& shared, std::size_t next) {
        bool const spliced = splice_middle(shared, next);
        benchmark::DoNotOptimize(shared.document.text(shared.text));
        return spliced;
    });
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
    benchmark::RegisterBenchmark("keystroke_10k_lines_shared", keystroke_10k_lines_shared)
        ->Unit(benchmark::kMicrosecond)
        ->MinTime(0.5);
    benchmark::RegisterBenchmark("diff_splice_1mb", diff_splice_1mb)->Unit(benchmark::kMicrosecond)->MinTime(1);
    benchmark::RegisterBenchmark("splice_and_read_1mb", splice_and_read_1mb)->Unit(benchmark::kMicrosecond)->MinTime(1);
    benchmark::RegisterBenchmark("splice_1mb_alone", splice_1mb_alone)->Unit(benchmark::kMicrosecond)->MinTime(1);
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("editor.keystroke_10k_lines", runs.at("keystroke_10k_lines").real_ns / 1e3, "us");
        vesk_bench::print_bench("editor.diff_splice_1mb", runs.at("diff_splice_1mb").real_ns / 1e3, "us");
    });
}
