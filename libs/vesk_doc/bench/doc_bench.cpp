// Replays a recorded editing trace (one change per edit), saves, loads and merges; opens a
// workspace-shaped change log; ends with the BENCH summary lines.

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>

#include "editing_trace.hpp"
#include "vesk_doc/document.hpp"
#include "vesk_doc/document_file.hpp"
#include "vesk_doc/save.hpp"
#include "vesk_doc/sha256.hpp"
#include "workspace_edits.hpp"

namespace vesk_doc::bench {
namespace {

// Digest that the replayed and the loaded text must both match; a mismatch marks that iteration
// with an error.
constexpr char const* FINAL_TEXT_SHA256 = "a489e9022976c14e46627aea174d07797edcb3fd17df42605956d4cf01bf9039";

using Clock = std::chrono::steady_clock;

// Set by run before any benchmark starts; read by the benchmarks and by PaperFile.
EditingTrace const* g_trace = nullptr;
/// Every timed sample in milliseconds, by figure name.
std::map<std::string, std::vector<double>> g_samples;
// Figures with their unit: memory and file size are set directly, and run adds the medians of
// g_samples at the end.
std::map<std::string, std::pair<double, char const*>> g_figures;

double milliseconds_since(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// With manual timing, this same span is reported to the benchmark library in seconds and kept in
// milliseconds for the median.
void record(benchmark::State& state, char const* figure, Clock::time_point start)
{
    double elapsed = milliseconds_since(start);
    state.SetIterationTime(elapsed / 1000.0);
    g_samples[figure].push_back(elapsed);
}

std::string text_sha256(std::string const& text)
{
    // Hashes the raw bytes and renders the digest as hex so it can be compared with
    // FINAL_TEXT_SHA256.
    return to_hex(sha256({ reinterpret_cast<std::uint8_t const*>(text.data()), text.size() }));
}

/// Replays the trace into a new text object, one committed change per edit.
ObjId replay(Document& doc, EditingTrace const& trace)
{
    // Creating the text object is its own commit, so replaying n patches makes n + 1 changes;
    // value() throws if the creation fails.
    ObjId text = doc.put_object(ROOT, "text", ObjKind::Text).value();
    doc.commit();
    for (auto const& patch : trace.patches) {
        // A refused splice aborts the process, since later patch positions would no longer match
        // the text.
        if (!doc.splice_text(text, patch.position, patch.deleted, trace.inserted(patch)))
            std::abort();
        doc.commit();
    }
    return text;
}

// Returns the number after "field:" in the process status file, in kilobytes, or -1 if the field
// is absent; std::stol skips the leading spaces and stops at " kB".
long status_kilobytes(char const* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string prefix = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(prefix))
            return std::stol(line.substr(prefix.size()));
    return -1;
}

/// Peak resident memory of the whole process (trace included) while replaying the trace once.
double replay_peak_megabytes(EditingTrace const& trace)
{
    // Returns freed heap to the system first, so the measured peak starts near the live size.
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5"; // restarts the peak at the current size
    {
        Document doc;
        replay(doc, trace);
        // Keeps the replay from being optimized away; the document dies before the peak is read,
        // and VmHWM still holds it.
        benchmark::DoNotOptimize(doc.change_count());
    }
    // VmHWM is in kilobytes, so 204800 kB reads as 200.0 MB.
    return static_cast<double>(status_kilobytes("VmHWM")) / 1024.0;
}

struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(std::string const& name)
        : path(std::filesystem::temp_directory_path() / ("doc_bench-" + std::to_string(::getpid()) + "-" + name))
    {
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
};

/// The replayed trace in a document file, shared by the save and load benchmarks.
struct PaperFile {
    // Members initialize in declaration order, so the folder exists before path and copy are built
    // and before open runs.
    TempFolder folder { "paper" };
    std::filesystem::path path = folder.path / "paper.doc";
    std::filesystem::path copy = folder.path / "paper-copy.doc";
    OpenedDocument opened = DocumentFile::open(path).value();

