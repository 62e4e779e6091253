// The tilt engine's hidden window: every mouse record of the desktop arrives here as raw input, and each tilt
// of a supported mouse is delivered from here, on the one thread of the engine.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "tilt/tilt_delivery.h"
#include "tilt/tilt_input.h"
#include "win/input_window.h"
#include "win/key_change_notice.h"

namespace kiv::tilt::win32 {

inline constexpr char kTiltWindowClass[] = "ORVA_MOU_WHEELSCROLL";
inline constexpr char kTiltWindowTitle[] = "ORVA_MOU_HW4E31";
// Held by a start from its look for a running tilt engine until its window exists.
inline constexpr wchar_t kTiltStartLock[] = L"Local\\KivTilt.Start";
// The window of another mouse program that the engine gives way to.
inline constexpr char kCoexistingClass[] = "PLX4E08_MOUSE_HSCROLL";
inline constexpr char kCoexistingTitle[] = "PLX4E08_MOUSE";
// Posted by the change notice of the settings key.
inline constexpr UINT kMiceChangedMessage = WM_APP + 1;

class TiltWindow : public win::InputWindow {
  public:
    // devices: the ids of the mice whose tilts are delivered besides the listed ones; source: the system's
    // raw-input reads, or a test program's stand-in for them.
    TiltWindow(WindowView& view, TiltActions& actions,
               std::span<const std::string_view> devices = kSupportedDevices,
               win::RawInputSource& source = win::systemRawInput()) noexcept
        : InputWindow(source), view_(view), actions_(actions), served_(devices) {}

    // Registers the class and creates the window, hidden for good.
    bool create() noexcept;
    // Reads the repeat count, then asks for every mouse record of the desktop; tells the user when the system
    // refuses.
    void registerRawInput() noexcept;
    // Reads the settings key's "Mice" list and follows its changes from then on: listed mice tilt as the
    // supported ones do.
    void followMiceList() noexcept;

    // The road of one raw record after it has been read from the system, as the WM_INPUT handler calls it.
    // The device name is upper-cased in place.
    void onRawRecord(const RAWINPUT& input, UINT size, std::span<char> deviceName) noexcept override;

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;
    // After each delivery, for the test driver.
    virtual void onDelivered(const TiltOutcome&) noexcept {}

  private:
    LRESULT onSettingChange(WPARAM wp, LPARAM lp) noexcept;
    LRESULT onMiceChanged() noexcept;
    void readMiceList() noexcept;

    void deliver(TiltDirection direction) noexcept;

    WindowView& view_;
    TiltActions& actions_;
    ServedDevices served_;
    win::KeyChangeNotice miceNotice_;
    DeliveryState state_;
    std::int32_t repeatCount_ = 0;
};

// The system's horizontal-wheel scroll-characters setting; 0 when it cannot be read.
std::int32_t readRepeatCount() noexcept;

}  // namespace kiv::tilt::win32
