// Figures of the toolkit, each ending as a BENCH line:
//   ui.paint_grid_scene      painting a full 1280×800 result grid's scene at device pixel ratio 1
//   ui.text_runs_vs_drawtext 20,000 short runs through the text renderer ÷ QPainter::drawText of
//                            the same strings, both measured in this run, drawn as a window
//                            repaints: 32 frames of at most 640 places, each frame filled first
//   ui.text_runs_stacked_vs_drawtext  the same 20,000 runs all in one frame, so about 31 are drawn
//                            over each other at every place (mostly Qt blending text onto text)
//   ui.text_runs_blend_vs_drawtext  the stacked frame with every glyph blended by Qt
//   ui.text_runs_cold_frame  a frame of 640 runs with no copied glyph kept yet (shaping cached),
//                            beside ui.drawtext_frame, drawText's share of 640 runs when framed
//   ui.idle_frames_5s        frames an idle window paints in 5 s
#include <benchmark/benchmark.h>

#include <QFont>
#include <QImage>
#include <QPainter>
#include <cstdio>
#include <random>

#include "../src/backend_qt/glyph_sprites.hpp"
#include "../src/backend_qt/scene_painter.hpp"
#include "bench_summary.hpp"
#include "grid_scene.hpp"
#include "vesk_ui/testing/harness.hpp"

