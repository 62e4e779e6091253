// The engine's hidden window: raw input of mouse and keyboard and the quiet timer arrive here on the UI
// thread.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>

#include "engine/scroll_engine.h"
#include "engine_observer.h"
#include "qpc_clock.h"
#include "run_worker.h"
#include "win/raw_input.h"
#include "win/window_base.h"

namespace kiv::engine::win32 {

inline constexpr char kEngineWindowClass[] = "ORVA_MOU_WHEELSCROLL";
inline constexpr char kEngineWindowTitle[] = "ORVA_MOU_QSC4E31";
inline constexpr int kEngineIconId = 109;

class EngineWindow : public win::WindowBase {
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
        : engine_(engine),
          runs_(runs),
          clock_(clock),
          observer_(observer),
          rawInput_(rawInput),
          reader_(rawInput) {}

    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    LRESULT onDestroy() noexcept;
    LRESULT onSize() noexcept;
    LRESULT onPaint() noexcept;
    LRESULT onClose() noexcept;
    LRESULT onEndSession(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    LRESULT onInput(WPARAM wp, LPARAM lp) noexcept;
    LRESULT onCommand(WPARAM wp, LPARAM lp) noexcept;
    LRESULT onTimer(WPARAM wp, LPARAM lp) noexcept;

    // The road of one raw report after it has been read: size is the number of bytes read, at least a
    // header's; deviceName is the interface name of the report's device, empty where it could not be read.
    void handleRawReport(const RAWINPUT& input, UINT size, std::string_view deviceName) noexcept;
    void handleMouseReport(const RAWMOUSE& mouse, std::string_view deviceName) noexcept;
    void rearmQuietTimer() noexcept;

    ScrollEngine& engine_;
    RunWorker& runs_;
    const QpcClock& clock_;
    EngineObserver* observer_;
    win::RawInputSource& rawInput_;
    win::RawInputReader reader_;  // one buffer for every record
    std::string reportName_;      // the name handed to the engine, upper-cased there in place
};

}  // namespace kiv::engine::win32
