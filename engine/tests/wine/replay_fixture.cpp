/*
 * Builds traces of input reports, has the replay driver play them beside a wheel target, and
 * models what the engine should make of them. A test starts both programs, sends a trace with
 * WM_COPYDATA and then reads the results from two shared-memory records, one kept by the driver
 * and one by the target. Control goes the other way through window messages and a few atomics in
 * the driver's record, which hold its window thread or stall a run's worker. The model takes the
 * post, handling and message times the driver logged and feeds them to a ScrollEngine of its own,
 * so a test can compare real notches with a range. The calls rely on start having found the
 * driver's window and opened both records.
 */
#include "replay_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/scroll_engine.h"
#include "win/registry.h"
#include "win/testing/wait_for_start.h"

namespace kiv::engine::testing {

using namespace replay;

// atUs counts from the start of the trace's playback, not from any clock. A negative delta is kept
// as its 16-bit pattern, as raw input carries it: -120 becomes 65416, and notchesFor casts it
// back.
TraceEntry wheelReport(std::int64_t atUs, std::int16_t delta, const char* device) {
    TraceEntry e;
    e.atUs = atUs;
    e.type = RIM_TYPEMOUSE;
    e.buttonFlags = RI_MOUSE_WHEEL;
    e.buttonData = static_cast<std::uint16_t>(delta);
    // A longer device name is cut to kTraceNameChars - 1 characters, leaving the last one for the
    // terminator.
    std::strncpy(e.deviceName, device, kTraceNameChars - 1);
    return e;
}

TraceEntry keyReport(std::int64_t atUs, std::uint16_t makeCode, std::uint16_t flags) {
    TraceEntry e;
    e.atUs = atUs;
    e.type = RIM_TYPEKEYBOARD;
    e.makeCode = makeCode;
    e.keyFlags = flags;
    return e;
}

std::vector<TraceEntry> flick(std::int64_t atUs, std::int16_t delta) {
    return {wheelReport(atUs, delta), wheelReport(atUs + 8000, delta), wheelReport(atUs + 16000, delta)};
}

namespace {

// Where on the driver's clock the step of the message time referenceMs begins, as far as the posts of the
// last minute before nowUs tell (a message is stamped with the step in which its post ran): from, exclusive,
// to until. Nothing where they tell nothing or contradict each other.
std::optional<std::pair<std::int64_t, std::int64_t>> messageStepOf(const ReplayLog& log,
                                                                   std::uint32_t referenceMs,
                                                                   std::int64_t nowUs) {
    // The driver counts an entry as played after storing its stamp, so each slot below this count
    // has one. Slots are reused every kMaxTrace entries, hence the loop over the latest kMaxTrace
    // at most.
    const std::uint32_t played = log.played.load();
    std::int64_t from = INT64_MIN, until = INT64_MAX;
    const auto window = static_cast<std::uint32_t>(kMaxTrace);
    for (std::uint32_t n = played > window ? played - window : 0; n < played; ++n) {
        const std::uint32_t slot = n % kMaxTrace;
        // The window can handle an entry before the feeder has written postedUntilUs; the slot
        // then still shows an older value, below postedFromUs, and bounds nothing.
        if (nowUs - log.postedFromUs[slot] > 60000000 || log.postedUntilUs[slot] < log.postedFromUs[slot])
            continue;
        // The unsigned difference read as signed stays right when the 32-bit millisecond count
        // wraps: stamp 5 against reference 0xFFFFFFFE gives 7 steps.
        const std::int64_t stepsUs =
            std::int64_t{static_cast<std::int32_t>(log.stampMs[slot] - referenceMs)} * 1000;
        // A post ran within the 1000 us of its step, so the step began less than 1000 us before
        // the post's start and no later than its end. A post from 5000200 to 5000300 stamped 2 ms
        // after the reference puts the reference step's start after 4997200 and up to 4998300.
        // Every further post can only narrow this.
        from = std::max(from, log.postedFromUs[slot] - 1000 - stepsUs);
        until = std::min(until, log.postedUntilUs[slot] - stepsUs);
    }
    if (from == INT64_MIN || from >= until) return std::nullopt;
    return std::pair{from, until};
}

// Runs the mouse reports of the trace through a fresh engine core at the times in atUs, which
// needs one time per trace entry, keyboard entries included. Nothing when the burst starts no run.
std::optional<std::int64_t> notchesFor(const std::vector<TraceEntry>& trace,
                                       const std::vector<std::int64_t>& atUs, std::uint32_t threshold,
                                       std::uint32_t speed, std::uint32_t stop) {
    const DeviceProfile mouse = wineMouseProfile();
    ScrollEngine core(&mouse);
    core.applyLoadedSettings({.threshold = threshold, .speed = speed, .stop = stop, .enabled = 1});
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const TraceEntry& e = trace[i];
        if (e.type != RIM_TYPEMOUSE) continue;
        std::string name(e.deviceName);
        (void)core.onMouseReport(name, {e.buttonFlags, static_cast<std::int16_t>(e.buttonData), e.dx, e.dy},
                                 atUs[i]);
    }
    // Stands in for the quiet timer: the burst is judged once, after its last report.
    const BurstEvaluation evaluation = core.onQuietTimer();
    if (!evaluation.run) return std::nullopt;
    ExactBeatRun beat(evaluation.run->startUs + 20000, core.parameters().speedFactor());
    return runMomentum(*evaluation.run, beat).notches;
}

}  // namespace

