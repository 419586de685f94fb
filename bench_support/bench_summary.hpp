#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <string_view>

namespace vesk_bench {

/// What one benchmark measured: real time per iteration and its counters.
struct Measured {
    double real_ns = 0;
    std::map<std::string, double> counters;
};

/// The console reporter, plus a record of every run by benchmark name.
class Recorder : public benchmark::ConsoleReporter {
public:
    Recorder()
        : ConsoleReporter(OO_Tabular)
    {
    }

    void ReportRuns(std::vector<Run> const& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (auto const& run : runs) {
            // With repetitions only the median stands for the benchmark.
            bool const is_median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            if (run.run_type == Run::RT_Aggregate && !is_median)
                continue;
            Measured measured;
            measured.real_ns = run.GetAdjustedRealTime() * multiplier(run.time_unit);
            for (auto const& [name, counter] : run.counters)
                measured.counters[name] = counter.value;
            m_runs[run.run_name.function_name] = measured;
        }
    }

    /// The run of the benchmark registered under this name (arguments and options aside); a missing name is a broken benchmark program, so it stops loudly.
    Measured const& at(std::string const& name) const
    {
        auto found = m_runs.find(name);
        if (found == m_runs.end()) {
            std::fprintf(stderr, "no benchmark run named %s\n", name.c_str());
            std::exit(1);
        }
        return found->second;
    }

private:
    static double multiplier(benchmark::TimeUnit unit)
    {
        switch (unit) {
        case benchmark::kSecond:
            return 1e9;
        case benchmark::kMillisecond:
            return 1e6;
        case benchmark::kMicrosecond:
            return 1e3;
        case benchmark::kNanosecond:
            return 1;
        }
        return 1;
    }

    std::map<std::string, Measured> m_runs;
};

/// One summary line in the form scripts read: "BENCH <group>.<name> <value> <unit>".
inline void print_bench(std::string_view name, double value, std::string_view unit)
{
    std::printf("BENCH %.*s %.3f %.*s\n", int(name.size()), name.data(), value, int(unit.size()), unit.data());
}

/// Runs every registered benchmark, then hands the recorded runs to `summarise`.
inline int run_and_summarise(int argc, char** argv, std::function<void(Recorder const&)> const& summarise)
{
    benchmark::Initialize(&argc, argv);
    Recorder recorder;
    benchmark::RunSpecifiedBenchmarks(&recorder);
    std::fflush(stdout);
    summarise(recorder);
    benchmark::Shutdown();
    return 0;
}

} // namespace vesk_bench
