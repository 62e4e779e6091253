// KivDeliveryProbe (benchmark, not shipped): what each window-system call of a run's tick costs, and what it
// does to the run's beat. Each run is a thread of its own, as the engine's worker: it captures the target and
// ticks on the 8 ms beat (a high-resolution waitable timer, the timer resolution raised), delivering a few
// notches a tick through the engine's own delivery to a wheel target in another process, which scrolls and
// redraws a large window by every notch. Every call of the delivery is timed where it is made; the figures go
// out as lines of text.
#include <windows.h>

#include <mmsystem.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "engine/run_timing.h"
#include "engine/scroll_delivery.h"
#include "engine/win32/cursor_lookout.h"
#include "engine/win32/win32_delivery.h"
#include "replay_protocol.h"
#include "shared_memory.h"
#include "test_support.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

using namespace kiv::engine;
using namespace kiv::engine::replay;
using namespace kiv::engine::testing;

namespace {

double nowUs() {
    static const double perUs = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return static_cast<double>(f.QuadPart) / 1e6;
    }();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    return static_cast<double>(c.QuadPart) / perUs;
}

enum Call { kCursor, kWindowAt, kPointSeen, kClassName, kPost, kInject, kCalls };
constexpr std::array<const char*, kCalls> kCallNames{"cursor_pos", "window_from_point", "point_seen_by",
                                                     "class_name", "post_wheel",        "inject_wheel"};

// The engine's delivery with a stopwatch around every call; room for every sample is taken before the runs.
// Each kind of call is made by one thread at a time (the worker, or the lookout for the look).
class TimedDelivery final : public DeliveryPlatform {
  private:
    template <typename F>
    auto timed(Call call, F f) {
        const double before = nowUs();
        auto result = f();
        (firstOfRun_[call].exchange(false) ? firstSamples_ : samples_)[call].push_back(nowUs() - before);
        return result;
    }

  public:
    explicit TimedDelivery(std::size_t room) {
        for (auto& s : samples_) s.reserve(room);
        for (auto& s : firstSamples_) s.reserve(1024);
    }
    // The next call of each kind is the first of a run.
    void newRun() {
        for (auto& first : firstOfRun_) first.store(true);
    }
    ScreenPoint cursorPos() override {
        return timed(kCursor, [&] { return real_.cursorPos(); });
    }
    WindowRef windowFromPoint(ScreenPoint point) override {
        return timed(kWindowAt, [&] { return real_.windowFromPoint(point); });
    }
    ScreenPoint pointSeenBy(WindowRef window, ScreenPoint point) override {
        return timed(kPointSeen, [&] { return real_.pointSeenBy(window, point); });
    }
    std::u16string_view className(WindowRef window, char16_t (&buffer)[kMaxClassName + 1]) override {
        return timed(kClassName, [&] { return real_.className(window, buffer); });
    }
    void postWheel(WindowRef window, std::uint32_t wParam, std::uint32_t lParam) override {
        timed(kPost, [&] {
            real_.postWheel(window, wParam, lParam);
            return 0;
        });
    }
    void injectWheel(std::int32_t delta) override {
        timed(kInject, [&] {
            real_.injectWheel(delta);
            return 0;
        });
    }
    const std::vector<double>& samples(Call call) const { return samples_[call]; }
    const std::vector<double>& firstSamples(Call call) const { return firstSamples_[call]; }

  private:
    win32::Win32Delivery real_;
    std::array<std::vector<double>, kCalls> samples_, firstSamples_;
    std::array<std::atomic<bool>, kCalls> firstOfRun_{};
};

double percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

// Where the window under the cursor is looked at: the engine's road (the lookout thread), on the run's own
// thread once per tick (the engine's road where the lookout cannot start), before every notch's injection
// test on the run's thread (the road before the lookout), or nowhere (posts only).
enum class Looks { Lookout, PerTick, PerNotch, None };

struct Options {
    int runs = 5;
    int ticks = 200;
    int notchesPerTick = 2;
    bool scrolls = true;
    bool moveCursor = false;
    Looks looks = Looks::Lookout;
};

constexpr char kUsage[] =
    "usage: KivDeliveryProbe [--runs N] [--ticks N] [--notches N] [--still-target] [--moving-cursor]\n"
    "                        [--looks lookout|per-tick|per-notch|none]\n"
    "  Times each call of a run's delivery on the 8 ms beat, into a wheel target that scrolls.\n"
    "  --runs N          runs, each on a thread of its own as the engine's (1 to 1000, default 5)\n"
    "  --ticks N         ticks of each run (1 to 100000, default 200)\n"
    "  --notches N       notches each tick delivers (0 to 10, default 2; 0: the beat alone)\n"
    "  --still-target    the target records the wheel but does not scroll\n"
    "  --moving-cursor   a second thread moves the cursor by one pixel every 20 ms, so that the system\n"
    "                    has a recent cursor position of its own\n"
    "  --looks WHERE     where the window under the cursor is looked at: on the lookout thread (default),\n"
    "                    on the run's thread once per tick, or before every notch's injection, or nowhere\n"
    "  -h, --help        this text\n";