std::optional<ModelledFlick> modelledFlick(const ReplayLog& log, const std::vector<TraceEntry>& trace,
                                           std::uint32_t threshold, std::uint32_t speed, std::uint32_t stop) {
    const std::uint32_t base = log.traceBase.load();
    // The driver raises posted after writing an entry's post times, so from here on those of the
    // whole trace are there.
    if (log.posted.load() < base + trace.size() || trace.empty()) return std::nullopt;
    const std::uint32_t played = log.played.load();
    const std::uint32_t first = base % kMaxTrace;
    // The first report's stamp is the reference for the whole trace; it exists only once that
    // report has been handled.
    const auto step =
        played > base ? messageStepOf(log, log.stampMs[first], log.postedUntilUs[first]) : std::nullopt;
    // Each report's earliest and latest time.
    std::vector<std::int64_t> earliest(trace.size()), latest(trace.size()), middle(trace.size());
    for (std::size_t i = 0; i < trace.size(); ++i) {
        const std::uint32_t slot = static_cast<std::uint32_t>((base + i) % kMaxTrace);
        const std::int64_t from = log.postedFromUs[slot];
        // A report was in the queue before the window handled it, so a handling time earlier than
        // the post's return is the tighter bound: posted from 1000 to 1900 and handled at 1200
        // gives 1000 to 1200. The outer max keeps the range from turning round.
        std::int64_t until =
            std::max(from, played > base + i ? std::min(log.postedUntilUs[slot], log.playedUs[slot])
                                             : log.postedUntilUs[slot]);
        std::int64_t lo = from, hi = until;
        if (step && played > base + i) {
            const std::int64_t stepsUs =
                std::int64_t{static_cast<std::int32_t>(log.stampMs[slot] - log.stampMs[first])} * 1000;
            // The report lies within the 1000 us of its own step. With the first step starting
            // between 10000 and 10400 and a stamp 8 ms later, that is 18000 to 19400, cut further
            // by the post times. If the two ranges do not meet, the post times alone count.
            lo = std::max(lo, step->first + stepsUs);
            hi = std::min(hi, step->second + stepsUs + 1000);
            if (lo > hi) lo = from, hi = until;
        }
        earliest[i] = lo;
        latest[i] = hi;
        middle[i] = (lo + hi) / 2;
    }
    const auto notches = notchesFor(trace, middle, threshold, speed, stop);
    if (!notches) return std::nullopt;
    // The burst at its longest (its first report at its earliest, its last at its latest) and its shortest.
    std::vector<std::int64_t> longest = middle, shortest = middle;
    // Only the ends move, since they set the burst's length: three reports over 16 ms, each known
    // to 500 us either way, span 17 ms at the longest and 15 ms at the shortest.
    longest.front() = earliest.front();
    longest.back() = latest.back();
    shortest.front() = latest.front();
    shortest.back() = earliest.back();
    // A longest burst that starts no run counts as 0 notches, while a shortest one without a run
    // falls back to the middle's figure. The min and max below keep fewest <= notches <= most
    // whatever the model returns.
    const std::int64_t fewest = notchesFor(trace, longest, threshold, speed, stop).value_or(0);
    const std::int64_t most = notchesFor(trace, shortest, threshold, speed, stop).value_or(*notches);
    return ModelledFlick{*notches, std::min(fewest, *notches), std::max(most, *notches), step.has_value()};
}