namespace {

using namespace vesk_ui;

constexpr int RUNS = 20000;
// Places in a frame (16 columns, 40 rows): the runs of one frame beyond these land on earlier ones.
constexpr std::size_t PLACES = 640;

std::vector<std::string> short_strings()
{
    static char const* const words[] = { "Customer", "invoice", "Total", "Berlin", "track", "Album", "2024-03-17",
        "rock", "jazz", "pending", "EUR", "user", "mail", "9.99" };
    std::mt19937 random(42);
    std::uniform_int_distribution<std::size_t> word(0, std::size(words) - 1);
    std::uniform_int_distribution<int> number(0, 99999);
    std::vector<std::string> strings;
    while (strings.size() < RUNS) {
        std::string text = std::string(words[word(random)]) + " " + std::to_string(number(random));
        if (text.size() < 8)
            text += "_id";
        strings.push_back(text.substr(0, 20));
    }
    return strings;
}

Point run_position(std::size_t index) { return { double(index % 16) * 80, double(index / 16 % 40) * 20 }; }

QImage frame_image()
{
    QImage image(1280, 800, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(1);
    return image;
}

void paint_frame(QImage& image, Scene const& scene, backend::TextBlend text_blend = backend::TextBlend::CopyWhereExact)
{
    image.fill(Qt::white);
    QPainter painter(&image);
    backend::paint_scene(painter, scene, 1, text_blend);
    painter.end();
    benchmark::DoNotOptimize(image.constBits());
}

struct Fixture {
    // A window keeps the application object, fonts and caches alive for every benchmark.
    struct Blank : Widget {
        std::string_view type_name() const override { return "Blank"; }
    };
    testing::Harness harness { std::make_unique<Blank>(), { 320, 200 } };
    Theme theme = Theme::light();
    std::vector<std::string> strings = short_strings();
};

Fixture& fixture()
{
    static Fixture shared;
    return shared;
}

void paint_grid_scene(benchmark::State& state)
{
    auto& f = fixture();
    Scene scene;
    bench::build_grid_scene(scene, f.harness.text(), f.theme);
    QImage image = frame_image();
    for (auto _ : state)
        paint_frame(image, scene);
}

// All 20,000 strings per iteration, `per_frame` of them to a frame filled white first.
void text_runs(benchmark::State& state, std::size_t per_frame, backend::TextBlend text_blend)
{
    auto& f = fixture();
    QImage image = frame_image();
    Scene scene;
    for (auto _ : state) {
        for (std::size_t first = 0; first < f.strings.size(); first += per_frame) {
            scene.clear();
            for (std::size_t index = first; index < std::min(first + per_frame, f.strings.size()); ++index)
                f.harness.text().draw_text(scene, f.strings[index], 13, f.theme.colors.text, run_position(index));
            paint_frame(image, scene, text_blend);
        }
    }
}

// One frame of framed runs, with every copied glyph made again on first use.
void text_runs_cold(benchmark::State& state)
{
    auto& f = fixture();
    QImage image = frame_image();
    Scene scene;
    for (std::size_t index = 0; index < PLACES; ++index)
        f.harness.text().draw_text(scene, f.strings[index], 13, f.theme.colors.text, run_position(index));
    for (auto _ : state) {
        backend::shared_glyph_sprites().clear();
        paint_frame(image, scene);
    }
}

void plain_draw_text(benchmark::State& state, std::size_t per_frame)
{
    auto& f = fixture();
    QImage image = frame_image();
    QFont font("Inter");
    font.setPixelSize(13);
    font.setHintingPreference(QFont::PreferVerticalHinting);
    std::vector<QString> strings;
    for (auto const& text : f.strings)
        strings.push_back(QString::fromStdString(text));
    for (auto _ : state) {
        for (std::size_t first = 0; first < strings.size(); first += per_frame) {
            image.fill(Qt::white);
            QPainter painter(&image);
            painter.setRenderHint(QPainter::TextAntialiasing);
            painter.setFont(font);
            painter.setPen(Qt::black);
            for (std::size_t index = first; index < std::min(first + per_frame, strings.size()); ++index) {
                Point const at = run_position(index);
                painter.drawText(QPointF(at.x, at.y + 12.6), strings[index]);
            }
            painter.end();
            benchmark::DoNotOptimize(image.constBits());
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    fixture();
    benchmark::RegisterBenchmark("paint_grid_scene", paint_grid_scene)->Unit(benchmark::kMillisecond)->MinTime(2);
    using backend::TextBlend;
    benchmark::RegisterBenchmark("text_runs_20000", text_runs, RUNS, TextBlend::CopyWhereExact)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    benchmark::RegisterBenchmark("drawtext_20000", plain_draw_text, RUNS)->Unit(benchmark::kMillisecond)->MinTime(3);
    benchmark::RegisterBenchmark("text_runs_20000_blended", text_runs, RUNS, TextBlend::Always)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    benchmark::RegisterBenchmark("text_runs_20000_framed", text_runs, PLACES, TextBlend::CopyWhereExact)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    benchmark::RegisterBenchmark("drawtext_20000_framed", plain_draw_text, PLACES)
        ->Unit(benchmark::kMillisecond)
        ->MinTime(3);
    benchmark::RegisterBenchmark("text_runs_640_cold", text_runs_cold)->Unit(benchmark::kMillisecond)->MinTime(1);
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        auto& harness = fixture().harness;
        harness.run_until_idle();
        int const idle_frames = harness.idle_for(std::chrono::seconds(5));
        auto ratio
            = [&](char const* ours, char const* theirs) { return runs.at(ours).real_ns / runs.at(theirs).real_ns; };
        vesk_bench::print_bench("ui.paint_grid_scene", runs.at("paint_grid_scene").real_ns / 1e6, "ms");
        vesk_bench::print_bench(
            "ui.text_runs_vs_drawtext", ratio("text_runs_20000_framed", "drawtext_20000_framed"), "ratio");
        vesk_bench::print_bench("ui.idle_frames_5s", idle_frames, "frames");
        vesk_bench::print_bench(
            "ui.text_runs_stacked_vs_drawtext", ratio("text_runs_20000", "drawtext_20000"), "ratio");
        vesk_bench::print_bench(
            "ui.text_runs_blend_vs_drawtext", ratio("text_runs_20000_blended", "drawtext_20000"), "ratio");
        vesk_bench::print_bench("ui.text_runs_cold_frame", runs.at("text_runs_640_cold").real_ns / 1e6, "ms");
        vesk_bench::print_bench(
            "ui.drawtext_frame", runs.at("drawtext_20000_framed").real_ns * PLACES / RUNS / 1e6, "ms");
    });
}
