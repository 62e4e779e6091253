// The cores' hot paths: one report of the supported mouse and one run tick of the hyper-scroll engine, and
// one tilt delivery of the tilt engine against an in-memory desktop.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"
#include "tilt/tests/window_model.h"
#include "tilt/tilt_delivery.h"

// Every heap allocation of the process is counted, so a benchmark can report its allocations per iteration.
#include "engine/tests/heap_watch.h"

namespace {

using namespace kiv::engine;

const char kInterfaceName[] =
    "\\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7&1f2a3b4c&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91e6bf6}";

// The UI thread's work for one raw report: the name as the system hands it over, the reading of the message
// clock and the report's time from its message, the device match with its upper-casing, the parameters'
// recompute and the detector. The argument is the number of mice on the user's list, none of them this one.
void BM_MouseReport(benchmark::State& state) {
    ScrollEngine engine;
    std::vector<std::string> listed;
    for (std::int64_t i = 0; i < state.range(0); ++i) {
        char id[24];
        std::snprintf(id, sizeof id, "VID_1%03X&PID_C%03X", static_cast<unsigned>(i),
                      static_cast<unsigned>(i));
        listed.emplace_back(id);
    }
    engine.listedMice().replace(std::move(listed));
    std::string name;
    name.reserve(256);
    std::int64_t now = 1000;
    const MouseReport reports[4] = {
        {kWheelFlag, 120, 0, 0}, {0, 0, 3, -2}, {0, 0, -1, 4}, {kWheelFlag, -120, 0, 0}};
    name.assign(kInterfaceName);
    (void)engine.onMouseReport(name, reports[0], now);  // the device's map entry exists from here on
    std::size_t i = 0;
    const std::size_t before = kiv::testing::heapAllocations.load();
    for (auto _ : state) {
        name.assign(kInterfaceName);
        now += 1000;
        const auto tickMs = static_cast<std::uint32_t>(now / 1000);
        engine.observeMessageClock(tickMs, now - 10, now);
        benchmark::DoNotOptimize(engine.onMouseReport(name, reports[i++ & 3], now, MessageStamp{tickMs - 3}));
    }
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(kiv::testing::heapAllocations.load() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MouseReport)->Arg(0)->Arg(16);

// One tick of a run, with no delivery: the model's arithmetic and its notch count.
void BM_RunTick(benchmark::State& state) {
    const RunRequest request{WheelDirection::Up, 0, 2.0943951023931953, 1};
    MomentumRun run(request, 23.0);
    std::int64_t now = 25000;
    const std::size_t before = kiv::testing::heapAllocations.load();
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
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(kiv::testing::heapAllocations.load() - before),
                           benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_RunTick);

using kiv::tilt::testing::kTargetThread;
using kiv::tilt::testing::WindowModel;
namespace tilt = kiv::tilt;

// Counts the actions instead of taking them.
class CountedActions final : public tilt::TiltActions {
  public:
    void postScroll(tilt::WindowId, tilt::ScrollCode, tilt::WindowId, tilt::TiltRule) override { ++posts; }
    void tapKey(tilt::ArrowKey, tilt::TiltRule) override { ++taps; }
    std::int64_t posts = 0;
    std::int64_t taps = 0;
};

void runDeliveries(benchmark::State& state, WindowModel& desk, std::int64_t postsPerDelivery) {
    tilt::DeliveryState delivery;
    CountedActions actions;
    const std::size_t before = kiv::testing::heapAllocations.load();
    for (auto _ : state)
        benchmark::DoNotOptimize(deliverTilt(tilt::TiltDirection::Right, 3, delivery, desk, actions));
    state.counters["allocs/iter"] =
        benchmark::Counter(static_cast<double>(kiv::testing::heapAllocations.load() - before),
                           benchmark::Counter::kAvgIterations);
    if (actions.posts != postsPerDelivery * static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("the delivery did not post what it should");
}

// A typical tree: an application frame, a pane and the focus window with WS_HSCROLL under the cursor.
void BM_TiltFocusScroll(benchmark::State& state) {
    WindowModel desk;
    const auto frame = desk.add("ApplicationFrameWindow", tilt::kNoWindow, 0x16CF0000, {0, 0, 1280, 1000});
    desk.add("Toolbar", frame, 0x50000000, {0, 0, 1280, 40});
    const auto pane = desk.add("Pane", frame, 0x50000000, {0, 40, 1280, 1000});
    const auto grid = desk.add("Grid", pane, 0x50300000, {0, 40, 1280, 980}, kTargetThread);
    desk.add("msctls_statusbar32", frame, 0x50000000, {0, 980, 1280, 1000});
    desk.setFocus(kTargetThread, grid);
    desk.setCursor({640, 500});
    runDeliveries(state, desk, 3);
}
BENCHMARK(BM_TiltFocusScroll);

// The "MSWinPub" path: its sweep walks 200 descendants of the focus window's parent, among them bars under
// "OIS Collection Window" parents, bars of the document, vertical bars, embedded browsers and plain windows.
void BM_TiltPublisherSweep(benchmark::State& state) {
    WindowModel desk;
    const auto frame = desk.add("MSWinPubFrame", tilt::kNoWindow, 0x16CF0000, {0, 0, 1280, 1000});
    const auto document = desk.add("MSWinPub", frame, 0x56000000, {0, 100, 1000, 900});
    desk.setFocus(kTargetThread, document);
    int descendants = 1;
    const auto add = [&](const char* className, tilt::WindowId parent, std::uint32_t style, tilt::Rect rect) {
        ++descendants;
        return desk.add(className, parent, style, rect);
    };
    add("ScrollBar", document, 0x50000000, {0, 880, 1000, 900});
    while (descendants < 200) {
        const int y = descendants % 800;
        const auto ois = add("OIS Collection Window", frame, 0x50000000, {1000, y, 1280, y + 40});
        add("ScrollBar", ois, 0x50000000, {1000, y + 30, 1280, y + 40});
        add("ScrollBar", ois, 0x50000001, {1270, y, 1280, y + 30});
        const auto pane = add("Pane", frame, 0x50000000, {0, 0, 10, 10});
        add("Label", pane, 0x50000000, {0, 0, 5, 5});
        add("Button", pane, 0x50010000, {5, 5, 10, 10});
        add("Internet Explorer_Server", add("Pane", add("Shell Embedding", pane, 0, {}), 0, {}), 0, {});
    }
    desk.setCursor({500, 500});
    // Per delivery: three (line, end) pairs to the frame and three to the document for the document's bar,
    // and three lines to each browser.
    runDeliveries(state, desk, 12 + 3 * ((descendants - 2) / 9));
}
BENCHMARK(BM_TiltPublisherSweep);

// The machine's load beside the figures: a busy machine makes slow medians, and the line says so.
std::string machineLoad() {
    std::ifstream file("/proc/loadavg");
    double one = 0, five = 0, fifteen = 0;
    char text[160];
    if (!(file >> one >> five >> fifteen))
        std::snprintf(text, sizeof text, "machine: load average unknown, %u cores",
                      std::thread::hardware_concurrency());
    else
        std::snprintf(text, sizeof text, "machine: load average %.2f %.2f %.2f (1, 5, 15 min) on %u cores",
                      one, five, fifteen, std::thread::hardware_concurrency());
    return text;
}

// Collects the medians and prints them as a short table after the usual report. Colours only on a terminal.
class TableReporter : public benchmark::ConsoleReporter {
  public:
    struct Row {
        double nanoseconds = 0;
        double allocations = 0;
    };
    std::map<std::string, Row> medians;

    TableReporter() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    // The library's context, without its warning about how the distribution built the library itself,
    // which is said once in words that tell what it means here.
    bool ReportContext(const Context& context) override {
        std::ostream& err = GetErrorStream();
        std::ostringstream context_text;
        SetErrorStream(&context_text);
        const bool ok = ConsoleReporter::ReportContext(context);
        SetErrorStream(&err);
        std::istringstream lines(context_text.str());
        for (std::string line; std::getline(lines, line);) {
            if (line.find("Library was built as DEBUG") != std::string::npos)
                line =
                    "(The distribution builds the library without NDEBUG, so its own checks are on "
                    "(\"Library "
                    "was built as DEBUG\"); they run between batches of iterations, not in the timed loop, "
                    "which is inlined into this -O2 program, so the medians are the code's own.)";
            err << line << '\n';
        }
        return ok;
    }

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.aggregate_name != "median") continue;
            Row row;
            row.nanoseconds = run.GetAdjustedRealTime();
            if (auto it = run.counters.find("allocs/iter"); it != run.counters.end())
                row.allocations = it->second;
            medians[run.run_name.function_name + (run.run_name.args.empty() ? "" : "/" + run.run_name.args)] =
                row;
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=7";
    std::string aggregates = "--benchmark_report_aggregates_only=true";
    // The repetitions of all benchmarks in a random order: a figure compared with another of the same run
    // (the report path with and without listed mice) then meets the same drift of a loaded machine.
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    args.push_back(repetitions.data());
    args.push_back(aggregates.data());
    args.push_back(interleaving.data());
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
    const Target targets[] = {
        {"BM_MouseReport/0", "one mouse report (match, parameters, detector)", 200.0},
        {"BM_MouseReport/16", "the same with 16 mice listed", 200.0},
        {"BM_RunTick", "one run tick without deliveries", 100.0},
        {"BM_TiltFocusScroll", "one tilt delivery, focus window with WS_HSCROLL", 200.0},
        {"BM_TiltPublisherSweep", "one tilt delivery, MSWinPub sweep of 200 windows", 10000.0}};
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
    // Side by side from the same run: what a list of mice adds to the report path.
    const auto none = reporter.medians.find("BM_MouseReport/0");
    const auto sixteen = reporter.medians.find("BM_MouseReport/16");
    if (none != reporter.medians.end() && sixteen != reporter.medians.end() && none->second.nanoseconds > 0) {
        constexpr double kMostRatio = 1.2;
        const double ratio = sixteen->second.nanoseconds / none->second.nanoseconds;
        const bool within = ratio <= kMostRatio;
        std::printf("%-50s %12.2f %12.1f %12s  %s\n", "mouse report, 16 mice listed / none (ratio)", ratio,
                    kMostRatio, "", within ? "ok" : "MISSED");
        missed += within ? 0 : 1;
    }
    std::printf("%s\n", machineLoad().c_str());
    if (missed == 0)
        std::printf("all within target\n");
    else
        std::printf("OUTSIDE TARGET: %d figures\n", missed);
    return 0;
}
