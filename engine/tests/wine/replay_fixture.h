// The end-to-end setting of the replay tests and the benchmark: a wheel target in a process of its own under
// the cursor, and the replay driver (the engine with a trace input) in another.
#pragma once

#include <windows.h>

#include <cstdint>
#include <optional>
#include <vector>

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

class ReplaySetting {
  public:
    // Starts both programs with the given settings in the real settings key; false when either failed.
    bool start(std::uint32_t enabled, std::uint32_t threshold, std::uint32_t speed, std::uint32_t stop);
    // Ends both programs: the driver by the engine's quit switch, the target by closing its window.
    void end();

    bool play(const std::vector<replay::TraceEntry>& trace);
    std::optional<LRESULT> query(replay::Query what);

    const replay::ReplayLog& log() const { return *replayLog_.get(); }
    const replay::WheelLog& wheels() const { return *wheelLog_.get(); }
    POINT cursor() const { return cursor_; }

  private:
    ChildProcess target_;
    ChildProcess driver_;
    replay::SharedRecord<replay::WheelLog> wheelLog_;
    replay::SharedRecord<replay::ReplayLog> replayLog_;
    HWND driverWindow_ = nullptr;
    POINT cursor_{};
};

}  // namespace kiv::engine::testing
