// The shared workspace folder, by the path the program uses.
// - propagation: how long a change takes from one running copy to another: the writer commits
//   and publishes (flushed to disk); the reader, on a thread of its own with its own copy of the
//   folder, waits on its FolderWatch as the launcher does, receives and reads the value. The
//   frame the program then paints is not included.
// - idle_cpu: the CPU time a copy watching a folder of 10,000 files spends in 10 s of nobody
//   writing.
// - files_after_starts: the files in the folder after one copy was started, edited and closed
//   100 times.
// Ends with the BENCH lines collab.propagation_median (ms), collab.idle_cpu_10000_files (ms)
// and collab.files_after_100_starts (files).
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
#include <poll.h>
#include <sys/resource.h>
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

/// Waits as the launcher's event loop does: on the watch's notifier, else a scan interval;
/// at most `limit`.
void wait_for_change(vesk_ui::persist::FolderWatch const& watch, std::chrono::milliseconds limit)
{
    if (watch.notifier() < 0) {
        std::this_thread::sleep_for(std::min<std::chrono::milliseconds>(limit, vesk_ui::persist::SCAN_INTERVAL));
        return;
    }
    pollfd wait { watch.notifier(), POLLIN, 0 };
    (void)::poll(&wait, 1, int(limit.count()));
}

double cpu_ms()
{
    rusage usage {};
    ::getrusage(RUSAGE_SELF, &usage);
    auto ms = [](timeval const& time) { return double(time.tv_sec) * 1000 + double(time.tv_usec) / 1000; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

std::filesystem::path fresh_folder(std::string const& name)
{
    auto folder = std::filesystem::temp_directory_path() / (name + "-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

/// The other copy: waits the folder until told to stop and tells when each round arrived.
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
            wait_for_change(watch, std::chrono::milliseconds(100));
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

void idle_cpu(benchmark::State& state)
{
    auto const folder = fresh_folder("collab_idle");
    std::vector<std::uint8_t> const header = { 0x89, 'V', 'D', 'O', 'C', 0x0D, 0x0A, 0x1A, 1 };
    for (int index = 0; index < 10'000; ++index) {
        char name[40];
        std::snprintf(name, sizeof name, "%032x.log", index);
        std::FILE* file = std::fopen((folder / name).c_str(), "wb");
        std::fwrite(header.data(), 1, header.size(), file);
        std::fclose(file);
    }
    {
        auto copy = vesk_ui::persist::open(folder);
        if (!copy) {
            state.SkipWithError(copy.error().message.c_str());
            return;
        }
        auto& watch = *copy->watch;
        (void)watch.changed();
        (void)copy->folder.receive(copy->document);
        for (auto _ : state) {
            double const before = cpu_ms();
            auto const until = Clock::now() + std::chrono::seconds(10);
            while (Clock::now() < until) {
                wait_for_change(watch, std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()));
                if (watch.changed())
                    (void)copy->folder.receive(copy->document);
            }
            state.counters["cpu_ms"] = cpu_ms() - before;
        }
    }
    std::filesystem::remove_all(folder);
}

void files_after_starts(benchmark::State& state)
{
    auto const folder = fresh_folder("collab_starts");
    for (auto _ : state) {
        for (int start = 0; start < 100; ++start) {
            auto copy = vesk_ui::persist::open(folder);
            if (!copy) {
                state.SkipWithError(copy.error().message.c_str());
                return;
            }
            (void)copy->document.put(vesk_doc::ROOT, "start", vesk_doc::Scalar { std::int64_t(start) });
            copy->document.commit();
            (void)copy->folder.publish(copy->document);
        }
    }
    std::size_t files = 0;
    for ([[maybe_unused]] auto const& entry : std::filesystem::directory_iterator(folder))
        ++files;
    state.counters["files"] = double(files);
    std::filesystem::remove_all(folder);
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::RegisterBenchmark("propagation", propagation)
        ->UseManualTime()
        ->Iterations(60)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("idle_cpu", idle_cpu)->Iterations(1)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("files_after_starts", files_after_starts)->Iterations(1)->Unit(benchmark::kMillisecond);
    return vesk_bench::run_and_summarise(argc, argv, [](vesk_bench::Recorder const& runs) {
        vesk_bench::print_bench("collab.propagation_median", runs.at("propagation").counters.at("median_ms"), "ms");
        vesk_bench::print_bench("collab.idle_cpu_10000_files", runs.at("idle_cpu").counters.at("cpu_ms"), "ms");
        vesk_bench::print_bench("collab.files_after_100_starts", runs.at("files_after_starts").counters.at("files"), "files");
    });
}