bool parse(int argc, char** argv, Options& options) {
    auto number = [](const char* text, int low, int high, int& out) {
        char* end = nullptr;
        const long value = std::strtol(text, &end, 10);
        if (!*text || *end || value < low || value > high) return false;
        out = static_cast<int>(value);
        return true;
    };
    auto looks = [](const std::string& text, Looks& out) {
        const std::pair<const char*, Looks> names[] = {{"lookout", Looks::Lookout},
                                                       {"per-tick", Looks::PerTick},
                                                       {"per-notch", Looks::PerNotch},
                                                       {"none", Looks::None}};
        for (const auto& [name, value] : names)
            if (text == name) {
                out = value;
                return true;
            }
        return false;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--runs" && hasValue && number(argv[i + 1], 1, 1000, options.runs))
            ++i;
        else if (arg == "--ticks" && hasValue && number(argv[i + 1], 1, 100000, options.ticks))
            ++i;
        else if (arg == "--notches" && hasValue && number(argv[i + 1], 0, 10, options.notchesPerTick))
            ++i;
        else if (arg == "--looks" && hasValue && looks(argv[i + 1], options.looks))
            ++i;
        else if (arg == "--still-target")
            options.scrolls = false;
        else if (arg == "--moving-cursor")
            options.moveCursor = true;
        else {
            std::fprintf(stderr, "KivDeliveryProbe: unknown or malformed argument \"%s\"\n%s", argv[i],
                         kUsage);
            return false;
        }
    }
    return true;
}

struct Wiggle {
    POINT at;
    std::atomic<bool> stop{false};
};

DWORD WINAPI wiggle(void* param) noexcept {
    auto* w = static_cast<Wiggle*>(param);
    for (int i = 0; !w->stop.load(); ++i) {
        SetCursorPos(w->at.x + (i & 1), w->at.y);
        Sleep(20);
    }
    SetCursorPos(w->at.x, w->at.y);
    return 0;
}

struct Probe {
    const Options& options;
    TimedDelivery& delivery;
    win32::CursorLookout* lookout;
    POINT at;  // the cursor's place at every run's start
    std::vector<double> tickWork, intervalsMs, captureUs;
};

// One run as the engine's worker makes it: the target captured, then ticks on the beat until the count is
// done.
DWORD WINAPI runThread(void* param) noexcept {
    auto& probe = *static_cast<Probe*>(param);
    const Options& options = probe.options;
    auto& delivery = probe.delivery;
    kiv::win::unique_handle timer(
        CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS));
    const double captureStart = nowUs();
    // The engine's worker takes the cursor's place at the run's start from the engine window's thread; before
    // the lookout it read the cursor itself.
    const DeliveryTarget captured =
        captureTarget(delivery, options.looks == Looks::PerNotch ? delivery.cursorPos()
                                                                 : ScreenPoint{probe.at.x, probe.at.y});
    probe.captureUs.push_back(nowUs() - captureStart);
    RunDelivery run =
        probe.lookout ? RunDelivery(delivery, captured, *probe.lookout) : RunDelivery(delivery, captured);
    TickBeat beat(8000, 4000);
    const auto origin = static_cast<std::int64_t>(nowUs());
    double previous = 0;
    for (int tick = 0; tick < options.ticks; ++tick) {
        const double start = nowUs();
        if (tick > 0) probe.intervalsMs.push_back((start - previous) / 1000.0);
        previous = start;
        for (int n = 0; n < options.notchesPerTick; ++n) {
            if (options.looks == Looks::None) {
                delivery.postWheel(captured.window, wheelWParam(notchDelta(WheelDirection::Down), 0),
                                   captured.pointParam);
            } else if (options.looks == Looks::PerNotch) {
                RunDelivery single(delivery, captured);  // nothing kept from one notch's look to the next
                single.deliverNotch(WheelDirection::Down, 0);
                single.endTick();
            } else {
                run.deliverNotch(WheelDirection::Down, 0);
            }
        }
        run.endTick();
        probe.tickWork.push_back(nowUs() - start);
        const std::int64_t due = origin + beat.nextTickAt(static_cast<std::int64_t>(start) - origin);
        for (double now = nowUs(); now < static_cast<double>(due); now = nowUs()) {
            LARGE_INTEGER relative{};
            relative.QuadPart = -static_cast<LONGLONG>((static_cast<double>(due) - now) * 10.0);
            if (!timer || !SetWaitableTimer(timer.get(), &relative, 0, nullptr, nullptr, FALSE) ||
                WaitForSingleObject(timer.get(), INFINITE) != WAIT_OBJECT_0)
                Sleep(1);
        }
    }
    return 0;
}

