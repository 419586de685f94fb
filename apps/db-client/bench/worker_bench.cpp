// One round trip through the worker thread: send Execute for SELECT 1, receive Executed.
#include "bench_summary.hpp"
#include "sample_database.hpp"
#include "worker.hpp"

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

using namespace db_client;

void roundtrip_select1(benchmark::State& state)
{
    auto worker = spawn_worker();
    auto sample = sample_connection();
    // Connects once and drains the replies with wait_all before timing, so the connect reply never
    // lands in a measured round trip.
    worker.send(request::Connect { sample });
    (void)worker.wait_all();
    std::vector<double> samples;
    std::uint64_t query_id = 0;
    for (auto _ : state) {
        auto const start = std::chrono::steady_clock::now();
        // Each Execute carries a fresh query id, starting at 1.
        worker.send(request::Execute { "SELECT 1", sample.id, ++query_id });
        auto replies = worker.wait_all();
        auto const elapsed = std::chrono::steady_clock::now() - start;
        // Exactly one reply must come back, and it must be an Executed with a successful outcome;
        // std::get throws if it is another kind.
        if (replies.size() != 1 || !std::get<reply::Executed>(replies[0]).outcome)
            std::abort();
        samples.push_back(std::chrono::duration<double, std::micro>(elapsed).count());
    }
    // The median is exported as a counter, and main prints it in place of the mean; with 5 samples
    // it is samples[2].
    std::sort(samples.begin(), samples.end());
    state.counters["median_us"] = samples[samples.size() / 2];
}

BENCHMARK(roundtrip_select1)->Unit(benchmark::kMicrosecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv)
{
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("worker.roundtrip_select1", runs.at("roundtrip_select1").counters.at("median_us"), "us");
    });
}
