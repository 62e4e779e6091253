// KivScrollReplay (tests only, not shipped): the engine program with an engine window that also takes a trace
// of reports by WM_COPYDATA and plays it, at the trace's times, into the road a report takes after
// GetRawInputData. Everything else (single instance, registry, watcher, quiet timer, run workers, delivery)
// is the engine's own.
#include <windows.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/win32/engine_process.h"
#include "replay_protocol.h"
#include "shared_memory.h"

using namespace kiv::engine;
using namespace kiv::engine::win32;
using namespace kiv::engine::replay;

namespace {

SharedRecord<ReplayLog> replayLog;

// Writes every decision into the shared log; no allocation, no lock.
class LogObserver final : public EngineObserver {
  public:
    void onEvaluation(const BurstEvaluation& e, std::int64_t nowUs) override {
        const std::uint32_t i = replayLog->evaluations.load();
        if (i >= ReplayLog::kMaxEvaluations) return;
        replayLog->evaluation[i] = {e.notches, e.elapsedUs, e.rate.value_or(0.0), e.run ? e.run->runId : 0u,
                                    nowUs};
        replayLog->evaluations.store(i + 1);
    }
    void onRunStart(const RunRequest& r, std::int64_t nowUs) override {
        const std::uint32_t i = replayLog->runsStarted.fetch_add(1);
        if (i >= ReplayLog::kMaxRuns) return;
        auto& run = replayLog->run[i];
        run = {r.runId, static_cast<std::int32_t>(r.direction), r.startUs, r.velocity, nowUs, 0, 0, 0, 0};
    }
    void onTick(std::uint32_t runId, std::int64_t nowUs, std::int32_t notches) override {
        const std::uint32_t i = replayLog->ticks.fetch_add(1);
        if (i < ReplayLog::kMaxTicks) replayLog->tick[i] = {runId, nowUs, notches};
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
};

LogObserver observer;

constexpr std::int64_t kPlaybackLeadUs = 30000;

class ReplayWindow final : public EngineWindow {
  public:
    explicit ReplayWindow(EngineServices& services)
        : EngineWindow(services.engine, services.runs, services.clock, services.observer),
          services_(services) {}
    ~ReplayWindow() override {
        if (feeder_) WaitForSingleObject(feeder_.get(), INFINITE);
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
            default:
                return EngineWindow::onMessage(msg, wp, lp);
        }
    }

  private:
    LRESULT onTrace(const COPYDATASTRUCT* data) noexcept {
        if (!data || data->dwData != kTraceCopyData || data->cbData % sizeof(TraceEntry) != 0) return FALSE;
        // One trace at a time: the feeder only posts, so waiting for it here cannot hold it up.
        if (feeder_) WaitForSingleObject(feeder_.get(), INFINITE);
        const std::size_t count = std::min<std::size_t>(data->cbData / sizeof(TraceEntry), kMaxTrace);
        trace_.assign(static_cast<const TraceEntry*>(data->lpData),
                      static_cast<const TraceEntry*>(data->lpData) + count);
        playBase_ = replayLog->played.load();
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
            PostMessageA(self->hwnd(), kPlayMessage, i, 0);
        }
        return 0;
    }

    LRESULT onPlay(WPARAM index) noexcept {
        if (index >= trace_.size()) return 0;
        const TraceEntry& entry = trace_[index];
        RAWINPUT input{};
        input.header.dwType = entry.type;
        input.header.dwSize = sizeof input;
        if (entry.type == RIM_TYPEKEYBOARD) {
            input.data.keyboard.MakeCode = entry.makeCode;
            input.data.keyboard.Flags = entry.keyFlags;
        } else {
            input.data.mouse.usButtonFlags = entry.buttonFlags;
            input.data.mouse.usButtonData = entry.buttonData;
            input.data.mouse.lLastX = entry.dx;
            input.data.mouse.lLastY = entry.dy;
        }
        const std::uint32_t slot = playBase_ + static_cast<std::uint32_t>(index);
        if (slot < kMaxTrace) replayLog->playedUs[slot] = services_.clock.nowMicros();
        char name[kTraceNameChars + 1] = {};
        std::memcpy(name, entry.deviceName, kTraceNameChars);
        handleRawReport(input, sizeof input, name);
        replayLog->played.fetch_add(1);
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
            default:
                return -1;
        }
    }

    EngineServices& services_;
    std::vector<TraceEntry> trace_;
    std::uint32_t playBase_ = 0;
    std::int64_t playStartUs_ = 0;
    kiv::win::unique_handle feeder_;
};

std::unique_ptr<EngineWindow> makeReplayWindow(EngineServices& services) {
    return std::make_unique<ReplayWindow>(services);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
    char name[64];
    replayLogName(GetCurrentProcessId(), name);
    if (!replayLog.create(name)) return 3;
    return runEngineProcess(commandLine ? commandLine : "", &makeReplayWindow, &observer);
}
