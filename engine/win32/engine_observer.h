// A window into the engine's decisions for the test driver and the benchmark; the program itself passes none.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/burst_detector.h"
#include "engine/momentum_run.h"

namespace kiv::engine::win32 {

// Called on the thread that made the decision. Implementations must not block and must not allocate in
// onTick.
class EngineObserver {
  public:
    virtual ~EngineObserver() = default;
    // Every mouse report that was read, with the device name as read (empty where it could not be), when it
    // was read, how long its message's time says it had waited in the queue by then (by the tick count at
    // its read), that time itself, and when the engine took it to have happened (its read time for a report
    // the engine does not serve).
    virtual void onMouseReport(const MouseReport& /*report*/, std::string_view /*deviceName*/,
                               std::int64_t /*nowUs*/, std::int64_t /*waitedUs*/,
                               std::uint32_t /*messageTimeMs*/, const ReportTime& /*time*/) {}
    virtual void onEvaluation(const BurstEvaluation& evaluation, std::int64_t nowUs) = 0;
    virtual void onRunStart(const RunRequest& request, std::int64_t nowUs) = 0;
    virtual void onTick(std::uint32_t runId, std::int64_t nowUs, std::int32_t notches) = 0;
    virtual void onRunEnd(std::uint32_t runId, const RunOutcome& outcome, std::int64_t nowUs) = 0;
};

}  // namespace kiv::engine::win32
