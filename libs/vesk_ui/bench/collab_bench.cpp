// How long a change takes from one running copy to another through a shared workspace folder,
// by the path the program uses: the writer commits and publishes (flushed to disk); the reader,
// on a thread of its own with its own copy of the folder, looks with a FolderWatch every
// POLL_INTERVAL as the launcher's timer does, receives and reads the value. The frame the
// program then paints is not included. Ends with the BENCH line collab.propagation_median (ms).
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>

#include "bench_summary.hpp"
#include "vesk_ui/folder_watch.hpp"
#include "vesk_ui/persist.hpp"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::string_view ROUND_KEY = "round";

std::int64_t round_in(vesk_doc::Document const& doc)
{
    auto const value = doc.get(vesk_doc::ROOT, ROUND_KEY);
    if (!value || !*value)
        return -1;
    auto const* scalar = std::get_if<vesk_doc::Scalar>(&**value);
    auto const* round = scalar ? std::get_if<std::int64_t>(scalar) : nullptr;
    return round ? *round : -1;
}

/// The other copy: polls the folder until told to stop and tells when each round arrived.
class Reader {
public:
    explicit Reader(std::filesystem::path folder)
        : m_thread([this, folder] { run(folder); })
    {
    }
    ~Reader()
    {
        m_stop = true;
        m_thread.join();
    }

    /// Waits until the reader saw `round`; gives when it did.
    Clock::time_point wait_for(std::int64_t round)
    {
        std::unique_lock lock(m_mutex);
        m_seen_changed.wait(lock, [&] { return m_round >= round; });
        return m_seen_at;
    }

private:
    void run(std::filesystem::path const& folder)
    {
        auto opened = vesk_ui::persist::open(folder);
        if (!opened) {
            std::fprintf(stderr, "reader: %s\n", opened.error().message.c_str());
            std::exit(1);
        }
        vesk_ui::persist::FolderWatch watch(opened->folder.folder(), opened->folder.own_log());
        while (!m_stop) {
            std::this_thread::sleep_for(vesk_ui::persist::POLL_INTERVAL);
            if (!watch.changed())
                continue;
            if (!opened->folder.receive(opened->document))
                continue;
            std::int64_t const round = round_in(opened->document);
            std::lock_guard lock(m_mutex);
            if (round > m_round) {
                m_round = round;
                m_seen_at = Clock::now();
                m_seen_changed.notify_all();
            }
        }
    }

    std::atomic<bool> m_stop = false;
    std::mutex m_mutex;
    std::condition_variable m_seen_changed;
    std::int64_t m_round = -1;
    Clock::time_point m_seen_at;
    std::thread m_thread;
};

void propagation(benchmark::State& state)
{
    auto const folder = std::filesystem::temp_directory_path() / ("collab_bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    {
        auto writer = vesk_ui::persist::open(folder);
        if (!writer) {
            state.SkipWithError(writer.error().message.c_str());
            return;
        }
        Reader reader(folder);
        std::mt19937 random(12);
        std::vector<double> latencies;
        std::int64_t round = 0;
        for (auto _ : state) {
            // Commits land anywhere in the reader's poll period, as a person's do.
            state.PauseTiming();
            std::this_thread::sleep_for(std::chrono::microseconds(random() % 50'000));
            state.ResumeTiming();
            ++round;
            auto const committed = Clock::now();
            (void)writer->document.put(vesk_doc::ROOT, ROUND_KEY, vesk_doc::Scalar { round });
            writer->document.commit();
            if (auto published = writer->folder.publish(writer->document); !published) {
                state.SkipWithError(published.error().message.c_str());
                break;
            }
            auto const seen = reader.wait_for(round);
            double const milliseconds = std::chrono::duration<double, std::milli>(seen - committed).count();
            latencies.push_back(milliseconds);
            state.SetIterationTime(milliseconds / 1000);
        }
        if (!latencies.empty()) {
            std::sort(latencies.begin(), latencies.end());
            state.counters["median_ms"] = latencies[latencies.size() / 2];
            state.counters["max_ms"] = latencies.back();
        }
    }
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("propagation", propagation)
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("collab.propagation_median", runs.at("propagation").counters.at("median_ms"), "ms");
    });
}
