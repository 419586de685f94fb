// The action catalog of a database with 1,000 tables of 50 columns (51,000 resources): a full
// rebuild with its search index, and the check an unchanged frame makes.
#include "apply_db_action.hpp"
#include "bench_summary.hpp"
#include "db_catalog.hpp"

#include <cstdlib>

namespace {

using namespace db_client;

// Builds one schema of 1000 tables with 50 columns each, 50,000 columns in all. Odd table indices
// end in "_orders" and even ones in "_customers", so 3 gives "table_3_orders" and 0 gives
// "table_0_customers".
Catalog make_catalog()
{
    char const* const column_words[] = { "id", "name", "email", "created_at", "updated_at", "amount", "status",
        "owner_id", "city", "country", "price", "quantity", "note", "code", "rating" };
    SchemaInfo schema { "public", {} };
    schema.tables.reserve(1000);
    for (int table_index = 0; table_index < 1000; ++table_index) {
        TableInfo& table = schema.tables.emplace_back();
        table.name = "table_" + std::to_string(table_index) + (table_index % 2 ? "_orders" : "_customers");
        for (int column_index = 0; column_index < 50; ++column_index) {
            ColumnInfo& column = table.columns.emplace_back();
            // Column names cycle through the 15 words, so column 17 takes word 17 % 15 = 2 and
            // becomes "email_17".
            column.name = std::string(column_words[column_index % 15]) + "_" + std::to_string(column_index);
            // Indices divisible by 3 are text, so 17 of the 50 columns (0, 3, … 48) are text and
            // the other 33 are integer.
            column.data_type = column_index % 3 ? "integer" : "text";
        }
    }
    return { std::move(schema) };
}

/// A session connected to an empty in-memory database that reports the large catalog.
Session& large_session()
{
    // The static is built once, on first use, and both benchmarks share it. Without a connected
    // session no figure would mean anything, so the program aborts instead.
    static Session session = [] {
        Session connected;
        SavedConnection connection = new_saved_connection(Engine::Sqlite);
        connection.name = "Warehouse";
        connection.file_path = ":memory:";
        connected.set_connections({ connection });
        connected.connect_active();
        connected.wait_for_replies();
        if (!connected.connected())
            std::abort();
        // The in-memory database is empty, so the large catalog comes only from this call.
        connected.set_catalog(make_catalog());
        return connected;
    }();
    return session;
}

/// A shared document holding 20 saved queries, as a workspace in use would.
vesk_doc::Document document_with_saved_queries()
{
    vesk_doc::Document doc;
    for (int index = 0; index < 20; ++index) {
        SaveQuery const query { Uuid::random_v4().to_text(), "Report " + std::to_string(index),
            "SELECT * FROM table_" + std::to_string(index) + "_orders WHERE amount_5 > 100" };
        // Each saved query is applied and committed on its own. The random v4 ids mean no two runs
        // produce the same keys.
        if (!apply_db_action(query, doc))
            std::abort();
        doc.commit();
    }
    return doc;
}

void rebuild_51k(benchmark::State& state)
{
    vesk_doc::Document doc = document_with_saved_queries();
    DbCatalog catalog;
    bool edits_allowed = false;
    for (auto _ : state) {
        // Flipping an input makes every iteration a full rebuild.
        edits_allowed = !edits_allowed;
        // Each pass flips the edit flag, so no two consecutive calls see the same inputs. A false
        // return aborts the program, so a failed build is never timed as a fast one.
        if (!refresh_catalog(catalog, { large_session(), doc, "", edits_allowed }))
            std::abort();
    }
    // Reports the size of the last build, so the figure shows how many resources it covered.
    state.counters["resources"] = double(catalog.resources.size());
}

void sync_unchanged_51k(benchmark::State& state)
{
    vesk_doc::Document doc = document_with_saved_queries();
    DbCatalog catalog;
    CatalogInputs const inputs { large_session(), doc, "", true };
    if (!refresh_catalog(catalog, inputs))
        std::abort();
    // The search index generation after the one build outside the loop. The check after the loop
    // compares against it to show that no timed call rebuilt anything.
    auto const built = catalog.search->stats().generation;
    for (auto _ : state) {
        if (!refresh_catalog(catalog, inputs))
            std::abort();
    }
    if (catalog.search->stats().generation != built)
        std::abort();
}

BENCHMARK(rebuild_51k)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
// Measured in microseconds because an unchanged refresh is far cheaper than a rebuild.
BENCHMARK(sync_unchanged_51k)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace

int main(int argc, char** argv)
{
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("catalog.rebuild_51k", runs.at("rebuild_51k").real_ns / 1e6, "ms");
        vesk_bench::print_bench("catalog.sync_unchanged_51k", runs.at("sync_unchanged_51k").real_ns / 1e3, "us");
    });
}
