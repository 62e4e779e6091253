// nelvix-bench (benchmark, not shipped): what the library costs a program under Wine. Measures the
// process's heaps and handles across an idle time without the library, then registers for the virtual
// mouse and measures them again together with the watcher thread's CPU time; then times registrations and
// notification round trips. Prints a table of the figures, each with its target and whether it is within
// it ("-" where a figure has none), and a last line that says whether all are. Exit code 1 when the library
// could not be measured. Argument: the idle time in seconds (10).
#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "test_support.h"

using namespace kiv::nelvix::testing;

namespace {

struct HeapCensus {
    std::uint64_t blocks = 0;
    std::uint64_t bytes = 0;
};

// Every busy block of every heap of the process.
HeapCensus takeCensus() {
    HeapCensus census;
    std::vector<HANDLE> heaps(256);
    const DWORD count = GetProcessHeaps(static_cast<DWORD>(heaps.size()), heaps.data());
    heaps.resize(std::min<std::size_t>(count, heaps.size()));
    for (HANDLE heap : heaps) {
        if (!HeapLock(heap)) continue;
        PROCESS_HEAP_ENTRY entry{};
        while (HeapWalk(heap, &entry))
            if (entry.wFlags & PROCESS_HEAP_ENTRY_BUSY) {
                ++census.blocks;
                census.bytes += entry.cbData;
            }
        HeapUnlock(heap);
    }
    return census;
}

double threadCpuMs(HANDLE thread) {
    FILETIME created, ended, kernel, user;
    if (!GetThreadTimes(thread, &created, &ended, &kernel, &user)) return -1;
    auto ticks = [](FILETIME t) {
        return (static_cast<std::uint64_t>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
    };
    return static_cast<double>(ticks(kernel) + ticks(user)) / 10000.0;
}

double medianUs(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// What changed in the process while it sat idle for the given time; the watcher's CPU time if there is one.
struct Idle {
    double watcherCpuMs = 0;
    long long heapBlocks = 0;
    long long heapBytes = 0;
    long handles = 0;
};

Idle measureIdle(int seconds, HANDLE watcherThread) {
    const HeapCensus before = takeCensus();
    DWORD handlesBefore = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
    const double cpuBefore = watcherThread ? threadCpuMs(watcherThread) : 0;
    Sleep(static_cast<DWORD>(seconds) * 1000);
    const double cpuAfter = watcherThread ? threadCpuMs(watcherThread) : 0;
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    const HeapCensus after = takeCensus();
    return {cpuAfter - cpuBefore,
            static_cast<long long>(after.blocks) - static_cast<long long>(before.blocks),
            static_cast<long long>(after.bytes) - static_cast<long long>(before.bytes),
            static_cast<long>(handlesAfter) - static_cast<long>(handlesBefore)};
}

// The table: one row per figure, with its target and the verdict.
class Table {
  public:
    void row(const char* what, const std::string& measured, const char* target = "", int within = -1) {
        const char* verdict = within < 0 ? "-" : within ? "ok" : "MISSED";
        if (within == 0) ++missed_;
        std::printf("%-68s %10s  %-8s %s\n", what, measured.c_str(), target, verdict);
    }
    // Heap blocks, heap bytes and handles of one idle time, each held to no change when `target` is set.
    void idleRows(const char* when, const Idle& idle, bool target) {
        const std::string what = std::string("  ") + when;
        row((what + ": heap blocks").c_str(), std::to_string(idle.heapBlocks), target ? "+0" : "",
            target ? idle.heapBlocks == 0 : -1);
        row((what + ": heap bytes").c_str(), std::to_string(idle.heapBytes), target ? "+0" : "",
            target ? idle.heapBytes == 0 : -1);
        row((what + ": handles").c_str(), std::to_string(idle.handles), target ? "+0" : "",
            target ? idle.handles == 0 : -1);
    }
    int missed() const { return missed_; }

  private:
    int missed_ = 0;
};

std::string fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    TargetWindow target;
    // The same wait without the library: what the process and the measurement change by themselves.
    const Idle baseline = measureIdle(idleSeconds, nullptr);

    HMODULE module = LoadLibraryW((buildFolder() + L"\\Nelvix.dll").c_str());
    auto registerDevices = module ? exportNumberTwo(module) : nullptr;
    if (!registerDevices || registerDevices(target.hwnd(), &kVirtualMouse, 1) != 0) {
        std::fputs("nelvix-bench: the library did not register\n", stderr);
        return 1;
    }
    target.take();
    const HWND watcher = findWatcher();
    HANDLE thread =
        OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetWindowThreadProcessId(watcher, nullptr));

    // Right after the registration the system's own notification machinery settles in the process (under
    // Wine a handful of small blocks); after that the watcher only waits for a notification.
    const Idle settling = measureIdle(2, thread);
    const Idle idle = measureIdle(idleSeconds, thread);
    // Event costs: a registration (enumerates and posts), a removal, an arrival (enumerates again).
    const std::wstring path = interfacePath(kVirtualMouse.vendorId, kVirtualMouse.productId);
    std::vector<double> registrations, removals, arrivals;
    using Clock = std::chrono::steady_clock;
    auto us = [](Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); };
    for (int i = 0; i < 50; ++i) {
        auto start = Clock::now();
        registerDevices(target.hwnd(), &kVirtualMouse, 1);
        registrations.push_back(us(Clock::now() - start));
        Notification n;
        n.path = path;
        n.event = DBT_DEVICEREMOVECOMPLETE;
        start = Clock::now();
        sendNotification(watcher, n);
        removals.push_back(us(Clock::now() - start));
        n.event = DBT_DEVICEARRIVAL;
        start = Clock::now();
        sendNotification(watcher, n);
        arrivals.push_back(us(Clock::now() - start));
        target.take();
    }
    registerDevices(target.hwnd(), nullptr, 0);
    if (thread) CloseHandle(thread);
    FreeLibrary(module);

    Table table;
    std::printf("%-68s %10s  %-8s %s\n", "Nelvix under Wine, registered for the virtual mouse", "measured",
                "target", "within");
    const std::string seconds = std::to_string(idleSeconds) + " s";
    table.row(("the watcher thread's CPU time over " + seconds + " without device changes (ms)").c_str(),
              fixed(idle.watcherCpuMs, 1), "0", idle.watcherCpuMs == 0);
    table.idleRows(("the process over those " + seconds).c_str(), idle, true);
    table.idleRows(("the same " + seconds + " before the library was loaded").c_str(), baseline, false);
    table.idleRows("the first 2 s after the registration", settling, false);
    table.row("one registration, median of 50 (ms)", fixed(medianUs(registrations) / 1000, 2));
    table.row("one removal notification, median of 50 (ms)", fixed(medianUs(removals) / 1000, 2));
    table.row("one arrival notification, median of 50 (ms)", fixed(medianUs(arrivals) / 1000, 2));
    if (table.missed() == 0)
        std::puts("all within target");
    else
        std::printf("OUTSIDE TARGET: %d figures\n", table.missed());
    return 0;
}
