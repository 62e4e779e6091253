// KivFootprint (tests and benchmarks only, never shipped): what running programs hold, read from beside
// them under Windows or Wine (win/testing/process_footprint.h), and when their windows came up.
//
//   KivFootprint [--wait-ready SECONDS] PROGRAM.exe ...
//
// For each program, one line: "PROGRAM pid=N handles=N gdi=N user=N windows=N private_kb=N". With
// --wait-ready it first waits, up to SECONDS, until every program runs once with a top-level window, and
// adds "ready_ms=N" to each line: when its first window was seen, counted from the start of the earliest of
// the programs' processes; the last line is then "ready_ms=N" for the latest of them. Exit code 0; 1 when a
// program did not run once (or, waiting, showed no window in time); 2 for a malformed command line; 3 when
// the output cannot be written.
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <cwchar>
#include <optional>
#include <string>
#include <vector>

#include "win/handles.h"
#include "win/testing/process_footprint.h"

namespace {

std::uint64_t nowTicks() {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    return (static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::optional<std::uint64_t> startTicks(DWORD pid) {
    kiv::win::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    FILETIME created{}, ended{}, kernel{}, user{};
    if (!process || !GetProcessTimes(process.get(), &created, &ended, &kernel, &user)) return std::nullopt;
    return (static_cast<std::uint64_t>(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

int usage(const char* problem) {
    std::fprintf(
        stderr,
        "KivFootprint: %s\nusage: KivFootprint [--wait-ready SECONDS] PROGRAM.exe ...\n"
        "  one line per program: pid, handles, GDI and USER objects, windows, private memory\n"
        "  --wait-ready SECONDS   first wait until each runs once with a window; adds when it was ready\n",
        problem);
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    std::optional<long> waitSeconds;
    std::vector<std::wstring> programs;
    for (int i = 1; i < argc; ++i) {
        const std::wstring word = argv[i];
        if (word == L"--wait-ready") {
            if (i + 1 >= argc) return usage("--wait-ready needs a number of seconds");
            wchar_t* end = nullptr;
            const long seconds = std::wcstol(argv[++i], &end, 10);
            if (*end != L'\0' || seconds < 1 || seconds > 3600)
                return usage("--wait-ready takes a whole number of seconds from 1 to 3600");
            waitSeconds = seconds;
        } else if (word.size() > 4 && _wcsicmp(word.c_str() + word.size() - 4, L".exe") == 0 &&
                   word[0] != L'-') {
            programs.push_back(word);
        } else {
            return usage("an argument is neither --wait-ready nor a program's file name (NAME.exe)");
        }
    }
    if (programs.empty()) return usage("no program named");

    std::vector<DWORD> pids(programs.size(), 0);
    std::vector<std::uint64_t> readyAt(programs.size(), 0);
    if (waitSeconds) {
        const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(*waitSeconds) * 1000;
        std::size_t ready = 0;
        while (ready < programs.size() && GetTickCount64() < deadline) {
            for (std::size_t i = 0; i < programs.size(); ++i) {
                if (readyAt[i]) continue;
                const auto found = kiv::win::testing::processesNamed(programs[i].c_str());
                if (found.size() == 1 && kiv::win::testing::windowCountOf(found.front()) > 0) {
                    pids[i] = found.front();
                    readyAt[i] = nowTicks();
                    ++ready;
                }
            }
            if (ready < programs.size()) Sleep(5);  // the poll's beat: a window is seen within 5 ms of coming
        }
        if (ready < programs.size()) {
            for (std::size_t i = 0; i < programs.size(); ++i)
                if (!readyAt[i])
                    std::fprintf(stderr, "KivFootprint: %ls showed no window in time\n", programs[i].c_str());
            return 1;
        }
    }
    std::optional<std::uint64_t> firstStart;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        if (!pids[i]) {
            const auto found = kiv::win::testing::processesNamed(programs[i].c_str());
            if (found.size() != 1) {
                std::fprintf(stderr, "KivFootprint: %zu processes of %ls\n", found.size(),
                             programs[i].c_str());
                return 1;
            }
            pids[i] = found.front();
        }
        const auto started = startTicks(pids[i]);
        if (started && (!firstStart || *started < *firstStart)) firstStart = started;
    }
    std::uint64_t latest = 0;
    for (std::size_t i = 0; i < programs.size(); ++i) {
        const auto footprint = kiv::win::testing::footprintOf(pids[i]);
        if (!footprint) {
            std::fprintf(stderr, "KivFootprint: %ls could not be read\n", programs[i].c_str());
            return 1;
        }
        std::printf("%ls pid=%lu handles=%lu gdi=%lu user=%lu windows=%lu private_kb=%llu",
                    programs[i].c_str(), pids[i], footprint->handles, footprint->gdiObjects,
                    footprint->userObjects, footprint->windows,
                    static_cast<unsigned long long>(footprint->privateBytes / 1024));
        if (waitSeconds && firstStart) {
            const std::uint64_t ms = readyAt[i] > *firstStart ? (readyAt[i] - *firstStart) / 10000 : 0;
            latest = ms > latest ? ms : latest;
            std::printf(" ready_ms=%llu", static_cast<unsigned long long>(ms));
        }
        std::printf("\n");
    }
    if (waitSeconds) std::printf("ready_ms=%llu\n", static_cast<unsigned long long>(latest));
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fprintf(stderr, "KivFootprint: the output cannot be written\n");
        return 3;
    }
    return 0;
}