void printCall(const char* name, const std::vector<double>& first, const std::vector<double>& later) {
    if (first.empty() && later.empty()) return;
    double total = 0;
    for (double v : later) total += v;
    std::printf(
        "%-18s first of a run: median_us %8.1f max_us %8.1f | then: calls %6zu median_us %7.1f "
        "p99_us %7.1f max_us %8.1f total_ms %7.1f\n",
        name, percentile(first, 0.5), percentile(first, 1.0), later.size(), percentile(later, 0.5),
        percentile(later, 0.99), percentile(later, 1.0), total / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    Options options;
    if (!parse(argc, argv, options)) return 2;

    ChildProcess target =
        ChildProcess::start(siblingProgram("KivWheelTarget.exe"), options.scrolls ? "scroll" : "");
    SharedRecord<WheelLog> wheels;
    char name[64];
    wheelLogName(target.pid(), name);
    if (!target || !waitUntil([&] { return wheels.open(name) && wheels->ready.load() == 1; })) {
        std::puts("error the-wheel-target-did-not-start");
        return 1;
    }
    const HWND targetWindow = FindWindowA("KivWheelTarget", nullptr);
    RECT rect{};
    GetWindowRect(targetWindow, &rect);
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    SetCursorPos(centre.x, centre.y);
    if (!waitUntil([&] {
            POINT at{};
            return GetCursorPos(&at) && at.x == centre.x && at.y == centre.y;
        })) {
        std::puts("error the-cursor-did-not-move");
        return 1;
    }

    Wiggle wiggler{centre};
    kiv::win::unique_handle wiggleThread;
    if (options.moveCursor) wiggleThread.reset(CreateThread(nullptr, 0, &wiggle, &wiggler, 0, nullptr));

    const std::size_t ticks =
        static_cast<std::size_t>(options.runs) * static_cast<std::size_t>(options.ticks);
    const std::size_t notches = ticks * static_cast<std::size_t>(options.notchesPerTick);
    // Never destroyed: the lookout thread keeps using both until the process ends.
    auto& delivery = *new TimedDelivery(notches + 16);
    win32::CursorLookout* lookout = nullptr;
    if (options.looks == Looks::Lookout) {
        lookout = new win32::CursorLookout(delivery);
        if (!lookout->start()) {
            std::puts("error the-lookout-did-not-start");
            return 1;
        }
    }
    Probe probe{options, delivery, lookout, centre, {}, {}, {}};
    probe.tickWork.reserve(ticks);
    probe.intervalsMs.reserve(ticks);
    timeBeginPeriod(1);
    for (int r = 0; r < options.runs; ++r) {
        delivery.newRun();
        kiv::win::unique_handle thread(CreateThread(nullptr, 0, &runThread, &probe, 0, nullptr));
        if (!thread || WaitForSingleObject(thread.get(), 600000) != WAIT_OBJECT_0) {
            std::puts("error a-run-did-not-end");
            return 1;
        }
        Sleep(300);  // as between two flicks: the cursor has been still for a while when the next run starts
    }
    timeEndPeriod(1);
    if (wiggleThread) {
        wiggler.stop.store(true);
        WaitForSingleObject(wiggleThread.get(), 5000);
    }
    const auto posted = static_cast<std::uint32_t>(notches);
    waitUntil([&] { return wheels->count.load() >= posted; }, 30s);
    const std::uint32_t received = wheels->count.load();
    PostMessageA(targetWindow, WM_CLOSE, 0, 0);
    target.waitExit(10s);

    constexpr std::array<const char*, 4> kLooks{"lookout", "per-tick", "per-notch", "none"};
    std::printf("runs %d ticks_per_run %d notches_per_tick %d target %s cursor %s looks %s\n", options.runs,
                options.ticks, options.notchesPerTick, options.scrolls ? "scrolling" : "still",
                options.moveCursor ? "moving" : "still", kLooks[static_cast<int>(options.looks)]);
    std::printf("notches_posted %u received %u\n", posted, received);
    std::printf("capture_us median %.1f max %.1f\n", percentile(probe.captureUs, 0.5),
                percentile(probe.captureUs, 1.0));
    std::printf("tick_interval_ms median %.3f p99 %.3f max %.3f\n", percentile(probe.intervalsMs, 0.5),
                percentile(probe.intervalsMs, 0.99), percentile(probe.intervalsMs, 1.0));
    std::printf("tick_work_us median %.1f p99 %.1f max %.1f\n", percentile(probe.tickWork, 0.5),
                percentile(probe.tickWork, 0.99), percentile(probe.tickWork, 1.0));
    // The first call of each kind in a run can carry a thread's one-time costs (under Wine its own connection
    // to the X server): those stand apart.
    for (int call = 0; call < kCalls; ++call)
        printCall(kCallNames[call], delivery.firstSamples(static_cast<Call>(call)),
                  delivery.samples(static_cast<Call>(call)));
    return 0;
}
