// A catalog the size of 1,000 tables with 50 columns each (51,000 entries): building its index
// and answering a query typed into the search field.
#include "bench_summary.hpp"
#include "vesk_ui/search/provider/search_catalog.hpp"

#include <cstdlib>

namespace {

using namespace vesk_ui::search::provider;

constexpr char const* COLUMN_WORDS[] = { "id", "name", "email", "created_at", "updated_at", "amount", "status",
    "owner_id", "city", "country", "price", "quantity", "note", "code", "rating" };

// Makes 1,000 table entries, each followed by its 50 column entries, 51,000 in all. The ids
// "t<table>" and "c<table>_<column>" are unique, as the catalog requires.
std::vector<SearchEntry> make_entries()
{
    std::vector<SearchEntry> entries;
    entries.reserve(51000);
    for (int table = 0; table < 1000; ++table) {
        // Odd tables end in "_orders" and even ones in "_customers", so table 1 is
        // "table_1_orders".
        std::string const table_name = "table_" + std::to_string(table) + (table % 2 ? "_orders" : "_customers");
        entries.push_back({ "t" + std::to_string(table), "public " + table_name + " Table",
            { "Database", table_name, "public." + table_name, SearchResult::action_key_for({ "t", "browse" }) } });
        for (int column = 0; column < 50; ++column) {
            // Column words repeat every 15 columns, so column 17 is "name_17" and every table has
            // the same 50 column names.
            std::string const column_name = std::string(COLUMN_WORDS[column % 15]) + "_" + std::to_string(column);
            entries.push_back({ "c" + std::to_string(table) + "_" + std::to_string(column),
                "public " + table_name + " " + column_name + " integer",
                { "Database", column_name, "public." + table_name + " · integer", SearchResult::action_key_for({ "c", "browse" }) } });
        }
    }
    return entries;
}

void build_51k(benchmark::State& state)
{
    // The entries are made once, outside the timed loop. replace_all takes its vector by value,
    // though, so each timed run also copies all 51,000 entries before indexing them.
    auto const entries = make_entries();
    SearchCatalog catalog("Database");
    for (auto _ : state) {
        // Aborts rather than report timings for a build that failed.
        if (!catalog.replace_all(entries))
            std::abort();
    }
}

void query_51k(benchmark::State& state)
{
    SearchCatalog catalog("Database");
    if (!catalog.replace_all(make_entries()))
        std::abort();
    // Covers an exact name, a common word, a prefix, a word with a number, and a misspelling.
    // "quantiy" holds the gram "tiy", which no indexed word has, so it finds nothing exactly and
    // reaches the typo pass, where "quantity" is one insertion away.
    char const* const queries[] = { "table_512_orders", "email", "cust", "price_10", "quantiy" };
    std::size_t next = 0;
    for (auto _ : state) {
        // Cycles through the five queries, asking each time for a first page of at most 256 hits.
        auto page = catalog.query_page(queries[next++ % 5], std::nullopt, 256);
        if (!page)
            std::abort();
        benchmark::DoNotOptimize(page);
    }
}

BENCHMARK(build_51k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(query_51k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    // Divides each recorded real time in nanoseconds by 1e6 or 1e3 to match the unit printed
    // beside it.
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("search.index_51k", runs.at("build_51k").real_ns / 1e6, "ms");
        vesk_bench::print_bench("search.query_51k", runs.at("query_51k").real_ns / 1e3, "us");
    });
}
