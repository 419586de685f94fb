// The Data tab over a 2,000,000-row SQLite table:
//   jump_to_end_2m  from a jump to the last rows (Control+End, or the scroll bar dragged to its
//                   end) to those rows in hand for drawing, through the session and its worker,
//                   with no page of the table in memory before.
#include "bench_summary.hpp"
#include "session.hpp"

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

using namespace db_client;
using Clock = std::chrono::steady_clock;

constexpr std::uint64_t ROWS = 2'000'000;
constexpr std::uint64_t SHOWN = 30;

[[noreturn]] void fail(std::string const& message)
{
    std::fprintf(stderr, "data_bench: %s\n", message.c_str());
    std::exit(1);
}

std::string const& database_path()
{
    static std::string const path
        = (std::filesystem::temp_directory_path() / ("data-bench-" + std::to_string(::getpid()) + ".db")).string();
    return path;
}

void run(Session& session, std::string const& sql)
{
    session.run_query(sql);
    session.wait_for_replies();
    if (session.status().kind == SessionStatus::Kind::Failed)
        fail(sql + ": " + session.status().text);
}

/// A session on a fresh file holding the table, with its count read.
Session& session()
{
    static Session* const open = [] {
        auto* made = new Session;
        SavedConnection saved = new_saved_connection(Engine::Sqlite);
        saved.name = "bench";
        saved.file_path = database_path();
        made->set_connections({ saved });
        made->connect_active();
        made->wait_for_replies();
        run(*made, "CREATE TABLE wide (id INTEGER PRIMARY KEY, name TEXT, email TEXT, score REAL, amount NUMERIC, "
                   "city TEXT, code INTEGER, note TEXT)");
        run(*made, "WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < " + std::to_string(ROWS)
                + ") INSERT INTO wide SELECT n, 'name ' || n, 'person' || n || '@example.com', n * 1.5, n * 100, "
                  "'City ' || (n % 50), n * 7, 'a somewhat longer note for row ' || n FROM s");
        made->refresh_catalog();
        made->wait_for_replies();
        made->wait_for_replies();
        return made;
    }();
    return *open;
}

/// The last SHOWN rows are in the session's window.
bool last_rows_ready(Session const& session, std::uint64_t total)
{
    auto const& page = session.current_page();
    return page && session.page_first_row() <= total - SHOWN && session.page_first_row() + page->rows.size() >= total;
}

void jump_to_end_2m(benchmark::State& state)
{
    Session& open = session();
    for (auto _ : state) {
        // A table shown anew from its top: nothing of its end is in memory.
        open.select_table("main", "wide");
        open.wait_for_replies();
        std::uint64_t const total = open.browse()->row_count();
        if (total != ROWS)
            fail("the table counts " + std::to_string(total) + " rows");
        auto const started = Clock::now();
        open.show_data_rows(total - SHOWN, SHOWN);
        while (!last_rows_ready(open, total)) {
            open.poll();
            std::this_thread::yield();
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - started).count());
        if (open.current_page()->rows.back().at(0) != CellValue(std::int64_t(ROWS)))
            fail("the last row is not the table's last");
        open.wait_for_replies();
    }
}

BENCHMARK(jump_to_end_2m)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    int const status = vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("data.jump_to_end_2m", runs.at("jump_to_end_2m").real_ns / 1e6, "ms");
    });
    std::filesystem::remove(database_path());
    return status;
}
