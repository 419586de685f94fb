// The MySQL engine against the throwaway MariaDB server that `./dev bench` starts:
//   1. the catalog of a 1000-table schema: its structure, as the tree shows it first (the row
//      counts follow in the background);
//   2. the first 1000 rows of a ten-million-row result;
//   3. 1000 rows of 10 mixed columns, decoded by the engine and fetched to /dev/null by the
//      `mariadb` command-line client in the same run, each doing the same queries on one
//      connection.
// Ends with one BENCH line per figure.

#include "bench_summary.hpp"
#include "mysql_connection.hpp"
#include "test_servers.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// Passed to the client process so it gets this process's environment.
extern char** environ;

namespace db_client {
namespace {

constexpr int CATALOG_TABLES = 1000;
// The engine and the client each run this many queries per iteration, so their ratio compares the
// same work.
constexpr int DECODE_QUERIES = 10;
// Ten columns of mixed types over a 1000-row MariaDB sequence: integers, a double, a decimal,
// strings, a date, a timestamp, a NULL on even rows, and bytes starting with 0xFF.
constexpr char const* DECODE_SQL = "SELECT seq, seq * 1000003, seq / 7e0, CAST(seq AS DECIMAL(12,2)) / 3, "
                                   "CONCAT('customer-', seq), REPEAT(CHAR(97 + seq % 26), 60), "
                                   "DATE '2024-01-01' + INTERVAL seq DAY, TIMESTAMP '2024-01-01 00:00:00' + INTERVAL seq SECOND, "
                                   "IF(seq % 2 = 0, NULL, -seq), UNHEX(CONCAT('FF', HEX(seq))) FROM seq_1_to_1000";

[[noreturn]] void fail(std::string const& message)
{
    std::fprintf(stderr, "mysql_bench: %s\n", message.c_str());
    std::exit(1);
}

SavedConnection const& server()
{
    // The server's connection is looked up once and shared. If it cannot be found, the program
    // ends before any benchmark runs.
    static SavedConnection const saved = [] {
        auto found = testing_support::test_server_connection(Engine::Mysql);
        if (!found)
            fail(found.error());
        return *found;
    }();
    return saved;
}

MysqlConnection open_or_fail()
{
    auto opened = open_mysql(server());
    if (!opened)
        fail(opened.error());
    return std::move(*opened);
}

QueryResult run_or_fail(MysqlConnection& connection, std::string const& sql)
{
    auto outcome = execute(connection, sql);
    if (!outcome)
        fail(sql + ": " + outcome.error());
    return std::move(*outcome);
}

std::string catalog_table(int index)
{
    char name[32];
    // %04d pads to four digits, so index 42 becomes "bench_t0042". Every index up to 999 fits in
    // the buffer.
    std::snprintf(name, sizeof name, "bench_t%04d", index);
    return name;
}

void create_catalog_tables(MysqlConnection& connection)
{
    for (int index = 0; index < CATALOG_TABLES; ++index) {
        std::string const name = catalog_table(index);
        // Every table except the first gets a foreign key to bench_t0000, which is created first,
        // so the catalog holds 999 references.
        std::string const foreign_key = index == 0 ? "" : ", FOREIGN KEY (parent_id) REFERENCES bench_t0000 (id)";
        run_or_fail(connection, "CREATE TABLE " + name + " (id INT PRIMARY KEY, parent_id INT, name VARCHAR(40) NOT NULL DEFAULT '', "
            "amount DECIMAL(10,2), created DATETIME, UNIQUE KEY by_name (name), KEY by_parent_created (parent_id, created)"
            + foreign_key + ")");
        // Two rows per table.
        run_or_fail(connection, "INSERT INTO " + name + " (id, name) VALUES (1, 'one'), (2, 'two')");
    }
}

void drop_catalog_tables(MysqlConnection& connection)
{
    // Key checks are turned off so tables can be dropped in index order while others still
    // reference bench_t0000. IF EXISTS lets the first call in main work on a server with none of
    // them.
    run_or_fail(connection, "SET SESSION foreign_key_checks = 0");
    for (int index = 0; index < CATALOG_TABLES; ++index)
        run_or_fail(connection, "DROP TABLE IF EXISTS " + catalog_table(index));
    run_or_fail(connection, "SET SESSION foreign_key_checks = 1");
}

void catalog_1000_tables(benchmark::State& state)
{
    // One connection is reused for every load, so only the structure query is timed.
    auto connection = open_or_fail();
    for (auto _ : state) {
        auto catalog = load_structure(connection, {});
        if (!catalog)
            fail(catalog.error());
        // Checks for at least 1000 tables, since the first schema may hold other tables too.
        if (catalog->front().tables.size() < CATALOG_TABLES)
            fail("the catalog does not hold the 1000 tables");
        benchmark::DoNotOptimize(catalog);
    }
}

void first_1000_of_10m(benchmark::State& state)
{
    auto connection = open_or_fail();
    for (auto _ : state) {
        auto result = run_or_fail(connection, "SELECT seq, CONCAT('row ', seq) FROM seq_1_to_10000000");
        // The engine must stop at 1000 rows and flag the result as truncated, so the ten million
        // rows are never all fetched.
        if (result.rows.size() != 1000 || !result.truncated)
            fail("the ten-million-row result did not stop at 1000 rows");
        benchmark::DoNotOptimize(result);
    }
}

void decode_1000_engine(benchmark::State& state)
{
    for (auto _ : state) {
        // The connection is opened inside the loop, so connect time counts here as it does for
        // each client process.
        auto connection = open_or_fail();
        for (int query = 0; query < DECODE_QUERIES; ++query) {
            auto result = run_or_fail(connection, DECODE_SQL);
            if (result.rows.size() != 1000 || result.columns.size() != 10)
                fail("the decode query did not give 1000 rows of 10 columns");
            benchmark::DoNotOptimize(result);
        }
    }
}

/// The command-line client runs the same queries on one connection, its output to /dev/null.
/// The password goes through the environment, never the command line.
void decode_1000_cli(benchmark::State& state)
{
    auto const& saved = server();
    std::string script;
    for (int query = 0; query < DECODE_QUERIES; ++query)
        script += std::string(DECODE_SQL) + ";\n";
    // --no-defaults keeps any option file from changing how the client connects or prints. --batch
    // gives plain tab-separated output.
    std::vector<std::string> arguments { "mariadb", "--no-defaults", "--protocol=tcp", "--host=" + saved.host,
        "--port=" + std::to_string(saved.port), "--user=" + saved.user, "--database=" + saved.database, "--batch",
        "--execute=" + script };
    std::vector<char*> argv;
    for (auto& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    // This string must stay alive while envp points into it, through the last spawn.
    std::string password = "MYSQL_PWD=" + saved.password;
    std::vector<char*> envp;
    // The child gets this process's environment plus the password variable.
    for (char** variable = environ; *variable; ++variable)
        envp.push_back(*variable);
    envp.push_back(password.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The client's standard output goes to /dev/null, so terminal writes are not part of what is
    // timed.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    for (auto _ : state) {
        pid_t pid = 0;
        if (posix_spawnp(&pid, "mariadb", &actions, nullptr, argv.data(), envp.data()) != 0)
            fail("cannot start the mariadb command-line client");
        int status = 0;
        waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            fail("the mariadb command-line client failed");
    }
    posix_spawn_file_actions_destroy(&actions);
}

// Medians of a few repetitions: the machine and the server are shared, and a ratio of two
// noisy means drifts.
BENCHMARK(catalog_1000_tables)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0)->Repetitions(3)->ReportAggregatesOnly(true);
// Real time is used because the work happens on the server and in another process, not in this
// thread's CPU time.
BENCHMARK(first_1000_of_10m)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.3)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(decode_1000_engine)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(decode_1000_cli)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(0.5)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
} // namespace db_client

int main(int argc, char** argv)
{
    using namespace db_client;
    // Leftover tables from an interrupted run are dropped first, so the CREATE TABLE statements
    // cannot fail on existing names.
    auto setup = open_or_fail();
    drop_catalog_tables(setup);
    create_catalog_tables(setup);
    int const status = vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        double const engine = runs.at("decode_1000_engine").real_ns;
        double const cli = runs.at("decode_1000_cli").real_ns;
        vesk_bench::print_bench("mysql.catalog_1000_tables", runs.at("catalog_1000_tables").real_ns / 1e6, "ms");
        vesk_bench::print_bench("mysql.first_1000_of_10m", runs.at("first_1000_of_10m").real_ns / 1e6, "ms");
        // Engine time divided by client time: a figure below 1 means the engine was faster. For
        // example, 40 ms against 50 ms gives 0.8.
        vesk_bench::print_bench("mysql.decode_1000_vs_cli", engine / cli, "ratio");
    });
    // Drops the 1000 tables again so the server is left without them.
    drop_catalog_tables(setup);
    return status;
}
