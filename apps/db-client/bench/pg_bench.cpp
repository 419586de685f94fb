// The PostgreSQL engine against the test server (DBTEST_* as for the tests):
//   catalog_1000_tables  the catalog's structure (what the tree shows first) over a schema of
//                        1000 small tables (10 columns, 1 foreign key, 2 indexes each);
//   row_counts_1000_tables  the background row counts of those tables;
//   insert_reply_1000_tables  a session on that database: from sending an INSERT to applying
//                        its answer;
//   catalog_10000_tables the structure with 9000 more tables beside them, created for the run
//                        and dropped after it;
//   first_1000_of_10m    SELECT * FROM generate_series(1, 10000000): the first 1000 rows, the
//                        statement stopped, and the connection answering the next statement;
//   decode_1000          1000 rows of 10 mixed columns (int, numeric, text, timestamptz, jsonb,
//                        int4[], ...) read into a QueryResult, against psql fetching the same rows
//                        to /dev/null in the same run (psql runs the query PSQL_REPEATS times in
//                        one process, so its connection start is spread thin);
//   stop_latency         a session's Stop of a running pg_sleep: from the request to the
//                        server showing the backend idle;
//   jump_to_end_2m       the Data tab over a 2,000,000-row table with a key: from a jump to its
//                        last rows to those rows in hand for drawing.
#include "bench_summary.hpp"
#include "pg_connection.hpp"
#include "session.hpp"
#include "test_servers.hpp"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <thread>

extern char** environ;

namespace {

using namespace db_client;

constexpr int CATALOG_TABLES = 1000;
constexpr int MORE_TABLES = 9000;
constexpr int PSQL_REPEATS = 50;
constexpr char const* DECODE_SELECT = "SELECT * FROM bench_decode.mixed";

[[noreturn]] void fail(std::string const& message)
{
    std::fprintf(stderr, "pg_bench: %s\n", message.c_str());
    std::exit(1);
}

SavedConnection const& server()
{
    static SavedConnection const saved = [] {
        auto connection = testing_support::test_server_connection(Engine::Postgres);
        if (!connection)
            fail(connection.error());
        return *connection;
    }();
    return saved;
}

PgConnection& connection()
{
    static std::optional<PgConnection> open;
    if (!open) {
        auto connected = pg_connect(server());
        if (!connected)
            fail(connected.error());
        open.emplace(std::move(*connected));
    }
    return *open;
}

QueryResult run(std::string const& sql)
{
    auto outcome = execute(connection(), sql);
    if (!outcome)
        fail(sql + ": " + outcome.error());
    return std::move(*outcome);
}

/// Creates `count` tables of the catalog's shape in `schema`, 100 per transaction: one
/// transaction for all runs out of lock slots.
void create_tables(std::string const& schema, int count)
{
    for (int first = 0; first < count; first += 100) {
        run("DO $$ DECLARE name text; parent text; BEGIN FOR i IN " + std::to_string(first) + ".."
            + std::to_string(std::min(first + 99, count - 1)) + " LOOP "
              "name := 't' || lpad(i::text, 4, '0'); parent := 't' || lpad(greatest(i - 1, 0)::text, 4, '0'); "
              "EXECUTE format('CREATE TABLE " + schema + ".%I (id int PRIMARY KEY, parent int REFERENCES " + schema
            + ".%I (id), label text NOT NULL DEFAULT '''', amount numeric(10, 2), created timestamptz DEFAULT now(), "
              "flag boolean, code varchar(40), doc jsonb, big bigint, ratio float8)', name, parent); "
              "EXECUTE format('CREATE INDEX ON " + schema + ".%I (label, code)', name); "
              "EXECUTE format('INSERT INTO " + schema + ".%I (id, label) VALUES (1, ''one''), (2, ''two'')', name); "
              "END LOOP; END $$");
    }
}

/// Drops the tables of `schema` 100 per transaction, then the schema.
void drop_tables(std::string const& schema)
{
    std::string const count_tables = "SELECT count(*) FROM pg_tables WHERE schemaname = '" + schema + "'";
    while (run(count_tables).rows[0][0] != CellValue(std::int64_t { 0 }))
        run("DO $$ DECLARE r record; BEGIN FOR r IN SELECT tablename FROM pg_tables WHERE schemaname = '" + schema
            + "' LIMIT 100 LOOP EXECUTE format('DROP TABLE " + schema + ".%I CASCADE', r.tablename); END LOOP; END $$");
    run("DROP SCHEMA IF EXISTS " + schema + " CASCADE");
}

/// Creates the catalog schema once (a schema already holding the 1000 tables is kept).
void make_catalog_schema()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    run("DROP SCHEMA IF EXISTS bench_decode CASCADE");
    std::string const count_tables = "SELECT count(*) FROM pg_tables WHERE schemaname = 'bench_catalog'";
    if (run(count_tables).rows[0][0] == CellValue(std::int64_t { CATALOG_TABLES }))
        return;
    drop_tables("bench_catalog");
    run("CREATE SCHEMA bench_catalog");
    create_tables("bench_catalog", CATALOG_TABLES);
}

