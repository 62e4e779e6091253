#include "run_worker.h"

#include <mmsystem.h>

#include <new>

#include "engine/run_timing.h"
#include "engine/scroll_delivery.h"
#include "win/handles.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace kiv::engine::win32 {

namespace {

// The multimedia timer functions, bound the first time a run starts: an engine that is only waiting for the
// wheel does not carry the multimedia library and what it pulls in. Loaded from the system folder only.
struct TimerApi {
    decltype(&::timeGetDevCaps) getDevCaps = nullptr;
    decltype(&::timeBeginPeriod) beginPeriod = nullptr;
    decltype(&::timeEndPeriod) endPeriod = nullptr;

    static const TimerApi& get() noexcept {
        static const TimerApi api = load();  // thread-safe, once per process; the library stays loaded
        return api;
    }

  private:
    static TimerApi load() noexcept {
        TimerApi api;
        const HMODULE winmm = LoadLibraryExW(L"winmm.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        if (!winmm) return api;
        api.getDevCaps = reinterpret_cast<decltype(api.getDevCaps)>(
            reinterpret_cast<void*>(GetProcAddress(winmm, "timeGetDevCaps")));
        api.beginPeriod = reinterpret_cast<decltype(api.beginPeriod)>(
            reinterpret_cast<void*>(GetProcAddress(winmm, "timeBeginPeriod")));
        api.endPeriod = reinterpret_cast<decltype(api.endPeriod)>(
            reinterpret_cast<void*>(GetProcAddress(winmm, "timeEndPeriod")));
        if (!api.getDevCaps || !api.beginPeriod || !api.endPeriod) return TimerApi{};
        return api;
    }
};

// The system timer resolution raised for a run's duration, and always restored with the same period.
class TimerResolution {
  public:
    TimerResolution() noexcept : api_(TimerApi::get()) {
        if (!api_.getDevCaps) return;
        TIMECAPS caps{};
        if (api_.getDevCaps(&caps, sizeof caps) != MMSYSERR_NOERROR) return;
        const UINT period = timerPeriodFor(caps.wPeriodMin, caps.wPeriodMax);
        if (api_.beginPeriod(period) == TIMERR_NOERROR) period_ = period;
    }
    TimerResolution(const TimerResolution&) = delete;
    TimerResolution& operator=(const TimerResolution&) = delete;
    ~TimerResolution() {
        if (period_ != 0) api_.endPeriod(period_);
    }

  private:
    const TimerApi& api_;
    UINT period_ = 0;  // 0: nothing requested, nothing to restore
};

// The pause after a tick: a high-resolution waitable timer where the system has one, Sleep otherwise. The
// run's beat decides how long.
class TickSleeper {
  public:
    TickSleeper() noexcept
        : timer_(CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                        TIMER_ALL_ACCESS)) {}

    void sleepMicros(std::int64_t pauseUs) noexcept {
        if (pauseUs <= 0) return;
        if (timer_) {
            LARGE_INTEGER due{};
            due.QuadPart = -pauseUs * 10;  // relative, in 100 ns units
            if (SetWaitableTimer(timer_.get(), &due, 0, nullptr, nullptr, FALSE) &&
                WaitForSingleObject(timer_.get(), INFINITE) == WAIT_OBJECT_0)
                return;
            timer_.reset();  // a timer that failed once is not trusted again in this run
        }
        Sleep(static_cast<DWORD>((pauseUs + 999) / 1000));
    }

  private:
    win::unique_handle timer_;
};

// The run's world on a real worker: the engine clock, the shared speed factor and stop signal, real delivery.
class WorkerContext final : public RunContext {
  public:
    WorkerContext(const ScrollEngine& engine, const QpcClock& clock, DeliveryPlatform& delivery,
                  const DeliveryTarget& target, InjectionLookout* lookout, std::uint32_t runId,
                  EngineObserver* observer) noexcept
        : engine_(engine),
          clock_(clock),
          delivery_(lookout ? RunDelivery(delivery, target, *lookout) : RunDelivery(delivery, target)),
          stop_(engine.detector().stopSignal(runId)),
          runId_(runId),
          observer_(observer) {}

    std::int64_t nowMicros() override { return clock_.nowMicros(); }
    double speedFactor() override { return engine_.parameters().speedFactor(); }
    bool stopRequested() override { return stop_.requested(); }
    // The Ctrl state is read anew for every notch; the window under the cursor once per tick (RunDelivery).
    void deliverNotch(WheelDirection direction) override {
        delivery_.deliverNotch(direction, engine_.keyState().load());
    }
    void sleepMicros(std::int64_t pauseUs) override { sleeper_.sleepMicros(pauseUs); }
    void tickDone(std::int64_t tickStartUs, std::int32_t notches) override {
        delivery_.endTick();
        if (observer_) observer_->onTick(runId_, tickStartUs, notches);
    }

  private:
    const ScrollEngine& engine_;
    const QpcClock& clock_;
    RunDelivery delivery_;
    RunStopSignal stop_;
    std::uint32_t runId_;
    EngineObserver* observer_;
    TickSleeper sleeper_;
};

}  // namespace

void optOutOfTimerResolutionThrottling() noexcept {
    PROCESS_POWER_THROTTLING_STATE state{};
    state.Version = PROCESS_POWER_THROTTLING_CURRENT_VERSION;
    state.ControlMask = PROCESS_POWER_THROTTLING_IGNORE_TIMER_RESOLUTION;
    state.StateMask = 0;  // controlled and off: the requests are always honoured
    SetProcessInformation(GetCurrentProcess(), ProcessPowerThrottling, &state, sizeof state);
}

struct RunWorker::Job {
    RunWorker* worker;
    RunRequest request;
    ScreenPoint cursorAt;
    InjectionLookout* lookout;  // nullptr: the run looks at the cursor itself
};

bool RunWorker::startRun(const RunRequest& request, ScreenPoint cursorAt) noexcept {
    if (!lookoutTried_) {
        lookoutTried_ = true;
        lookoutRunning_ = lookout_.start();
    }
    auto* job = new (std::nothrow) Job{this, request, cursorAt, lookoutRunning_ ? &lookout_ : nullptr};
    if (!job) return false;
    win::unique_handle thread(CreateThread(nullptr, 0, &RunWorker::threadMain, job, 0, nullptr));
    if (!thread) {
        delete job;
        return false;
    }
    return true;  // the handle is closed here: the worker runs detached
}

DWORD WINAPI RunWorker::threadMain(void* param) noexcept {
    const Job job = *static_cast<Job*>(param);
    delete static_cast<Job*>(param);
    job.worker->runOnThisThread(job.request, job.cursorAt, job.lookout);
    return 0;
}

void RunWorker::runOnThisThread(const RunRequest& request, ScreenPoint cursorAt,
                                InjectionLookout* lookout) noexcept {
    const DeliveryTarget target = captureTarget(delivery_, cursorAt);
    const TimerResolution resolution;
    if (observer_) observer_->onRunStart(request, clock_.nowMicros());
    WorkerContext context(engine_, clock_, delivery_, target, lookout, request.runId, observer_);
    const RunOutcome outcome = runMomentum(request, context);
    if (observer_) observer_->onRunEnd(request.runId, outcome, clock_.nowMicros());
}

}  // namespace kiv::engine::win32
