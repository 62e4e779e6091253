// The settings window "TKivUSBOptdeck": the form that binds the panel's rules to its controls, the tray
// icon, Timer1 and the system's notifications.
#pragma once

#include <array>
#include <map>
#include <memory>

#include "panel/device_events.h"
#include "panel/settings_form.h"
#include "panel/win32/error_queue.h"
#include "panel/win32/form_window.h"
#include "panel/win32/help_popup.h"
#include "panel/win32/registry_settings_key.h"
#include "panel/window_behaviour.h"
#include "win/key_change_notice.h"
#include "win/tray_icon.h"
#include "win/window_timer.h"

namespace kiv::panel::win32 {

// The tray icon's events arrive at the settings window as this message (version 4: the event in the low
// word of lParam, the icon's anchor point in wParam, for the mouse where the cursor was).
inline constexpr UINT kTrayMessage = WM_APP + 1;
inline constexpr UINT kTrayIconId = 1;
// Posted by the change notice of the settings key: the "Mice" list may have changed.
inline constexpr UINT kMiceChangedMessage = WM_APP + 2;
inline constexpr UINT_PTR kTimer1Id = 1;

class SettingsWindow : public FormWindow,
                       private SettingsView,
                       private PopupView,
                       private DeviceEventPlatform {
  public:
    SettingsWindow(const PanelLook& look, ErrorQueue& errors) noexcept;
    ~SettingsWindow() override;

    static bool registerClass(HINSTANCE instance) noexcept;
    // Builds the hidden window from its design and runs its creation steps; false when it cannot be made.
    bool create();
    // The help pop-ups, made after the window.
    void attachPopups(std::array<HelpPopup*, kPopupCount> popups) noexcept { popups_ = popups; }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;
    Size designClient() const noexcept override { return kSettingsClient; }
    void onDpiApplied() override;
    void onControlMouseDown(int id, MouseButton button) override;
    void onControlMouseMove(int id) override;
    void onControlMouseUp(int id, MouseButton button) override;
    void onControlClick(int id) override;

  private:
    // SettingsView
    void setControlVisible(Control control, bool visible) override;
    void setControlEnabled(Control control, bool enabled) override;
    void setThumbVisible(Control slider, bool visible) override;
    void setPicture(Control image, Artwork picture) override;
    void setSliderPosition(Control slider, int position) override;
    // PopupView
    bool popupVisible(Popup popup) override;
    void showPopup(Popup popup, Point topLeft) override;
    void hidePopup(Popup popup) override;
    // DeviceEventPlatform
    void restartReadyTimer(std::chrono::milliseconds delay) override;
    void stopReadyTimer() override;
    void setTrayIconVisible(bool visible) override;
    void hideSettingsWindow() override;
    void debugOutput(std::wstring_view text) override;

    LRESULT onCreate() noexcept;
    LRESULT FormDestroy() noexcept;
    void FormCreate();
    // Registers the panel's own mouse and the listed ones with the library, when they differ from the
    // registration made before.
    void registerDevices();
    LRESULT onMiceChanged() noexcept;
    void FormShow();
    LRESULT FormCloseQuery() noexcept;
    LRESULT onTray(WPARAM wp, LPARAM lp) noexcept;
    LRESULT onTimer(WPARAM id) noexcept;
    LRESULT onPowerBroadcast(WPARAM event) noexcept;
    LRESULT onSessionChange(WPARAM code) noexcept;
    LRESULT onSliderScroll(HWND slider) noexcept;
    LRESULT onNotify(const NMHDR* header) noexcept;
    LRESULT onControlColour(HDC dc, HWND control) noexcept;
    LRESULT onActivate(WPARAM wp) noexcept;
    LRESULT FormKeyPress(wchar_t key) noexcept;
    LRESULT FormKeyDown(WPARAM key) noexcept;

    void ShowNearCursor(Point cursor, Size window, Size screen);
    // Shows the window for the tray: beside the cursor, or beside the icon's anchor for the keyboard.
    void showFromTray(std::optional<Point> anchor);
    void ImcloseClick();
    void showHelpFor(Control icon);
    void hidePopups(const std::vector<Popup>& which);
    void placeChildren();
    HWND sliderWindow(Control slider) const noexcept;
    std::optional<Control> sliderOf(HWND window) const noexcept;
    const Picture* pictureOf(Artwork artwork) const noexcept;

    static LRESULT CALLBACK sliderProcedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;
    static LRESULT CALLBACK focusButtonProcedure(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR) noexcept;

    ErrorQueue& errors_;
    RegistrySettingsKey key_;
    SettingsForm form_{key_, *this, *this};
    DeviceEvents events_{*this, form_};
    TrayClick trayClick_;
    TitleDrag titleDrag_;
    std::array<HelpPopup*, kPopupCount> popups_{};
    std::array<HWND, 3> sliders_{};
    HWND btnFocus_ = nullptr;
    std::unique_ptr<kiv::win::TrayIcon> tray_;
    std::unique_ptr<kiv::win::WindowTimer> timer1_;
    unique_hicon trayIcon_;
    unique_hicon smallIcon_;
    unique_hicon largeIcon_;
    HPOWERNOTIFY suspendResume_ = nullptr;
    kiv::win::KeyChangeNotice miceNotice_;
    std::vector<DeviceFilter> filters_;  // registered with the library
    bool registered_ = false;
    // Every picture of the window has its entry from the start, so that the controls point at them at once;
    // they are decoded when the window is first shown, and again when it is shown at another DPI: the panel
    // spends most of its life hidden.
    std::map<PanelPicture, Picture> pictures_;
    unsigned picturesDpi_ = 0;  // the DPI the pictures were decoded for; 0 before the first show
    void decodePictures();
};

}  // namespace kiv::panel::win32