    // Replaying here gives the save and load benchmarks their content before any timing starts.
    PaperFile() { replay(opened.document, *g_trace); }
};

PaperFile* g_paper = nullptr;

void trace_replay(benchmark::State& state)
{
    // Each iteration replays into a new document; only the replay is timed, and the hash check
    // runs after record.
    for (auto _ : state) {
        Document doc;
        auto start = Clock::now();
        ObjId text = replay(doc, *g_trace);
        record(state, "trace_replay", start);
        if (text_sha256(doc.text(text).value()) != FINAL_TEXT_SHA256)
            state.SkipWithError("the replayed text differs from the trace's final text");
    }
}

void trace_save(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = Clock::now();
        // Every iteration compacts the same document into its file, so the size read after the
        // loop is that of the last compaction.
        auto compacted = g_paper->opened.file.compact(g_paper->opened.document);
        record(state, "trace_save", start);
        if (!compacted)
            state.SkipWithError(compacted.error().message.c_str());
    }
    // Bytes divided by 1024 give kilobytes.
    g_figures["trace_saved_size"] = { static_cast<double>(std::filesystem::file_size(g_paper->path)) / 1024.0, "KB" };
    // The load benchmark opens a copy: the original stays locked by its open document.
    std::filesystem::copy_file(g_paper->path, g_paper->copy, std::filesystem::copy_options::overwrite_existing);
}

void trace_load(benchmark::State& state)
{
    for (auto _ : state) {
        auto start = Clock::now();
        // Only the open is timed; reading the text back and hashing it happen after record.
        auto loaded = DocumentFile::open(g_paper->copy);
        record(state, "trace_load", start);
        if (!loaded) {
            state.SkipWithError(loaded.error().message.c_str());
            continue;
        }
        // The root's text entry must exist and be an object reference; both value() calls and
        // std::get throw otherwise.
        auto text = loaded->document.get(ROOT, "text").value().value();
        if (text_sha256(loaded->document.text(std::get<ObjectRef>(text).id).value()) != FINAL_TEXT_SHA256)
            state.SkipWithError("the loaded text differs from the trace's final text");
    }
}

/// The change log of a workspace as the program leaves it on disk: one change record per
/// committed change, closed.
struct WorkspaceLog {
    // Exact change count the log must hold; the constructor aborts if generation or the save
    // misses it.
    static constexpr std::size_t CHANGES = 10000;
    TempFolder folder { "workspace" };
    std::filesystem::path path = folder.path / "workspace.doc";
    std::vector<ChangeHash> heads;

    WorkspaceLog()
    {
        auto opened = DocumentFile::open(path).value();
        // The seed argument 12 fixes the random edit sequence, so every run writes the same log.
        make_workspace_edits(opened.document, CHANGES, 12);
        if (opened.document.change_count() != CHANGES || !opened.file.save(opened.document))
            std::abort();
        // Heads are kept so that each load can be checked for the same history.
        heads = opened.document.heads();
    }
};

void load_10000_changes(benchmark::State& state)
{
    // Built once, outside the timed loop; every iteration opens the file its constructor wrote.
    WorkspaceLog log;
    for (auto _ : state) {
        auto start = Clock::now();
        auto loaded = DocumentFile::open(log.path);
        record(state, "load_10000_changes", start);
        if (!loaded) {
            state.SkipWithError(loaded.error().message.c_str());
            continue;
        }
        if (loaded->document.change_count() != WorkspaceLog::CHANGES || loaded->document.heads() != log.heads)
            state.SkipWithError("the loaded log differs from the written one");
    }
}

/// Two replicas of a common document (the trace's first 5000 edits) that each made 10,000
/// more, one change per edit: one typing on through the trace, one typing runs at random places.
struct DivergedReplicas {
    std::vector<std::uint8_t> base;
    Document first;
    Document second;