::testing::AssertionResult ReplaySetting::start(std::uint32_t enabled, std::uint32_t threshold,
                                                std::uint32_t speed, std::uint32_t stop,
                                                const std::string& targetArguments,
                                                const std::string& targetProgram,
                                                const std::string& driverArguments) {
    quitEngine();
    writeSettings(enabled, threshold, speed, stop);
    if (!writeExcluded({})) return ::testing::AssertionFailure() << "the Excluded list could not be deleted";

    target_ = ChildProcess::start(siblingProgram(targetProgram.c_str()), targetArguments);
    // Both records are named after the process id of the program that makes them, so the name can
    // be built only once that program has been started.
    char name[64];
    wheelLogName(target_.pid(), name);
    if (auto up =
            win::testing::waitForStart(target_, "the wheel target " + targetProgram,
                                       [&] { return wheelLog_.open(name) && wheelLog_->ready.load() == 1; });
        !up)
        return up;
    // The window's rectangle as this (DPI aware) process sees the screen: the target's own may be scaled.
    RECT rect{};
    if (!GetWindowRect(targetWindow(), &rect))
        return ::testing::AssertionFailure() << "the wheel target's window has no rectangle";
    cursor_ = {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    SetCursorPos(cursor_.x, cursor_.y);
    if (!waitUntil([&] {
            POINT at{};
            return GetCursorPos(&at) && at.x == cursor_.x && at.y == cursor_.y;
        }))
        return ::testing::AssertionFailure() << "the cursor did not come to the wheel target";

    // An engine window still there would make the driver's start end at once, as a second engine's does.
    if (!waitUntil([] { return findEngine() == nullptr; }, win::testing::kStartLimit))
        return ::testing::AssertionFailure() << "an engine window of another process stays";
    driver_ = ChildProcess::start(siblingProgram("KivScrollReplay.exe"), driverArguments);
    replayLogName(driver_.pid(), name);
    if (auto up = win::testing::waitForStart(driver_, "the driver KivScrollReplay.exe",
                                             [&] {
                                                 // Kept in the member for every later message to the
                                                 // driver. The window and the log are both needed
                                                 // before the start counts as done.
                                                 driverWindow_ = findEngine();
                                                 return driverWindow_ && replayLog_.open(name);
                                             });
        !up)
        return up;
    if (!waitForSettingsWatcher(driverWindow_))
        return ::testing::AssertionFailure() << "the driver's engine does not follow the settings key";
    return ::testing::AssertionSuccess();
}

bool waitForSettingsWatcher(HWND driverWindow) {
    // The engine is ready once its settings watcher follows the key, the last step of its start: a change
    // written before would go unseen. A subkey is made and removed again (a change that leaves the values
    // alone; writing a value unchanged signals nothing) until a pass of the watcher shows.
    const std::string probe = std::string(kSettingsKey) + "\\KivTestsProbe";
    // The first poll already touches the key, then every twentieth; an unanswered query counts as
    // no pass yet.
    int polls = 0;
    return waitUntil([&] {
        if (queryDriver(driverWindow, kQuerySettingsPasses).value_or(0) > 0) return true;
        if (polls++ % 20 == 0) {
            win::registry::createKey(HKEY_CURRENT_USER, probe.c_str(), KEY_READ);
            RegDeleteTreeA(HKEY_CURRENT_USER, probe.c_str());
        }
        return false;
    });
}

std::optional<DWORD> ReplaySetting::end() {
    std::optional<DWORD> driverExit;
    if (driver_) {
        // The quit switch goes through a separate run of the engine program, which has to finish
        // before the driver's own exit is awaited.
        runToEnd(siblingProgram("KivScroll.exe"), "/q");
        driverExit = driver_.waitExit(10s);
    }
    if (target_) {
        PostMessageA(targetWindow(), WM_CLOSE, 0, 0);
        target_.waitExit(10s);
    }
    return driverExit;
}

// Runs are logged in the order they started and n counts from 1, so n = 1 returns run[0]. n must
// lie between 1 and kMaxRuns, as the driver keeps no record beyond that. Null, with a line on
// stderr, when either wait runs out.
const ReplayLog::Run* ReplaySetting::finishedRun(std::uint32_t n) {
    if (!waitUntil([&] { return log().runsEnded.load() >= n; }, 20s)) {
        std::fprintf(stderr, "replay: %u of %u runs ended (%u started)\n", log().runsEnded.load(), n,
                     log().runsStarted.load());
        return nullptr;
    }
    // The target's count is held against the sum over the first n runs, not the n-th run's notches
    // alone.
    std::int64_t notches = 0;
    for (std::uint32_t i = 0; i < n; ++i) notches += log().run[i].notches;
    if (!waitUntil([&] { return wheels().count.load() >= notches; })) {
        std::fprintf(stderr, "replay: the target received %u of the runs' %lld notches\n",
                     wheels().count.load(), static_cast<long long>(notches));
        return nullptr;
    }
    return &log().run[n - 1];
}

std::vector<ReplayLog::Tick> ReplaySetting::ticksOf(std::uint32_t runId) const {
    std::vector<ReplayLog::Tick> ticks;
    // The driver goes on counting ticks after the table is full, so the count has to be cut to the
    // entries stored.
    const std::uint32_t count = std::min(log().ticks.load(), ReplayLog::kMaxTicks);
    for (std::uint32_t i = 0; i < count; ++i)
        if (log().tick[i].runId == runId) ticks.push_back(log().tick[i]);
    return ticks;
}

std::optional<std::int64_t> ReplaySetting::playedAt(std::uint32_t n) const {
    // Entry n sits in slot n only below kMaxTrace; higher numbers share slots with earlier entries
    // and are refused. The driver writes the time before it raises played.
    if (n >= kMaxTrace || log().played.load() <= n) return std::nullopt;
    return log().playedUs[n];
}

void ReplaySetting::stallNextTickOf(std::uint32_t runId, std::uint32_t untilRunsStarted) {
    // Zero selects the wait for a number of started runs, which the driver gives up after 10 s.
    replayLog_->stallForMs.store(0);
    replayLog_->stallUntilRuns.store(untilRunsStarted);
    // Stored last, because this arms the stall: the worker compares the run id first and then
    // reads the other fields. It clears the id afterwards, so one tick is held.
    replayLog_->stallRunId.store(runId);
}

// ms must not be 0, which would select the wait for started runs instead.
void ReplaySetting::stallNextTickFor(std::uint32_t runId, std::uint32_t ms) {
    replayLog_->stallForMs.store(ms);
    replayLog_->stallRunId.store(runId);
}

bool ReplaySetting::holdEngine() {
    // Posted, not sent: the handler returns only when the hold ends, so a send would block here.
    // The driver clears uiRelease before it sets uiHeld, so a release given after this wait is not
    // lost.
    if (!PostMessageA(driverWindow_, kHoldMessage, 0, 0)) return false;
    return waitUntil([&] { return replayLog_->uiHeld.load() == 1; });
}

std::optional<ReplaySetting::ClockLink> ReplaySetting::linkClocks() {
    LARGE_INTEGER frequency{}, counter{};
    QueryPerformanceFrequency(&frequency);
    auto nowUs = [&] {
        QueryPerformanceCounter(&counter);
        // Whole seconds and the rest are converted apart, since counter * 1000000 would overflow
        // 64 bits after some ten days at 10 MHz. At that frequency 25000007 gives 2000000 + 500000
        // us.
        return counter.QuadPart / frequency.QuadPart * 1000000 +
               counter.QuadPart % frequency.QuadPart * 1000000 / frequency.QuadPart;
    };
    // Watched without a pause: the hold's start is known only to within the time between two looks.
    const std::int64_t postedUs = nowUs();
    if (!PostMessageA(driverWindow_, kHoldMessage, 0, 0)) return std::nullopt;
    std::int64_t seenUs = postedUs;
    while (replayLog_->uiHeld.load() == 0) {
        seenUs = nowUs();
        if (seenUs - postedUs > 5000000) return std::nullopt;
        Sleep(0);
    }
    // Read again because the loop's last reading came before the look that saw the hold; only a
    // later one bounds the hold's start from above.
    seenUs = nowUs();
    const std::int64_t heldFromUs = replayLog_->uiHeldFromUs;
    if (!releaseEngine()) return std::nullopt;
    // The hold began between postedUs and seenUs, so the middle is taken with half the span,
    // rounded up, as the uncertainty. Posted at 1000, seen at 1301 and 400 on the driver's clock
    // give an offset of 750, to within 151.
    return ClockLink{(postedUs + seenUs) / 2 - heldFromUs, (seenUs - postedUs + 1) / 2};
}

// Waits until the driver clears uiHeld, which it does after noting when the hold ended.
bool ReplaySetting::releaseEngine() {
    replayLog_->uiRelease.store(1);
    return waitUntil([&] { return replayLog_->uiHeld.load() == 0; });
}

bool ReplaySetting::play(const std::vector<TraceEntry>& trace) {
    return playTrace(driverWindow_, trace);
}

std::optional<LRESULT> ReplaySetting::query(Query what) {
    return queryDriver(driverWindow_, what);
}

// The driver first waits for the previous trace to be posted in full, so a call during a long one
// can run into the 5 s limit and return false. A trace of more than kMaxTrace entries is cut to
// that number and still taken.
bool playTrace(HWND driverWindow, const std::vector<TraceEntry>& trace) {
    COPYDATASTRUCT data{kTraceCopyData, static_cast<DWORD>(trace.size() * sizeof(TraceEntry)),
                        const_cast<TraceEntry*>(trace.data())};
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(driverWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data),
                               SMTO_ABORTIFHUNG, 5000, &result) &&
           result == TRUE;
}

// Nothing means the window gave no answer within 5 s; a query the driver does not know is answered
// with -1, which the cast back to a signed type preserves.
std::optional<LRESULT> queryDriver(HWND driverWindow, Query what) {
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(driverWindow, kQueryMessage, what, 0, SMTO_ABORTIFHUNG, 5000, &result))
        return std::nullopt;
    return static_cast<LRESULT>(result);
}

}  // namespace kiv::engine::testing
