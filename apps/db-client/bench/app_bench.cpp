// The program as a person meets it: process start to the first frame, its memory, a click on a
// table of two million rows to its first page on screen, and a frame with a 1000-row result.
#include <benchmark/benchmark.h>

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench_summary.hpp"
#include "db_client_app.hpp"
#include "sample_database.hpp"
#include "sqlite_connection.hpp"
#include "startup_session.hpp"
#include "vesk_ui/testing/harness.hpp"

extern char** environ;

namespace {

using namespace db_client;
using app::DbClientApp;

constexpr std::uint64_t BIG_ROWS = 2'000'000;

struct ProcessRun {
    double wall_ms = 0;
    double max_rss_mb = 0;
};

/// A user's settings file as a person who has used the program has one, so the start reads it.
std::string user_config_folder()
{
    auto const folder = std::filesystem::path(BENCH_DATA_DIR) / "config";
    std::filesystem::create_directories(folder / "so.vesk.db-client");
    std::ofstream(folder / "so.vesk.db-client" / "settings") << "editor_height=220\nsidebar_width=300\n"
                                                                  "theme=system\nwindow.x=40\nwindow.y=30\nwindow.width=1280\nwindow.height=800\n";
    return folder.string();
}

/// Starts the program with VESK_UI_SNAPSHOT set, as a person's shell would, and waits for it to
/// write its first settled frame and exit.
ProcessRun run_program_once()
{
    static std::string const config = user_config_folder();
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    std::string const snapshot = (std::filesystem::temp_directory_path() / "app_bench_start.png").string();
    setenv("VESK_UI_SNAPSHOT", snapshot.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // Its document goes beside the benchmark's data, not into the home directory.
    setenv("XDG_DATA_HOME", BENCH_DATA_DIR, 1);
    char* argv[] = { const_cast<char*>(DB_CLIENT_PROGRAM), nullptr };
    auto const start = std::chrono::steady_clock::now();
    pid_t child = 0;
    if (posix_spawn(&child, DB_CLIENT_PROGRAM, nullptr, nullptr, argv, environ) != 0) {
        std::fprintf(stderr, "cannot start %s\n", DB_CLIENT_PROGRAM);
        std::exit(1);
    }
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    auto const end = std::chrono::steady_clock::now();
    unsetenv("VESK_UI_SNAPSHOT");
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "%s failed (status %d)\n", DB_CLIENT_PROGRAM, status);
        std::exit(1);
    }
    return { std::chrono::duration<double, std::milli>(end - start).count(), double(usage.ru_maxrss) / 1024.0 };
}

double g_max_rss_mb = 0;

void start_to_first_frame(benchmark::State& state)
{
    for (auto _ : state) {
        ProcessRun const run = run_program_once();
        state.SetIterationTime(run.wall_ms / 1000);
        g_max_rss_mb = std::max(g_max_rss_mb, run.max_rss_mb);
    }
}

/// A SQLite file with a table of two million rows, made once and kept beside the build.
std::string big_database()
{
    auto const path = std::filesystem::path(BENCH_DATA_DIR) / "browse_2m.sqlite";
    if (auto existing = sqlite_open(path.string()); existing) {
        if (auto count = execute(*existing, "SELECT count(*) FROM big"); count && count->rows.size() == 1
            && cell_display_text(count->rows[0][0]) == std::to_string(BIG_ROWS))
            return path.string();
    }
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    auto made = sqlite_open(path.string());
    std::string const script = "CREATE TABLE big (id INTEGER PRIMARY KEY, name TEXT NOT NULL, amount REAL, note TEXT);"
                               "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT "
        + std::to_string(BIG_ROWS)
        + ") INSERT INTO big SELECT i, 'customer ' || i, i * 0.25, printf('note %08d', i) FROM n;";
    if (!made || !sqlite_run_script(*made, script.c_str())) {
        std::fprintf(stderr, "cannot make %s\n", path.c_str());
        std::exit(1);
    }
    return path.string();
}

void browse_2m_rows(benchmark::State& state)
{
    SavedConnection connection = new_saved_connection(Engine::Sqlite);
    connection.name = "Two million rows";
    connection.file_path = big_database();
    Session session;
    session.set_connections({ connection });
    session.connect_active();
    session.wait_for_replies();
    session.select_tab(ResultsTab::Data);
    vesk_ui::testing::Harness harness(std::make_unique<DbClientApp>(std::move(session), true), { 1280, 800 });
    harness.run_until_idle();
    auto& root = harness.root_as<DbClientApp>();
    std::string const big = std::string("db.table:main") + '\0' + "big";
    for (auto _ : state) {
        std::uint64_t const before = root.session().page_generation();
        // The click on the table in the tree, then frames as the window paints them until the
        // first page is on screen.
        harness.invoke(big);
        while (root.session().page_generation() == before)
            harness.run_frame();
        state.PauseTiming();
        if (root.session().current_page()->rows.size() != 100)
            state.SkipWithError("the first page does not hold 100 rows");
        state.ResumeTiming();
    }
}

/// The workspace on the Query tab holding a 1000-row result.
std::unique_ptr<vesk_ui::testing::Harness> workspace_with_1000_rows(benchmark::State& state)
{
    auto harness = std::make_unique<vesk_ui::testing::Harness>(
        std::make_unique<DbClientApp>(build_startup_session(), true), vesk_ui::Size { 1280, 800 });
    auto& root = harness->root_as<DbClientApp>();
    root.run_sql("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n LIMIT 1000) "
                 "SELECT i AS id, 'track ' || i AS name, i * 1.25 AS price, printf('%05d', i) AS code FROM n");
    root.session().wait_for_replies();
    harness->run_until_idle();
    if (!root.session().current_result() || root.session().current_result()->rows.size() != 1000)
        state.SkipWithError("no 1000-row result");
    return harness;
}

/// A whole frame: sync, layout, the scene, and the scene painted into a window-sized image.
/// Not through the window itself: there the platform paces update requests, and that wait is
/// not work of the frame.
void frame_1000_rows(benchmark::State& state)
{
    auto harness = workspace_with_1000_rows(state);
    for (auto _ : state) {
        harness->host().frame();
        benchmark::DoNotOptimize(harness->pixel({ 640, 400 }));
    }
}

/// The program's part of it: sync and the scene, without painting.
void scene_1000_rows(benchmark::State& state)
{
    auto harness = workspace_with_1000_rows(state);
    for (auto _ : state)
        benchmark::DoNotOptimize(harness->host().frame().commands().data());
}

BENCHMARK(start_to_first_frame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(10)->ReportAggregatesOnly(true);
BENCHMARK(browse_2m_rows)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(frame_1000_rows)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(scene_1000_rows)->Unit(benchmark::kMillisecond)->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("app.start_to_first_frame", runs.at("start_to_first_frame").real_ns / 1e6, "ms");
        vesk_bench::print_bench("app.rss_after_start", g_max_rss_mb, "MB");
        vesk_bench::print_bench("app.browse_2m_rows", runs.at("browse_2m_rows").real_ns / 1e6, "ms");
        vesk_bench::print_bench("app.frame_1000_rows", runs.at("frame_1000_rows").real_ns / 1e6, "ms");
        vesk_bench::print_bench("app.scene_1000_rows", runs.at("scene_1000_rows").real_ns / 1e6, "ms");
    });
}
