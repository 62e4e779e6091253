// KivScrollBench (benchmark, not shipped): real runs of the engine under the system's own timers. Plays fast
// flicks into the replay driver and prints the tick cadence and the notches delivered against the figure of
// the same burst on a virtual clock with exact 8 ms pauses, one "name value" line each. Last, the check of
// the "Excluded" list that a burst makes before it starts a run, over the target of another process.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <utility>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/win32/program_at_cursor.h"
#include "replay_fixture.h"
#include "win/testing/x_input.h"

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;
using namespace std::chrono_literals;

namespace {

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// The check at a run's start with a full list of 256 names, none of them the target's (every name compared),
// at the point of the cursor: its median and 99th percentile in microseconds over many checks, when the
// program is the one looked up before (a user flicks over one window again and again) and when it is looked
// up anew.
struct CheckFigures {
    double medianUs, p99Us, firstLookMedianUs;
};

// Nothing when the check matched a name: the figure would not be the one of a full comparison.
std::optional<CheckFigures> exclusionCheckMicros(POINT at) {
    std::vector<std::u16string> names;
    for (int i = 0; i < 256; ++i)
        names.push_back(u"program-" + std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                        std::u16string(1, static_cast<char16_t>(0x4E00 + i)) + u".exe");
    ExcludedPrograms list;
    list.replace(std::move(names));
    LARGE_INTEGER frequency{};
    QueryPerformanceFrequency(&frequency);
    bool excluded = false;
    auto timed = [&](win32::ProgramLookup& lookup) {
        LARGE_INTEGER before{}, after{};
        QueryPerformanceCounter(&before);
        excluded = excluded || lookup.excludedAt(at, list);
        QueryPerformanceCounter(&after);
        return static_cast<double>(after.QuadPart - before.QuadPart) * 1e6 /
               static_cast<double>(frequency.QuadPart);
    };
    std::vector<double> again, firstLook;
    win32::ProgramLookup kept;
    for (int i = 0; i < 2000; ++i) again.push_back(timed(kept));
    for (int i = 0; i < 500; ++i) {
        win32::ProgramLookup fresh;
        firstLook.push_back(timed(fresh));
    }
    if (excluded) return std::nullopt;
    return CheckFigures{percentile(again, 0.5), percentile(again, 0.99), percentile(firstLook, 0.5)};
}

// The time from a real flick's last wheel report to its run's first notch in the target window: X wheel
// clicks that Wine turns into raw input, over the target in front. The last report counts at the time the
// engine took it to have happened (its message's time, or its read where that came earlier); the notch at
// the target's performance counter when it handled the message. Its medians and 99th percentiles over the
// flicks, in milliseconds, and how many flicks started no run.
struct LatencyFigures {
    double medianMs = 0, p99Ms = 0;
    int flicks = 0;
    int untimed = 0;  // no run: the engine could not time the reports apart
    int noBurst = 0;  // no run: xdotool's clicks came too slowly for one fast burst of three
};

std::optional<LatencyFigures> flickLatencies(ReplaySetting& setting, int flicks) {
    if (!kiv::win::testing::focusForXInput(setting.targetWindow())) return std::nullopt;
    const auto link = setting.linkClocks();
    if (!link) return std::nullopt;
    const auto& log = setting.log();
    const auto wheelReports = [&] {
        std::vector<ReplayLog::Report> found;
        for (std::uint32_t i = 0; i < std::min(log.reports.load(), ReplayLog::kMaxReports); ++i)
            if (log.report[i].buttonFlags == RI_MOUSE_WHEEL) found.push_back(log.report[i]);
        return found;
    };
    std::vector<double> latencies;
    LatencyFigures figures;
    for (int n = 0; n < flicks; ++n) {
        const std::size_t reportsBefore = wheelReports().size();
        const std::uint32_t runsBefore = log.runsEnded.load(), evaluationsBefore = log.evaluations.load();
        const std::uint32_t wheelsBefore = setting.wheels().count.load();
        const std::uint32_t untimedBefore = log.untimedBursts.load();
        if (!kiv::win::testing::xdotool("click --repeat 3 --delay 8 5") ||
            !waitUntil([&] { return wheelReports().size() >= reportsBefore + 3; }, 5s) ||
            !waitUntil([&] { return log.evaluations.load() > evaluationsBefore; }, 5s))
            return std::nullopt;
        ++figures.flicks;
        if (!waitUntil([&] { return log.runsEnded.load() > runsBefore; }, 10s)) {
            ++(log.untimedBursts.load() > untimedBefore ? figures.untimed : figures.noBurst);
            continue;
        }
        const auto& run = log.run[runsBefore];
        // The system's own three wheel messages reach the target first; the run's notches after them.
        if (!waitUntil([&] { return setting.wheels().count.load() >= wheelsBefore + 3 + run.notches; }, 5s))
            return std::nullopt;
        const ReplayLog::Report last = wheelReports().back();
        const std::int64_t firstNotchUs = setting.wheels().wheel[wheelsBefore + 3].atUs;
        latencies.push_back(static_cast<double>(firstNotchUs - (last.happenedUs + link->offsetUs)) / 1000.0);
        // The next flick comes after this run's notches have all been handled.
        (void)waitUntil([] { return false; }, 300ms);
    }
    figures.medianMs = percentile(latencies, 0.5);
    figures.p99Ms = percentile(latencies, 0.99);
    return figures;
}

}  // namespace

