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
#include "win/window_base.h"

namespace kiv::engine::win32 {

inline constexpr char kEngineWindowClass[] = "ORVA_MOU_WHEELSCROLL";
inline constexpr char kEngineWindowTitle[] = "ORVA_MOU_QSC4E31";
inline constexpr int kEngineIconId = 109;

// Device interface names are read into a buffer of this many characters; a longer name does not fit and reads
// as empty, so its device matches no profile.
inline constexpr UINT kDeviceNameChars = 256;

class EngineWindow : public win::WindowBase {
  public:
    EngineWindow(ScrollEngine& engine, RunWorker& runs, const QpcClock& clock,
                 EngineObserver* observer = nullptr) noexcept
        : engine_(engine), runs_(runs), clock_(clock), observer_(observer) {}

    // Registers the class, creates the window and places it above all non-topmost windows, without
    // activating it.
    bool create() noexcept;
    // Mouse and keyboard, also while the engine is not in the foreground.
    void registerRawInput() noexcept;
    // Hides the window for good and updates it.
    void hide() noexcept;

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

    // The two reads of raw input, as GetRawInputData (RID_INPUT) and GetRawInputDeviceInfoA (RIDI_DEVICENAME)
    // make them. A test program may stand in for them to hand the window records the system cannot produce
    // (a short record, a name too long for the buffer); everything after the reads stays the window's own.
    virtual UINT readRawInput(HRAWINPUT input, void* data, UINT* size) noexcept;
    virtual UINT readDeviceName(HANDLE device, char* name, UINT* chars) noexcept;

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
    // Reads the interface name of a raw-input device into buffer; empty when it cannot be read or does not
    // fit.
    std::string_view deviceNameOf(HANDLE device, char (&buffer)[kDeviceNameChars]) noexcept;
    void rearmQuietTimer() noexcept;

    ScrollEngine& engine_;
    RunWorker& runs_;
    const QpcClock& clock_;
    EngineObserver* observer_;
    std::string reportName_;  // the name handed to the engine, upper-cased there in place
};

}  // namespace kiv::engine::win32