/// Creates the decode table once.
void make_decode_table()
{
    static bool made = false;
    if (made)
        return;
    made = true;
    run("DROP SCHEMA IF EXISTS bench_decode CASCADE");
    run("CREATE SCHEMA bench_decode");
    run("CREATE TABLE bench_decode.mixed AS SELECT g AS id, g::int8 * 1000003 AS big, (g * 1.25)::numeric(12, 2) AS amount, "
        "'label number ' || g AS label, timestamptz '2024-01-01 00:00:00+00' + g * interval '61.5 seconds' AS created, "
        "jsonb_build_object('id', g, 'name', 'item ' || g, 'tags', jsonb_build_array('a', 'b')) AS doc, "
        "ARRAY[g, g + 1, g + 2] AS tags, g / 7.0::float8 AS ratio, g % 2 = 0 AS flag, ('note ' || g)::varchar(40) AS note "
        "FROM generate_series(1, 1000) g");
}

std::size_t table_count(Catalog const& catalog)
{
    std::size_t tables = 0;
    for (auto const& schema : catalog)
        tables += schema.tables.size();
    return tables;
}

void read_structure(benchmark::State& state, std::size_t expected_tables)
{
    for (auto _ : state) {
        auto catalog = load_structure(connection(), {});
        if (!catalog)
            fail("catalog: " + catalog.error());
        if (table_count(*catalog) < expected_tables)
            fail("catalog: only " + std::to_string(table_count(*catalog)) + " tables");
        benchmark::DoNotOptimize(catalog);
    }
}

void catalog_1000_tables(benchmark::State& state)
{
    make_catalog_schema();
    read_structure(state, CATALOG_TABLES);
}

void row_counts_1000_tables(benchmark::State& state)
{
    make_catalog_schema();
    std::vector<TableRef> tables;
    for (int index = 0; index < CATALOG_TABLES; ++index) {
        std::string const number = std::to_string(index);
        tables.push_back({ "bench_catalog", "t" + std::string(4 - number.size(), '0') + number });
    }
    for (auto _ : state) {
        auto counts = count_rows(connection(), tables, {});
        if (counts.size() != tables.size() || counts.front().rows != 2u)
            fail("row counts: not 2 rows in every table");
        benchmark::DoNotOptimize(counts);
    }
}

/// The session the user has: connected, its catalog and counts read, then an INSERT sent and
/// polled for as the window's frames do.
void insert_reply_1000_tables(benchmark::State& state)
{
    make_catalog_schema();
    Session session;
    SavedConnection saved = server();
    session.remember_password(saved.id, saved.password);
    saved.password.clear();
    session.set_connections({ saved });
    session.connect_active();
    session.wait_for_replies();
    if (!session.connected())
        fail("session: " + session.status().text);
    std::int64_t next_id = 1000;
    for (auto _ : state) {
        session.run_query("INSERT INTO bench_catalog.t0500 (id, label) VALUES (" + std::to_string(++next_id) + ", 'new')");
        while (session.running()) {
            session.poll();
            std::this_thread::yield();
        }
        state.PauseTiming();
        if (session.status().kind != SessionStatus::Kind::Done)
            fail("insert: " + session.status().text);
        // The count it asks for runs outside the measurement.
        session.wait_for_replies();
        state.ResumeTiming();
    }
    run("DELETE FROM bench_catalog.t0500 WHERE id > 2");
}