int main() {
    constexpr std::uint32_t kRuns = 5;
    ReplaySetting setting;
    if (!setting.start(1, 0, 3, 4)) {
        std::puts("error could-not-start-the-replay-setting");
        setting.end();
        return 1;
    }
    const double speedFactor =
        static_cast<double>(setting.query(kQuerySpeedFactor1000).value_or(23000)) / 1000.0;
    std::vector<double> intervalsMs;
    std::vector<double> quietIntervalsMs;       // after a tick that delivered nothing
    std::vector<double> deliveringIntervalsMs;  // after a tick that delivered notches
    std::int64_t delivered = 0, simulated = 0, received = 0;
    int worstDifference = 0;
    for (std::uint32_t n = 1; n <= kRuns; ++n) {
        if (!setting.play(flick(0)) || !waitUntil([&] { return setting.log().runsEnded.load() >= n; }, 30s)) {
            std::puts("error run-did-not-end");
            setting.end();
            return 1;
        }
        const auto& log = setting.log();
        const auto& run = log.run[n - 1];
        std::vector<std::int64_t> ticks;
        std::vector<std::int32_t> tickNotches;
        for (std::uint32_t i = 0; i < std::min(log.ticks.load(), ReplayLog::kMaxTicks); ++i)
            if (log.tick[i].runId == run.runId) {
                ticks.push_back(log.tick[i].atUs);
                tickNotches.push_back(log.tick[i].notches);
            }
        for (std::size_t i = 1; i < ticks.size(); ++i) {
            const double ms = static_cast<double>(ticks[i] - ticks[i - 1]) / 1000.0;
            intervalsMs.push_back(ms);
            (tickNotches[i - 1] == 0 ? quietIntervalsMs : deliveringIntervalsMs).push_back(ms);
        }

        RunRequest request{static_cast<WheelDirection>(run.direction), run.requestStartUs, run.velocity,
                           run.runId};
        ExactBeatRun virtualRun(ticks.empty() ? run.requestStartUs : ticks.front(), speedFactor);
        const RunOutcome sim = runMomentum(request, virtualRun);
        delivered += run.notches;
        simulated += sim.notches;
        std::printf("run_%u notches %lld simulated %lld ticks %d launch_velocity %.3f\n", n,
                    static_cast<long long>(run.notches), static_cast<long long>(sim.notches), run.ticks,
                    run.velocity);
        worstDifference = std::max(worstDifference, static_cast<int>(std::abs(run.notches - sim.notches)));
        // Everything the engine delivered must arrive before the next flick starts a new count.
        waitUntil([&] { return setting.wheels().count.load() >= delivered; });
        received = setting.wheels().count.load();
        // The next flick must come after this run's stop signal has no more to say.
        waitUntil([&] { return setting.log().evaluations.load() >= n; });
    }
    const auto check = exclusionCheckMicros(setting.cursor());
    const auto latency = flickLatencies(setting, 50);
    setting.end();
    if (!check) {
        std::puts("error exclusion-check-matched");
        return 1;
    }
    if (!latency) {
        std::puts("error real-flicks-did-not-arrive");
        return 1;
    }

    std::printf("runs %u\n", kRuns);
    std::printf("tick_intervals %zu\n", intervalsMs.size());
    std::printf("tick_median_ms %.3f\n", percentile(intervalsMs, 0.5));
    std::printf("tick_p99_ms %.3f\n", percentile(intervalsMs, 0.99));
    std::printf("tick_max_ms %.3f\n", percentile(intervalsMs, 1.0));
    std::printf("tick_median_ms_after_no_notch %.3f\n", percentile(quietIntervalsMs, 0.5));
    std::printf("tick_median_ms_after_notches %.3f\n", percentile(deliveringIntervalsMs, 0.5));
    std::printf("notches_delivered %lld\n", static_cast<long long>(delivered));
    std::printf("notches_received %lld\n", static_cast<long long>(received));
    std::printf("notches_simulated %lld\n", static_cast<long long>(simulated));
    std::printf("notches_worst_run_difference %d\n", worstDifference);
    std::printf("exclusion_check_median_us %.1f\n", check->medianUs);
    std::printf("exclusion_check_p99_us %.1f\n", check->p99Us);
    std::printf("exclusion_check_first_look_median_us %.1f\n", check->firstLookMedianUs);
    std::printf("flick_latency_flicks %d\n", latency->flicks);
    std::printf("flick_latency_untimed %d\n", latency->untimed);
    std::printf("flick_latency_no_burst %d\n", latency->noBurst);
    std::printf("flick_latency_median_ms %.1f\n", latency->medianMs);
    std::printf("flick_latency_p99_ms %.1f\n", latency->p99Ms);
    return 0;
}
