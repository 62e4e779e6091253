// The hyper-scroll engine's decisions in one place, as its UI thread and settings watcher drive them: the
// road of a report from the device match to the burst detector, the quiet timer, Ctrl tracking and settings
// changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "burst_detector.h"
#include "common/excluded_programs.h"
#include "device_profiles.h"
#include "engine_types.h"
#include "message_clock.h"
#include "mouse_match.h"
#include "scroll_delivery.h"

namespace kiv::engine {

using common::ExcludedPrograms;

// The four values as one pass over the registry read them; an absent value leaves its setting alone.
struct SettingsReads {
    std::optional<std::uint32_t> threshold = std::nullopt;
    std::optional<std::uint32_t> speed = std::nullopt;
    std::optional<std::uint32_t> stop = std::nullopt;
    std::optional<std::uint32_t> enabled = std::nullopt;
};

// The time a report's message carries: the tick count, in milliseconds, when the system queued it.
struct MessageStamp {
    std::uint32_t timeMs = 0;
};

class ScrollEngine {
  public:
    // Fills the profile table with the supported mouse. Test programs built on the engine may have it serve
    // one more device with the given profile (the virtual mouse of the system they run on); the product
    // passes none. The mice of the user's list are served besides, with the supported mouse's coefficients.
    explicit ScrollEngine(const DeviceProfile* alsoServeForTests = nullptr);

    // One raw mouse report. A device that is neither supported nor listed changes nothing at all; for a
    // served one the parameters are recomputed from the current settings before the detector sees the
    // report.
    // interfaceName is upper-cased in place. nowUs is when the report was read, stamp the time its message
    // carries, which tells when it happened (observeMessageClock). Out of memory for a new device, it throws
    // std::bad_alloc and the report has changed nothing.
    ReportResult onMouseReport(std::string& interfaceName, const MouseReport& report, std::int64_t nowUs,
                               MessageStamp stamp);
    // A report whose time is told by the caller; read as it happened where only nowUs is given.
    ReportResult onMouseReport(std::string& interfaceName, const MouseReport& report, const ReportTime& time);
    ReportResult onMouseReport(std::string& interfaceName, const MouseReport& report, std::int64_t nowUs) {
        return onMouseReport(interfaceName, report, ReportTime{nowUs, nowUs, true});
    }
    // A reading of the tick count taken between two readings of the engine clock: the UI thread takes one
    // with every message it handles.
    void observeMessageClock(std::uint32_t tickMs, std::int64_t beforeUs, std::int64_t afterUs) noexcept {
        messageClock_.observe(tickMs, beforeUs, afterUs);
    }
    const MessageClock& messageClock() const noexcept { return messageClock_; }
    BurstEvaluation onQuietTimer();
    void onKeyboardReport(std::uint16_t makeCode, std::uint16_t flags) noexcept {
        keyState_.handleKeyboardReport(makeCode, flags);
    }

    // Start-up read: replaces the settings that were read, computes no parameter.
    void applyLoadedSettings(const SettingsReads& reads) noexcept;
    // Settings watcher pass: stores each value that was read and recomputes its parameter with coefficients,
    // chosen by watcherCoefficients() before the pass waited for the change.
    void applySettingsChange(const SettingsReads& reads, const ParameterCoefficients& coefficients) noexcept;
    // The coefficients of the device matched last, or the fallback while none has been matched.
    ParameterCoefficients watcherCoefficients() const noexcept;

    const Settings& settings() const noexcept { return settings_; }
    const SharedEngineParameters& parameters() const noexcept { return parameters_; }
    const KeyState& keyState() const noexcept { return keyState_; }
    const BurstDetector& detector() const noexcept { return detector_; }
    const DeviceProfile* currentProfile() const noexcept {
        return currentProfile_.load(std::memory_order_acquire);
    }
    // The mice of the user's "Mice" list: replaced by the settings reads.
    ListedMice& listedMice() noexcept { return listedMice_; }
    const ListedMice& listedMice() const noexcept { return listedMice_; }
    // The programs in which no run starts: replaced by the settings reads, looked at before a run starts.
    ExcludedPrograms& excludedPrograms() noexcept { return excludedPrograms_; }
    const ExcludedPrograms& excludedPrograms() const noexcept { return excludedPrograms_; }

  private:
    ProfileTable profiles_;
    DeviceProfile listedProfile_;
    ListedMice listedMice_;
    MouseMatcher matcher_{profiles_, listedProfile_, listedMice_};  // the UI thread's alone
    Settings settings_;
    SharedEngineParameters parameters_;
    std::atomic<const DeviceProfile*> currentProfile_{nullptr};
    BurstDetector detector_;
    MessageClock messageClock_;  // the UI thread's alone
    KeyState keyState_;
    ExcludedPrograms excludedPrograms_;
};

}  // namespace kiv::engine
