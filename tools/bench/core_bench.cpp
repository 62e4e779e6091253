// The hyper-scroll core's hot paths: one report of the supported mouse, and one run tick.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <new>
#include <string>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"

namespace {

std::atomic<std::size_t> allocations{0};

}  // namespace

// Every heap allocation of the process is counted, so a benchmark can report its allocations per iteration.
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using namespace kiv::engine;

const char kInterfaceName[] =
    "\\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7&1f2a3b4c&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91e6bf6}";

// The UI thread's work for one raw report: the name as the system hands it over, the device match with its
// upper-casing, the parameters' recompute and the detector.
void BM_MouseReport(benchmark::State& state) {
    ScrollEngine engine;
    std::string name;
    name.reserve(256);
    std::int64_t now = 1000;
    const MouseReport reports[4] = {
        {kWheelFlag, 120, 0, 0}, {0, 0, 3, -2}, {0, 0, -1, 4}, {kWheelFlag, -120, 0, 0}};
    name.assign(kInterfaceName);
    (void)engine.onMouseReport(name, reports[0], now);  // the device's map entry exists from here on
    std::size_t i = 0;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        name.assign(kInterfaceName);
        now += 1000;
        benchmark::DoNotOptimize(engine.onMouseReport(name, reports[i++ & 3], now));
    }
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MouseReport);

// One tick of a run, with no delivery: the model's arithmetic and its notch count.
void BM_RunTick(benchmark::State& state) {
    const RunRequest request{WheelDirection::Up, 0, 2.0943951023931953, 1};
    MomentumRun run(request, 23.0);
    std::int64_t now = 25000;
    const std::size_t before = allocations.load();
    for (auto _ : state) {
        benchmark::DoNotOptimize(run.tick(now, 23.0));
        now += kTickPauseUs;
        if (run.checkAfterSleep(false)) {
            state.PauseTiming();
            run = MomentumRun({WheelDirection::Up, now, 2.0943951023931953, 1}, 23.0);
            now += 25000;
            state.ResumeTiming();
        }
    }
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RunTick);

// Collects the medians and prints them as a short table after the usual report.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    struct Row {
        double nanoseconds = 0;
        double allocations = 0;
    };
    std::map<std::string, Row> medians;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            Row row;
            row.nanoseconds = run.GetAdjustedRealTime();
            if (auto it = run.counters.find("allocs/iter"); it != run.counters.end())
                row.allocations = it->second;
            medians[run.run_name.function_name] = row;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    int count = static_cast<int>(args.size());
    benchmark::Initialize(&count, args.data());
    TableReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    struct Target {
        const char* name;
        const char* what;
        double limitNs;
    };
    const Target targets[] = {{"BM_MouseReport", "one mouse report (match, parameters, detector)", 200.0},
                              {"BM_RunTick", "one run tick without deliveries", 100.0}};
    // Each figure against its target: under the time limit and no allocation.
    std::printf("\n%-50s %12s %12s %12s  %s\n", "hot path", "median ns", "target ns", "allocs/iter",
                "within");
    int missed = 0;
    for (const Target& t : targets) {
        auto it = reporter.medians.find(t.name);
        if (it == reporter.medians.end()) continue;
        const bool within = it->second.nanoseconds < t.limitNs && it->second.allocations == 0.0;
        std::printf("%-50s %12.1f %12.0f %12.2f  %s\n", t.what, it->second.nanoseconds, t.limitNs,
                    it->second.allocations, within ? "ok" : "MISSED");
        missed += within ? 0 : 1;
    }
    if (missed == 0)
        std::printf("all within target\n");
    else
        std::printf("OUTSIDE TARGET: %d figures\n", missed);
    return 0;
}
