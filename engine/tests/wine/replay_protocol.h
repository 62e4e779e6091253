// What the tests, the replay driver and the wheel target exchange: the trace of reports and the shared logs.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

#include "engine/device_profiles.h"

namespace kiv::engine::replay {

// WM_COPYDATA to the driver's engine window with this dwData carries an array of TraceEntry.
inline constexpr ULONG_PTR kTraceCopyData = 0x4B495652;
// Sent to the driver's engine window; wParam names what to answer.
inline constexpr UINT kQueryMessage = WM_APP + 0x31;
enum Query : WPARAM {
    kQueryEnabled = 1,
    kQuerySettingsPasses = 2,
    kQuerySpeedFactor1000 = 3,
    kQueryStop = 4
};
// Posted inside the driver from its feeder thread to its engine window; wParam is the trace entry's index.
inline constexpr UINT kPlayMessage = WM_APP + 0x32;
// Posted to the driver's engine window: its UI thread stops handling messages, as on a busy or paging
// machine, until the test sets uiRelease in the log (10 s at most). Raw input queues meanwhile.
inline constexpr UINT kHoldMessage = WM_APP + 0x33;

inline constexpr std::size_t kTraceNameChars = 320;
inline constexpr std::size_t kMaxTrace = 1024;

struct TraceEntry {
    std::int64_t atUs = 0;  // from the start of the playback
    std::uint32_t type = RIM_TYPEMOUSE;
    std::uint16_t buttonFlags = 0;
    std::uint16_t buttonData = 0;
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    std::uint16_t makeCode = 0;
    std::uint16_t keyFlags = 0;
    std::uint32_t recordSize =
        0;  // bytes of the record as the system would hand it over; 0: a whole RAWINPUT
    char deviceName[kTraceNameChars] = {};
};

// The driver's log, in shared memory named by replayLogName(pid). Slots are taken with fetch_add and filled
// before the counter of the following stage moves, so a reader that waits for runsEnded sees its run's ticks.
// The test writes the stall fields: the next tick of run stallRunId then holds its worker until
// runsStarted reaches stallUntilRuns, or for stallForMs, as a worker the system did not schedule for a while.
// uiHeld is 1 while the engine window's thread is held by kHoldMessage; uiHeldFromUs and uiHeldUntilUs tell
// the last hold.
struct ReplayLog {
    struct Report {
        std::int64_t atUs;            // when the engine window read it
        std::int64_t waitedUs;        // how long it had waited in the queue by then, from its message's time
        std::int64_t happenedUs;      // when the engine took it to have happened
        std::uint32_t timeKnown;      // 0: the engine could not tell when it happened
        std::uint32_t messageTimeMs;  // its message's time
        std::uint16_t buttonFlags;
        std::int16_t wheelDelta;
        std::int32_t dx;
        std::int32_t dy;
        std::uint32_t nameLength;  // 0: the device's name could not be read
        char name[96];             // its start
    };
    struct Evaluation {
        std::int32_t notches;
        std::int64_t elapsedUs;
        double rate;          // 0 where none was computed
        std::uint32_t runId;  // 0: no run
        std::int64_t atUs;
        std::uint32_t untimed;  // 1: its reports could not be timed apart, so it started no run
    };
    struct Run {
        std::uint32_t runId;
        std::int32_t direction;
        std::int64_t requestStartUs;
        double velocity;
        std::int64_t startedUs;
        std::int64_t endedUs;
        std::int32_t ticks;
        std::int64_t notches;
        std::int32_t end;             // RunEnd
        std::int64_t lastTickUs;      // its latest tick (its start before the first)
        std::int64_t longestPauseUs;  // the longest time from one of its ticks (or its start) to the next
    };
    struct Tick {
        std::uint32_t runId;
        std::int64_t atUs;
        std::int32_t notches;
    };
    static constexpr std::uint32_t kMaxEvaluations = 64;
    static constexpr std::uint32_t kMaxRuns = 4096;  // an hour's soak, a flick every 2 s
    static constexpr std::uint32_t kMaxTicks = 16384;
    static constexpr std::uint32_t kMaxReports = 1024;

    std::atomic<std::uint32_t> evaluations;
    std::atomic<std::uint32_t> runsStarted;
    std::atomic<std::uint32_t> runsEnded;
    std::atomic<std::uint32_t> ticks;
    std::atomic<std::uint32_t> played;
    std::atomic<std::uint32_t> reports;
    // The longest queue wait of the reports read since the latest trace was accepted, from their messages'
    // times, and the longest time from when the engine took a wheel report to have happened to its read.
    std::atomic<std::int64_t> traceLongestWaitUs;
    std::atomic<std::int64_t> traceLongestLateUs;
    // Bursts that would have been judged but whose reports could not be timed apart: no run, on purpose.
    std::atomic<std::uint32_t> untimedBursts;
    std::atomic<std::uint32_t> stallRunId;
    std::atomic<std::uint32_t> stallUntilRuns;
    std::atomic<std::uint32_t> stallForMs;  // not 0: the stall lasts this long instead
    std::atomic<std::uint32_t> uiHeld;
    std::atomic<std::uint32_t> uiRelease;
    std::int64_t uiHeldFromUs;
    std::int64_t uiHeldUntilUs;
    Evaluation evaluation[kMaxEvaluations];
    Run run[kMaxRuns];
    Tick tick[kMaxTicks];
    // Entries are numbered across the traces of one driver, from 0; entry n has slot n % kMaxTrace.
    std::atomic<std::uint32_t> traceBase;  // the number of the latest trace's first entry
    std::atomic<std::uint32_t> posted;     // entries posted to the engine window so far
    std::int64_t dueUs[kMaxTrace];         // when each trace entry was due
    // It was posted (its message stamped) between these two times, which a loaded machine may make later
    // than it was due.
    std::int64_t postedFromUs[kMaxTrace];
    std::int64_t postedUntilUs[kMaxTrace];
    std::int64_t playedUs[kMaxTrace];  // when the engine window handled it
    std::uint32_t stampMs[kMaxTrace];  // its message's time, as the engine window read it
    // Every mouse report the engine window read, played or real: the latest kMaxReports, report n in slot
    // n % kMaxReports.
    Report report[kMaxReports];
};

// The wheel target's log, in shared memory named by wheelLogName(pid).
struct WheelLog {
    struct Wheel {
        std::uint32_t wParam;
        std::uint32_t lParam;
        std::int64_t atUs;  // when the target handled it: the performance counter, in microseconds
    };
    static constexpr std::uint32_t kMaxWheels = 16384;
    std::atomic<std::uint32_t> count;
    std::atomic<std::uint32_t> ready;       // 1 once the window is shown
    std::int32_t left, top, right, bottom;  // the window's screen rectangle
    Wheel wheel[kMaxWheels];
};

// Wine's virtual mouse, whose reports X pointer events become: the replay driver serves it with the supported
// mouse's coefficients.
inline engine::DeviceProfile wineMouseProfile() {
    return {"VID_845E&PID_0001", engine::supportedMouseProfile().coefficients};
}

inline void replayLogName(DWORD pid, char (&name)[64]) {
    wsprintfA(name, "KivScrollReplayLog-%lu", pid);
}
inline void wheelLogName(DWORD pid, char (&name)[64]) {
    wsprintfA(name, "KivWheelTargetLog-%lu", pid);
}

}  // namespace kiv::engine::replay
