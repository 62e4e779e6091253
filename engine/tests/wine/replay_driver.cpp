// KivScrollReplay (tests only, not shipped): the engine program with an engine window that also takes a trace
// of reports by WM_COPYDATA and plays it, at the trace's times, through the window's own WM_INPUT handling:
// only the two raw-input reads are answered from the trace. Real raw input takes the real road; the engine
// here also serves the virtual mouse of Wine, whose reports X pointer events become. Everything else (single
// instance, registry, watcher, quiet timer, run workers, delivery) is the engine's own.
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "engine/win32/engine_process.h"
#include "replay_protocol.h"
#include "shared_memory.h"
#include "win/testing/played_input.h"
#include "win/testing/start_hold.h"

using namespace kiv::engine;
using namespace kiv::engine::win32;
using namespace kiv::engine::replay;

namespace {

// Never destroyed: a run's worker may still write into the log while the process ends.
SharedRecord<ReplayLog>& replayLog = *new SharedRecord<ReplayLog>;

const DeviceProfile kWineMouse = wineMouseProfile();

// Writes every decision into the shared log; no allocation, no lock.
class LogObserver final : public EngineObserver {
  public:
    void onMouseReport(const MouseReport& r, std::string_view name, std::int64_t nowUs, std::int64_t waitedUs,
                       std::uint32_t messageTimeMs, const ReportTime& time) override {
        if (waitedUs > replayLog->traceLongestWaitUs.load()) replayLog->traceLongestWaitUs.store(waitedUs);
        const std::int64_t lateUs = time.readUs - time.happenedUs;
        if (r.buttonFlags == kWheelFlag && lateUs > replayLog->traceLongestLateUs.load())
            replayLog->traceLongestLateUs.store(lateUs);
        const std::uint32_t i = replayLog->reports.load();
        auto& report = replayLog->report[i % ReplayLog::kMaxReports];
        report = {nowUs,
                  waitedUs,
                  time.happenedUs,
                  time.known ? 1u : 0u,
                  messageTimeMs,
                  r.buttonFlags,
                  r.wheelDelta,
                  r.dx,
                  r.dy,
                  static_cast<std::uint32_t>(name.size()),
                  {}};
        name.copy(report.name, std::min(name.size(), sizeof report.name - 1));
        replayLog->reports.store(i + 1);
    }
    void onEvaluation(const BurstEvaluation& e, std::int64_t nowUs) override {
        if (e.untimed) replayLog->untimedBursts.fetch_add(1);
        const std::uint32_t i = replayLog->evaluations.load();
        if (i >= ReplayLog::kMaxEvaluations) return;
        replayLog->evaluation[i] = {
            e.notches, e.elapsedUs,        e.rate.value_or(0.0), e.run ? e.run->runId : 0u,
            nowUs,     e.untimed ? 1u : 0u};
        replayLog->evaluations.store(i + 1);
    }
    void onRunStart(const RunRequest& r, std::int64_t nowUs) override {
        const std::uint32_t i = replayLog->runsStarted.fetch_add(1);
        if (i >= ReplayLog::kMaxRuns) return;
        auto& run = replayLog->run[i];
        run = {
            r.runId, static_cast<std::int32_t>(r.direction), r.startUs, r.velocity, nowUs, 0, 0, 0, 0, nowUs,
            0};
    }
    void onTick(std::uint32_t runId, std::int64_t nowUs, std::int32_t notches) override {
        const std::uint32_t i = replayLog->ticks.fetch_add(1);
        if (i < ReplayLog::kMaxTicks) replayLog->tick[i] = {runId, nowUs, notches};
        // The run's record, found from the latest: the running one is nearly always the last.
        for (std::uint32_t r = std::min(replayLog->runsStarted.load(), ReplayLog::kMaxRuns); r-- > 0;) {
            auto& run = replayLog->run[r];
            if (run.runId != runId) continue;
            run.longestPauseUs = std::max(run.longestPauseUs, nowUs - run.lastTickUs);
            run.lastTickUs = nowUs;
            break;
        }
        if (runId == replayLog->stallRunId.load()) stall();
    }
    void onRunEnd(std::uint32_t runId, const RunOutcome& outcome, std::int64_t nowUs) override {
        const std::uint32_t started = std::min(replayLog->runsStarted.load(), ReplayLog::kMaxRuns);
        for (std::uint32_t i = 0; i < started; ++i) {
            auto& run = replayLog->run[i];
            if (run.runId != runId) continue;
            run.endedUs = nowUs;
            run.ticks = outcome.ticks;
            run.notches = outcome.notches;
            run.end = static_cast<std::int32_t>(outcome.end);
        }
        replayLog->runsEnded.fetch_add(1);
    }