void catalog_10000_tables(benchmark::State& state)
{
    make_catalog_schema();
    drop_tables("bench_catalog_more");
    run("CREATE SCHEMA bench_catalog_more");
    create_tables("bench_catalog_more", MORE_TABLES);
    read_structure(state, CATALOG_TABLES + MORE_TABLES);
    drop_tables("bench_catalog_more");
}

void first_1000_of_10m(benchmark::State& state)
{
    for (auto _ : state) {
        auto result = run("SELECT * FROM generate_series(1, 10000000)");
        if (result.rows.size() != 1000 || !result.truncated)
            fail("generate_series: not 1000 rows, truncated");
        // Usable at once: the next statement is answered straight away.
        if (run("SELECT 1").rows.size() != 1)
            fail("connection not usable after the row limit");
    }
}

void decode_1000(benchmark::State& state)
{
    make_decode_table();
    for (auto _ : state) {
        auto result = run(DECODE_SELECT);
        if (result.rows.size() != 1000 || result.columns.size() != 10)
            fail("decode: not 1000 rows of 10 columns");
        benchmark::DoNotOptimize(result);
    }
}

/// psql fetching the same rows PSQL_REPEATS times in one process, output to /dev/null.
void psql_1000(benchmark::State& state)
{
    std::string const script = "/tmp/vesk_pg_bench_" + std::to_string(getpid()) + ".sql";
    {
        std::ofstream file(script);
        for (int repeat = 0; repeat < PSQL_REPEATS; ++repeat)
            file << DECODE_SELECT << ";\n";
    }
    auto const& saved = server();
    std::string const port = std::to_string(saved.port);
    setenv("PGPASSWORD", saved.password.c_str(), 1);
    char const* argv[] = { "psql", "-X", "-q", "-v", "ON_ERROR_STOP=1", "-h", saved.host.c_str(), "-p", port.c_str(), "-U",
        saved.user.c_str(), "-d", saved.database.c_str(), "-o", "/dev/null", "-f", script.c_str(), nullptr };
    for (auto _ : state) {
        pid_t child = 0;
        if (posix_spawnp(&child, "psql", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            fail("cannot start psql");
        int status = 0;
        waitpid(child, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail("psql failed");
    }
    unsetenv("PGPASSWORD");
    std::remove(script.c_str());
}

// Registration order is run order: the catalog schema exists alone while it is measured, and
// the 9000 more tables only while the last one runs.
/// The backend's state as pg_stat_activity shows it to the bench's own connection.
std::string backend_state(std::string const& pid)
{
    auto const result = run("SELECT state FROM pg_stat_activity WHERE pid = " + pid);
    return result.rows.empty() ? "" : cell_display_text(result.rows[0][0]);
}

void stop_latency(benchmark::State& state)
{
    Session session;
    session.set_connections({ server() });
    session.connect_active();
    session.wait_for_replies();
    session.run_query("SELECT pg_backend_pid()");
    session.wait_for_replies();
    if (!session.current_result() || session.current_result()->rows.empty())
        fail("the session did not connect: " + session.status().text);
    std::string const pid = cell_display_text(session.current_result()->rows[0][0]);
    for (auto _ : state) {
        session.run_query("SELECT pg_sleep(60)");
        while (backend_state(pid) != "active")
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        auto const asked = std::chrono::steady_clock::now();
        if (!session.request_cancel())
            fail("the running statement could not be stopped");
        while (backend_state(pid) == "active")
            ;
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - asked).count());
        session.wait_for_replies();
        // The postmaster's second signal may trail the first; let it land on an idle session.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
}

/// A 2,000,000-row table with a key, made once and kept for the next runs; analysed, so that its
/// count is the statistics' estimate as on a real server.
void make_jump_table()
{
    run("CREATE SCHEMA IF NOT EXISTS bench_data");
    if (run("SELECT count(*) FROM pg_tables WHERE schemaname = 'bench_data' AND tablename = 'wide'").rows[0][0]
        != CellValue(std::int64_t { 0 }))
        return;
    run("CREATE TABLE bench_data.wide (id int PRIMARY KEY, name text, email text, score float8, amount numeric(12, 2), "
        "city text, code int, note text)");
    run("INSERT INTO bench_data.wide SELECT n, 'name ' || n, 'person' || n || '@example.com', n * 1.5, n * 100, "
        "'City ' || (n % 50), n * 7, 'a somewhat longer note for row ' || n FROM generate_series(1, 2000000) n");
    run("ANALYZE bench_data.wide");
}

/// From a jump to the last rows of the 2,000,000-row table (Control+End, or the scroll bar
/// dragged to its end) to those rows in hand for drawing, through a session and its worker,
/// with no page of the table's end in memory before.
void jump_to_end_2m(benchmark::State& state)
{
    constexpr std::uint64_t shown = 30;
    make_jump_table();
    Session session;
    session.set_connections({ server() });
    session.connect_active();
    session.wait_for_replies();
    session.wait_for_replies();
    for (auto _ : state) {
        session.select_table("bench_data", "wide");
        session.wait_for_replies();
        if (!session.browse() || session.browse()->order().key.empty() || !session.current_page())
            fail("the table did not open with its key: " + session.status().text);
        std::uint64_t const total = session.browse()->row_count();
        auto const started = std::chrono::steady_clock::now();
        session.show_data_rows(total - shown, shown);
        auto ready = [&] {
            auto const& page = session.current_page();
            return page && session.page_first_row() <= total - shown && session.page_first_row() + page->rows.size() >= total;
        };
        while (!ready()) {
            session.poll();
            std::this_thread::yield();
        }
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        if (session.current_page()->rows.back().at(0) != CellValue(std::int64_t { 2'000'000 }))
            fail("the last row is not the table's last");
        session.wait_for_replies();
    }
}

BENCHMARK(catalog_1000_tables)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(row_counts_1000_tables)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(insert_reply_1000_tables)->Unit(benchmark::kMillisecond)->Iterations(20)->Repetitions(3)->ReportAggregatesOnly(true);
BENCHMARK(first_1000_of_10m)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(decode_1000)->Unit(benchmark::kMicrosecond)->MinTime(0.3)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(psql_1000)->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(catalog_10000_tables)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(stop_latency)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1)->Repetitions(7)->ReportAggregatesOnly(true);
BENCHMARK(jump_to_end_2m)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        double const psql_per_query = runs.at("psql_1000").real_ns / PSQL_REPEATS;
        vesk_bench::print_bench("pg.catalog_1000_tables", runs.at("catalog_1000_tables").real_ns / 1e6, "ms");
        vesk_bench::print_bench("pg.row_counts_1000_tables", runs.at("row_counts_1000_tables").real_ns / 1e6, "ms");
        vesk_bench::print_bench("pg.insert_reply_1000_tables", runs.at("insert_reply_1000_tables").real_ns / 1e6, "ms");
        vesk_bench::print_bench("pg.catalog_10000_tables", runs.at("catalog_10000_tables").real_ns / 1e6, "ms");
        vesk_bench::print_bench("pg.first_1000_of_10m", runs.at("first_1000_of_10m").real_ns / 1e6, "ms");
        vesk_bench::print_bench("pg.decode_1000_vs_psql", runs.at("decode_1000").real_ns / psql_per_query, "ratio");
        vesk_bench::print_bench("pg.stop_latency", runs.at("stop_latency").real_ns / 1e6, "ms");
        vesk_bench::print_bench("pg.jump_to_end_2m", runs.at("jump_to_end_2m").real_ns / 1e6, "ms");
    });
}