    DivergedReplicas()
    {
        constexpr std::size_t BASE_EDITS = 5000;
        constexpr std::size_t EDITS = 10000;
        Document origin;
        // The prefix shares the trace's inserted text so that its patches' offsets stay valid. The
        // trace must hold at least BASE_EDITS + EDITS patches, since both loops below index into
        // it.
        EditingTrace prefix { { g_trace->patches.begin(), g_trace->patches.begin() + BASE_EDITS },
            g_trace->inserted_text, {} };
        ObjId text = replay(origin, prefix);
        // Both replicas load the same saved base, so they share its history and the text id means
        // the same object in each.
        base = save(origin);
        first = load(base).value();
        second = load(base).value();
        for (std::size_t index = BASE_EDITS; index < BASE_EDITS + EDITS; ++index) {
            auto const& patch = g_trace->patches[index];
            (void)first.splice_text(text, patch.position, patch.deleted, g_trace->inserted(patch));
            first.commit();
        }
        std::mt19937 random(7);
        std::size_t cursor = 0;
        for (std::size_t edit = 0; edit < EDITS; ++edit) {
            std::size_t length = second.length(text).value();
            // Every 20 edits the cursor jumps to a random place from 0 to the text's length.
            if (edit % 20 == 0)
                cursor = random() % (length + 1);
            // One in five edits with the cursor past 0 erases the character before it, and the
            // rest type an x. For example, with the cursor at 10 an erase removes index 9 and
            // moves the cursor to 9, while a keystroke inserts at 10 and moves it to 11.
            bool erase = cursor > 0 && random() % 5 == 0;
            (void)second.splice_text(text, erase ? cursor - 1 : cursor, erase ? 1 : 0, erase ? "" : "x");
            cursor = erase ? cursor - 1 : cursor + 1;
            second.commit();
        }
    }
};

void merge_2x10000(benchmark::State& state)
{
    DivergedReplicas replicas;
    for (auto _ : state) {
        // The base load finishes before start is taken, so record covers only the two merges.
        state.PauseTiming();
        Document merged = load(replicas.base).value();
        state.ResumeTiming();
        auto start = Clock::now();
        bool ok = merged.merge(replicas.first).has_value() && merged.merge(replicas.second).has_value();
        record(state, "merge_2x10000", start);
        // Merging both replicas into the base must leave no missing dependencies and two heads,
        // one from each side.
        if (!ok || !merged.missing_deps().empty() || merged.heads().size() != 2)
            state.SkipWithError("the merge did not take both replicas' changes");
    }
}

double median(std::vector<double> samples)
{
    // Takes the upper median: with four samples it returns the third smallest; an empty list gives
    // 0.
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0 : samples[samples.size() / 2];
}

int run(int argc, char** argv)
{
    // The environment variable wins over the build-time default; an empty path means neither named
    // a trace.
    char const* chosen = std::getenv("VESK_EDITING_TRACE");
    std::string path = chosen ? chosen : VESK_EDITING_TRACE;
    if (path.empty()) {
        std::fprintf(stderr, "doc_bench: no editing trace found; name one in VESK_EDITING_TRACE\n");
        return 1;
    }
    auto trace = read_editing_trace(path);
    if (!trace) {
        std::fprintf(stderr, "doc_bench: %s\n", trace.error().c_str());
        return 1;
    }
    // trace lives in run's frame for the whole run, so this pointer stays valid for every
    // benchmark.
    g_trace = &*trace;
    // Measured first, before other benchmarks leave freed memory behind.
    g_figures["trace_rss"] = { replay_peak_megabytes(*trace), "MB" };

    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("trace_replay", trace_replay)
        ->Iterations(5)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("trace_save", trace_save)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("trace_load", trace_load)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("merge_2x10000", merge_2x10000)
        ->Iterations(10)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("load_10000_changes", load_10000_changes)
        ->Iterations(20)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    // Built after registration but before the benchmarks run, so its replay is not timed; its
    // folder is removed when run returns.
    PaperFile paper;
    g_paper = &paper;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // Each benchmark's samples become one median figure in milliseconds.
    for (auto const& [name, samples] : g_samples)
        g_figures[name] = { median(samples), "ms" };
    // Printed in this fixed order; a figure never recorded, for example from a benchmark left out
    // by a filter, is skipped.
    for (char const* name :
        { "trace_replay", "trace_rss", "trace_save", "trace_saved_size", "trace_load", "merge_2x10000",
            "load_10000_changes" }) {
        auto figure = g_figures.find(name);
        if (figure != g_figures.end())
            std::printf("BENCH doc.%s %.1f %s\n", name, figure->second.first, figure->second.second);
    }
    return 0;
}

} // namespace
} // namespace vesk_doc::bench

int main(int argc, char** argv)
{
    return vesk_doc::bench::run(argc, argv);
}