  private:
    // Holds the worker, as a system that does not schedule it would, until the test's later run has started.
    static void stall() noexcept {
        const DWORD forMs = replayLog->stallForMs.load();
        const DWORD deadline = GetTickCount() + (forMs != 0 ? forMs : 10000);
        while ((forMs != 0 || replayLog->runsStarted.load() < replayLog->stallUntilRuns.load()) &&
               static_cast<LONG>(deadline - GetTickCount()) > 0)
            Sleep(1);
        replayLog->stallRunId.store(0);
    }
};

// Never destroyed, as the log it writes to.
LogObserver& observer = *new LogObserver;

constexpr std::int64_t kPlaybackLeadUs = 30000;

using kiv::win::testing::PlayedInput;

class ReplayWindow final : public EngineWindow {
  public:
    // The window is handed the stand-in before it is made: it only uses it once messages arrive.
    explicit ReplayWindow(EngineServices& services)
        : EngineWindow(services.engine, services.runs, services.clock, services.observer, played_),
          services_(services) {}
    ~ReplayWindow() override {
        if (feeder_) WaitForSingleObject(feeder_.get(), INFINITE);
        replayLog->traceLongestWaitUs.store(0);
        replayLog->traceLongestLateUs.store(0);
    }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_COPYDATA:
                return onTrace(reinterpret_cast<const COPYDATASTRUCT*>(lp));
            case kPlayMessage:
                return onPlay(wp);
            case kQueryMessage:
                return onQuery(wp);
            case kHoldMessage:
                return onHold();
            default:
                return EngineWindow::onMessage(msg, wp, lp);
        }
    }

  private:
    LRESULT onTrace(const COPYDATASTRUCT* data) noexcept {
        if (!data || data->dwData != kTraceCopyData || data->cbData % sizeof(TraceEntry) != 0) return FALSE;
        // One trace at a time: the feeder only posts, so waiting for it here cannot hold it up.
        if (feeder_) WaitForSingleObject(feeder_.get(), INFINITE);
        replayLog->traceLongestWaitUs.store(0);
        replayLog->traceLongestLateUs.store(0);
        const std::size_t count = std::min<std::size_t>(data->cbData / sizeof(TraceEntry), kMaxTrace);
        trace_.assign(static_cast<const TraceEntry*>(data->lpData),
                      static_cast<const TraceEntry*>(data->lpData) + count);
        // Entries are numbered across traces, so an entry still waiting in the queue keeps its own slot.
        playBase_ = entriesAccepted_;
        entriesAccepted_ += static_cast<std::uint32_t>(count);
        replayLog->traceBase.store(playBase_);
        // A lead-in, so that the reply to this message is out before the first report is due.
        playStartUs_ = services_.clock.nowMicros() + kPlaybackLeadUs;
        feeder_.reset(CreateThread(nullptr, 0, &ReplayWindow::feed, this, 0, nullptr));
        return feeder_ ? TRUE : FALSE;
    }

    // Posts each entry at its time, as the system posts raw input; the engine window handles it in turn.
    static DWORD WINAPI feed(void* param) noexcept {
        auto* self = static_cast<ReplayWindow*>(param);
        for (std::size_t i = 0; i < self->trace_.size(); ++i) {
            const std::int64_t due = self->playStartUs_ + self->trace_[i].atUs;
            for (std::int64_t now = self->services_.clock.nowMicros(); now < due;
                 now = self->services_.clock.nowMicros())
                Sleep(due - now > 2000 ? 1 : 0);
            const std::uint32_t slot = (self->playBase_ + static_cast<std::uint32_t>(i)) % kMaxTrace;
            replayLog->dueUs[slot] = due;
            replayLog->postedFromUs[slot] = self->services_.clock.nowMicros();
            PostMessageA(self->hwnd(), kPlayMessage, i, 0);
            replayLog->postedUntilUs[slot] = self->services_.clock.nowMicros();
            replayLog->posted.fetch_add(1);
        }
        return 0;
    }

    // Hands the entry to the window's WM_INPUT handling as the system would hand over a report of its own.
    LRESULT onPlay(WPARAM index) noexcept {
        if (index >= trace_.size()) return 0;
        const TraceEntry& entry = trace_[index];
        RAWINPUT input{};
        input.header.dwType = entry.type;
        input.header.dwSize = entry.recordSize ? entry.recordSize : sizeof input;
        input.header.hDevice = PlayedInput::kDevice;
        if (entry.type == RIM_TYPEKEYBOARD) {
            input.data.keyboard.MakeCode = entry.makeCode;
            input.data.keyboard.Flags = entry.keyFlags;
        } else {
            input.data.mouse.usButtonFlags = entry.buttonFlags;
            input.data.mouse.usButtonData = entry.buttonData;
            input.data.mouse.lLastX = entry.dx;
            input.data.mouse.lLastY = entry.dy;
        }
        const std::uint32_t slot = (playBase_ + static_cast<std::uint32_t>(index)) % kMaxTrace;
        replayLog->playedUs[slot] = services_.clock.nowMicros();
        replayLog->stampMs[slot] = static_cast<std::uint32_t>(GetMessageTime());
        std::memcpy(playedName_, entry.deviceName, kTraceNameChars);
        playedName_[kTraceNameChars] = '\0';
        played_.play(&input, playedName_);
        EngineWindow::onMessage(WM_INPUT, RIM_INPUTSINK, reinterpret_cast<LPARAM>(PlayedInput::kRecord));
        played_.play(nullptr, "");
        replayLog->played.fetch_add(1);
        return 0;
    }

    // Holds the engine window's thread until the test lets it go, as a system that does not schedule it.
    LRESULT onHold() noexcept {
        replayLog->uiHeldFromUs = services_.clock.nowMicros();
        replayLog->uiRelease.store(0);
        replayLog->uiHeld.store(1);
        const DWORD deadline = GetTickCount() + 10000;
        while (replayLog->uiRelease.load() == 0 && static_cast<LONG>(deadline - GetTickCount()) > 0) Sleep(1);
        replayLog->uiHeldUntilUs = services_.clock.nowMicros();
        replayLog->uiHeld.store(0);
        return 0;
    }

    LRESULT onQuery(WPARAM what) noexcept {
        switch (what) {
            case kQueryEnabled:
                return services_.engine.settings().enabled.load() ? 1 : 0;
            case kQuerySettingsPasses:
                return services_.settings.passes();
            case kQuerySpeedFactor1000:
                return static_cast<LRESULT>(services_.engine.parameters().speedFactor() * 1000.0);
            case kQueryStop:
                return static_cast<LRESULT>(services_.engine.settings().stop.load());
            default:
                return -1;
        }
    }

    PlayedInput played_;
    EngineServices& services_;
    char playedName_[kTraceNameChars + 1] = {};
    std::vector<TraceEntry> trace_;
    std::uint32_t playBase_ = 0;
    std::uint32_t entriesAccepted_ = 0;
    std::int64_t playStartUs_ = 0;
    kiv::win::unique_handle feeder_;
};

std::unique_ptr<EngineWindow> makeReplayWindow(EngineServices& services) {
    kiv::win::testing::holdStartIfAsked();
    return std::make_unique<ReplayWindow>(services);
}

}  // namespace

// A crash in any thread ends the driver at once with the exception's code, so that the test sees it in the
// exit code (Wine would start its debugger, and the process could still end with 0).
LONG WINAPI endWithTheExceptionCode(EXCEPTION_POINTERS* exception) {
    TerminateProcess(GetCurrentProcess(), exception->ExceptionRecord->ExceptionCode);
    return EXCEPTION_EXECUTE_HANDLER;
}

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    SetUnhandledExceptionFilter(&endWithTheExceptionCode);
    kiv::win::testing::noteStartIfAsked();
    char name[64];
    replayLogName(GetCurrentProcessId(), name);
    if (!replayLog.create(name)) return 3;
    return runEngineProcess(
        commandLine ? commandLine : "",
        {.makeWindow = &makeReplayWindow, .observer = &observer, .alsoServe = &kWineMouse});
}
