// The engine's hidden window: raw input of mouse and keyboard and the quiet timer arrive here on the UI
// thread.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "engine/scroll_engine.h"
#include "engine_observer.h"
#include "program_at_cursor.h"
#include "qpc_clock.h"
#include "run_worker.h"
#include "win/input_window.h"
#include "win/raw_input.h"

namespace kiv::engine::win32 {

inline constexpr char kEngineWindowClass[] = "ORVA_MOU_WHEELSCROLL";
inline constexpr char kEngineWindowTitle[] = "ORVA_MOU_QSC4E31";
// Held by a start from its look for a running engine until its window exists.
inline constexpr wchar_t kEngineStartLock[] = L"Local\\KivScroll.Start";
inline constexpr int kEngineIconId = 109;

class EngineWindow : public win::InputWindow {
  public:
    EngineWindow(ScrollEngine& engine, RunWorker& runs, const QpcClock& clock,
                 EngineObserver* observer = nullptr) noexcept
        : EngineWindow(engine, runs, clock, observer, win::systemRawInput()) {}

    // Registers the class, creates the window and places it above all non-topmost windows, without
    // activating it.
    bool create() noexcept;
    // Mouse and keyboard, also while the engine is not in the foreground.
    void registerRawInput() noexcept;
    // Hides the window for good and updates it.
    void hide() noexcept;

  protected:
    // For a test program that stands in for the system's raw-input reads.
    EngineWindow(ScrollEngine& engine, RunWorker& runs, const QpcClock& clock, EngineObserver* observer,
                 win::RawInputSource& rawInput) noexcept
        : InputWindow(rawInput), engine_(engine), runs_(runs), clock_(clock), observer_(observer) {}

    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    LRESULT onSize() noexcept;
    LRESULT onClose() noexcept;
    LRESULT onCommand(WPARAM wp, LPARAM lp) noexcept;
    LRESULT onTimer(WPARAM wp, LPARAM lp) noexcept;

    // The road of one raw report after it has been read.
    void onRawRecord(const RAWINPUT& input, UINT size, std::span<char> deviceName) noexcept override;
    void handleMouseReport(const RAWMOUSE& mouse, std::string_view deviceName) noexcept;
    void rearmQuietTimer() noexcept;
    struct ClockReading {
        std::uint32_t tickMs;
        std::int64_t nowUs;
    };
    // Reads the tick count and the engine clock together, and hands the reading to the message clock.
    ClockReading readMessageClock() noexcept;

    ScrollEngine& engine_;
    RunWorker& runs_;
    const QpcClock& clock_;
    EngineObserver* observer_;
    std::string reportName_;  // the name handed to the engine, upper-cased there in place
    ProgramLookup programs_;  // the program under the cursor when a run is about to start
};

}  // namespace kiv::engine::win32
