// The end-to-end setting of the replay tests and the benchmark: a wheel target in a process of its own under
// the cursor, and the replay driver (the engine with a trace input) in another.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/momentum_run.h"
#include "replay_protocol.h"
#include "shared_memory.h"
#include "test_support.h"

namespace kiv::engine::testing {

inline constexpr char kSupportedMouse[] =
    "\\\\?\\HID#VID_0B7C&PID_4E31&MI_01&Col01#8&2a1b3c4d&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";

replay::TraceEntry wheelReport(std::int64_t atUs, std::int16_t delta, const char* device = kSupportedMouse);
replay::TraceEntry keyReport(std::int64_t atUs, std::uint16_t makeCode, std::uint16_t flags);
// Three one-notch reports 8 ms apart: well above the trigger at every Threshold.
std::vector<replay::TraceEntry> flick(std::int64_t atUs, std::int16_t delta = 120);

// A run on a virtual clock with exactly one tick pause after every tick from its first: the figure the core
// (and kiv-sim) gives for a run.
class ExactBeatRun final : public RunContext {
  public:
    ExactBeatRun(std::int64_t firstTickUs, double speedFactor)
        : now_(firstTickUs), speedFactor_(speedFactor) {}
    std::int64_t nowMicros() override { return now_; }
    double speedFactor() override { return speedFactor_; }
    bool stopRequested() override { return false; }
    void deliverNotch(WheelDirection) override {}
    void sleepMicros(std::int64_t pauseUs) override { now_ += pauseUs; }

  private:
    std::int64_t now_;
    double speedFactor_;
};

// What the model gives for the latest trace of wheel reports the driver played, at the times it posted them
// (a loaded machine may post some later than they were due): the core on those times, each report read as it
// was posted, a first tick 20 ms after the burst's last report and an exact beat from there, as kiv-sim
// models a run. A report was queued while its post ran and before the engine window handled it, within the
// millisecond its message's time names (where the driver's posts of the last minute place the message clock's
// steps on its own). notches takes each report in the middle of what these allow; fewest and most take the
// burst as long and as short as they allow. Nothing while an entry is not posted yet or where the model
// starts no run for the middle.
struct ModelledFlick {
    std::int64_t notches = 0;
    std::int64_t fewest = 0;
    std::int64_t most = 0;
    bool stamped = false;  // the messages' times placed the reports
};
std::optional<ModelledFlick> modelledFlick(const replay::ReplayLog& log,
                                           const std::vector<replay::TraceEntry>& trace,
                                           std::uint32_t threshold, std::uint32_t speed, std::uint32_t stop);

// The replay driver's engine window, for a driver started elsewhere (such as an installed one).
// Waits until the engine's settings watcher follows the key, the last step of its start; false when it does
// not in time.
bool waitForSettingsWatcher(HWND driverWindow);
// Plays a trace into the driver; false when it did not take it.
bool playTrace(HWND driverWindow, const std::vector<replay::TraceEntry>& trace);
std::optional<LRESULT> queryDriver(HWND driverWindow, replay::Query what);

class ReplaySetting {
  public:
    // Starts both programs with the given settings in the real settings key; a failure says what did not
    // come up.
    // targetArguments go to the wheel target ("unaware": its window is not DPI aware); targetProgram names
    // the target's program file, driverArguments go to the driver (which takes them as the engine takes its
    // own: anything but the quit switch starts it). The "Excluded" list is deleted.
    ::testing::AssertionResult start(std::uint32_t enabled, std::uint32_t threshold, std::uint32_t speed,
                                     std::uint32_t stop, const std::string& targetArguments = "",
                                     const std::string& targetProgram = "KivWheelTarget.exe",
                                     const std::string& driverArguments = "");
    // Ends both programs: the driver by the engine's quit switch, the target by closing its window. Returns
    // the driver's exit code; nothing when it did not end in time.
    std::optional<DWORD> end();

    bool play(const std::vector<replay::TraceEntry>& trace);
    std::optional<LRESULT> query(replay::Query what);
    // The next tick of run runId holds its worker until the driver has started untilRunsStarted runs.
    void stallNextTickOf(std::uint32_t runId, std::uint32_t untilRunsStarted);
    // The next tick of run runId holds its worker for ms.
    void stallNextTickFor(std::uint32_t runId, std::uint32_t ms);
    // Holds the engine window's thread (kHoldMessage) until releaseEngine, 10 s at most; false when the
    // hold has not begun.
    bool holdEngine();
    // Lets the held thread go; false when it has not gone back to its messages.
    bool releaseEngine();

    // Where the driver's clock stands on this process's performance counter: the counter's time in
    // microseconds less the driver's, read at the start of a hold of the engine window's thread, to within
    // uncertaintyUs either way (the time the posted hold took to be handled). Nothing when the hold did not
    // begin or end.
    struct ClockLink {
        std::int64_t offsetUs = 0;
        std::int64_t uncertaintyUs = 0;
    };
    std::optional<ClockLink> linkClocks();

    // Waits for the n-th run to end and for the notches of the first n runs to reach the target.
    const replay::ReplayLog::Run* finishedRun(std::uint32_t n);
    // The ticks of one run, in the order they were logged.
    std::vector<replay::ReplayLog::Tick> ticksOf(std::uint32_t runId) const;
    // When the n-th trace entry (counted from 0 over every trace played) was handled; nothing until then.
    std::optional<std::int64_t> playedAt(std::uint32_t n) const;

    const replay::ReplayLog& log() const { return *replayLog_.get(); }
    const replay::WheelLog& wheels() const { return *wheelLog_.get(); }
    POINT cursor() const { return cursor_; }
    HWND targetWindow() const { return FindWindowA("KivWheelTarget", nullptr); }

  private:
    ChildProcess target_;
    ChildProcess driver_;
    replay::SharedRecord<replay::WheelLog> wheelLog_;
    replay::SharedRecord<replay::ReplayLog> replayLog_;
    HWND driverWindow_ = nullptr;
    POINT cursor_{};
};

}  // namespace kiv::engine::testing
