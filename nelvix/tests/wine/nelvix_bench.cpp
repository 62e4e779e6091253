// nelvix-bench (benchmark, not shipped): what the library costs a program under Wine. Registers for the
// virtual mouse, then leaves the library alone for a while and measures its thread's CPU time and the
// process's heaps and handles across that time; then times registrations and notification round trips.
// Prints one "name value" line each.
#include <windows.h>

#include <dbt.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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

}  // namespace

int main(int argc, char** argv) {
    const int idleSeconds = argc > 1 ? std::atoi(argv[1]) : 10;
    TargetWindow target;
    HMODULE module = LoadLibraryW((buildFolder() + L"\\Nelvix.dll").c_str());
    auto registerDevices = module ? exportNumberTwo(module) : nullptr;
    if (!registerDevices || registerDevices(target.hwnd(), &kVirtualMouse, 1) != 0) {
        std::puts("error the-library-did-not-register");
        return 1;
    }
    target.take();
    const HWND watcher = findWatcher();
    HANDLE thread =
        OpenThread(THREAD_QUERY_LIMITED_INFORMATION, FALSE, GetWindowThreadProcessId(watcher, nullptr));

    // Idle: the watcher waits for a notification; nothing else runs in the process.
    const HeapCensus before = takeCensus();
    DWORD handlesBefore = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
    const double cpuBefore = threadCpuMs(thread);
    Sleep(static_cast<DWORD>(idleSeconds) * 1000);
    const double cpuAfter = threadCpuMs(thread);
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    const HeapCensus after = takeCensus();
    std::printf("idle_seconds %d\n", idleSeconds);
    std::printf("idle_watcher_cpu_ms %.1f\n", cpuAfter - cpuBefore);
    std::printf("idle_heap_blocks_change %lld\n", static_cast<long long>(after.blocks - before.blocks));
    std::printf("idle_heap_bytes_change %lld\n", static_cast<long long>(after.bytes - before.bytes));
    std::printf("idle_handles_change %ld\n",
                static_cast<long>(handlesAfter) - static_cast<long>(handlesBefore));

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
    std::printf("registration_median_us %.0f\n", medianUs(registrations));
    std::printf("removal_median_us %.0f\n", medianUs(removals));
    std::printf("arrival_median_us %.0f\n", medianUs(arrivals));

    registerDevices(target.hwnd(), nullptr, 0);
    if (thread) CloseHandle(thread);
    FreeLibrary(module);
    return 0;
}
