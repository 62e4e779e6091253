// The settings window's rules: the switch, the three sliders, the reset button, the greying of the slider
// group, and the load of the stored settings into the controls. The controls are reached only through
// SettingsView and PopupView, the registry only through SettingsKey.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "panel/layout.h"
#include "panel/panel_types.h"
#include "panel/settings_key.h"

namespace kiv::panel {

// The controls of the settings window as the rules change them.
class SettingsView {
  public:
    virtual ~SettingsView() = default;
    virtual void setControlVisible(Control control, bool visible) = 0;
    virtual void setControlEnabled(Control control, bool enabled) = 0;
    virtual void setThumbVisible(Control slider, bool visible) = 0;
    virtual void setPicture(Control image, Artwork picture) = 0;
    // Moves the slider's thumb; the slider reports no change for it.
    virtual void setSliderPosition(Control slider, int position) = 0;
};

// The four help pop-ups.
class PopupView {
  public:
    virtual ~PopupView() = default;
    virtual bool popupVisible(Popup popup) = 0;
    virtual void showPopup(Popup popup, Point topLeft) = 0;
    virtual void hidePopup(Popup popup) = 0;
};

inline constexpr Control kSliders[] = {Control::bar1, Control::bar2, Control::bar3};

// The slider group: greyed while high-speed scrolling is off, in this order after the sliders themselves.
inline constexpr Control kGreyedWithSliders[] = {
    Control::set1,  Control::set1_1, Control::set2,   Control::set3,   Control::set4,  Control::set5,
    Control::set6,  Control::set7,   Control::set8,   Control::set9,   Control::set10, Control::LabDefault,
    Control::Imdef, Control::Image2, Control::Image3, Control::Image4,
};
inline constexpr Control kSliderHelpIcons[] = {Control::Image2, Control::Image3, Control::Image4};
inline constexpr Popup kSliderPopups[] = {Popup::Form4, Popup::Form5, Popup::Form6};

// The positions the reset button restores, and the first values written to an empty key.
using common::kDefaultSpeed;
using common::kDefaultStop;
using common::kDefaultThreshold;

class SettingsForm {
  public:
    SettingsForm(SettingsKey& key, SettingsView& view, PopupView& popups) noexcept
        : key_(key), view_(view), popups_(popups) {}

    // Reads the settings key into the controls, or writes the defaults on first use. Throws RegistryError
    // when a value cannot be read or written; what was applied before stays.
    void LoadSettings();

    void imONClick();   // switch off
    void imOFFClick();  // switch on

    // A slider moved by the user: clamped, and written when its position really changed.
    void sliderMoved(Control slider, int position);
    // The slider's position changed: writes it to its value.
    void barChange(Control slider);

    void ImdefMouseDown(MouseButton button);
    void ImdefMouseUp(MouseButton button);

    void DisableSettingsGroup();
    void EnableSettingsGroup();

    int position(Control slider) const noexcept;
    bool switchedOn() const noexcept { return switchedOn_; }

    bool sessionLocked = false;

  private:
    // Sets a slider from code: clamped to its range, with the change event only on a real change.
    void setPosition(Control slider, std::int32_t value);
    void showSwitch(bool on);
    void setSettingsGroupEnabled(bool enabled);

    SettingsKey& key_;
    SettingsView& view_;
    PopupView& popups_;
    bool keyOpen_ = false;
    bool switchedOn_ = true;
    std::array<int, 3> positions_{kDefaultThreshold, kDefaultSpeed, kDefaultStop};
};

// The value a slider writes.
std::wstring_view valueOf(Control slider) noexcept;

}  // namespace kiv::panel
