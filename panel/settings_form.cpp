/*
 * Keeps the switch, the sliders and the stored settings in agreement. User actions change the
 * form's state and the view and then write to the key, while LoadSettings goes the other way, from
 * key to controls. Both ways end in barChange when a slider position really changes, so a load can
 * write as well. Key access goes through KeyOperation, which lets those nested writes share the
 * key that the load holds open.
 */
#include "panel/settings_form.h"

#include <algorithm>

namespace kiv::panel {

namespace {

// The order must match the initialiser of positions_: threshold, speed, stop. Other controls fall
// back to bar1's slot, as they do in valueOf.
std::size_t indexOf(Control slider) noexcept {
    switch (slider) {
        case Control::bar2:
            return 1;
        case Control::bar3:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

std::wstring_view valueOf(Control slider) noexcept {
    switch (slider) {
        case Control::bar2:
            return kSpeedValue;
        case Control::bar3:
            return kStopValue;
        default:
            return kThresholdValue;
    }
}

int SettingsForm::position(Control slider) const noexcept {
    return positions_[indexOf(slider)];
}

void SettingsForm::LoadSettings() {
    if (sessionLocked) return;
    // Lives until the function returns, so the writes made by setPosition below join it and do not
    // open the key again.
    KeyOperation key(key_, keyOpen_);
    if (!key) return;
    // First use is judged by this value alone. If it exists but another one is missing, the read
    // below throws after the switch and the group have already changed.
    if (!key.exists(kEnabledValue)) {
        for (const auto& [name, value] : common::kFirstValues) key.write(name, value);
        return;
    }
    const bool on = common::shownOn(static_cast<std::uint32_t>(key.read(kEnabledValue)));
    showSwitch(on);
    if (on)
        EnableSettingsGroup();
    else
        DisableSettingsGroup();
    // All three are read before any slider moves, so a slider's own write cannot change what the next reads.
    const std::int32_t threshold = key.read(kThresholdValue);
    const std::int32_t speed = key.read(kSpeedValue);
    const std::int32_t stop = key.read(kStopValue);
    setPosition(Control::bar1, threshold);
    setPosition(Control::bar2, speed);
    setPosition(Control::bar3, stop);
}

void SettingsForm::showSwitch(bool on) {
    switchedOn_ = on;
    // The old picture is hidden before the new one shows, so the two overlapping images are never
    // visible together.
    view_.setControlVisible(on ? Control::imOFF : Control::imON, false);
    view_.setControlVisible(on ? Control::imON : Control::imOFF, true);
}

void SettingsForm::imONClick() {
    showSwitch(false);
    {
        // The inner block closes the key before the group is greyed. If the key cannot be opened,
        // nothing is written and no error is raised, but the switch still changes.
        KeyOperation key(key_, keyOpen_);
        try {
            if (key) key.write(kEnabledValue, common::kSwitchedOff);
        } catch (const RegistryError&) {
            // The group follows the switch the user sees, whether or not the value could be stored.
            DisableSettingsGroup();
            throw;
        }
    }
    DisableSettingsGroup();
}

void SettingsForm::imOFFClick() {
    showSwitch(true);
    {
        KeyOperation key(key_, keyOpen_);
        try {
            if (key) key.write(kEnabledValue, common::kSwitchedOn);
        } catch (const RegistryError&) {
            // As when switching off, the group is brought in line with the switch before the error
            // goes on to the caller.
            EnableSettingsGroup();
            throw;
        }
    }
    EnableSettingsGroup();
}

void SettingsForm::setPosition(Control slider, std::int32_t value) {
    const int clamped = common::shownPosition(static_cast<std::uint32_t>(value));
    int& current = positions_[indexOf(slider)];
    if (current == clamped) return;
    // Stored before barChange runs, because barChange reads the position back from here to write
    // it.
    current = clamped;
    view_.setSliderPosition(slider, clamped);
    barChange(slider);
}

// Unlike setPosition this does not call the view, since the user has already moved the thumb.
void SettingsForm::sliderMoved(Control slider, int position) {
    const int clamped = std::clamp(position, kSliderMin, kSliderMax);
    int& current = positions_[indexOf(slider)];
    if (current == clamped) return;
    current = clamped;
    barChange(slider);
}

void SettingsForm::barChange(Control slider) {
    KeyOperation key(key_, keyOpen_);
    if (key) key.write(valueOf(slider), static_cast<std::uint32_t>(position(slider)));
}

void SettingsForm::ImdefMouseDown(MouseButton button) {
    if (button == MouseButton::left) view_.setPicture(Control::Imdef, Artwork::resetPressed);
}

void SettingsForm::ImdefMouseUp(MouseButton button) {
    if (button != MouseButton::left) return;
    view_.setPicture(Control::Imdef, Artwork::resetReleased);
    // No operation is open here, so each changed slider opens and closes the key for itself. A
    // RegistryError from one leaves the sliders after it as they were.
    setPosition(Control::bar3, kDefaultStop);
    setPosition(Control::bar2, kDefaultSpeed);
    setPosition(Control::bar1, kDefaultThreshold);
}

void SettingsForm::setSettingsGroupEnabled(bool enabled) {
    for (Control slider : kSliders) {
        view_.setThumbVisible(slider, enabled);
        view_.setControlEnabled(slider, enabled);
    }
    for (Control control : kGreyedWithSliders) view_.setControlEnabled(control, enabled);
    for (Control icon : kSliderHelpIcons)
        view_.setPicture(icon, enabled ? Artwork::helpEnabled : Artwork::helpDisabled);
}

void SettingsForm::DisableSettingsGroup() {
    setSettingsGroupEnabled(false);
    // The help for the switch, Form3, is not in this list and stays open, because the switch
    // remains usable.
    for (Popup popup : kSliderPopups)
        if (popups_.popupVisible(popup)) popups_.hidePopup(popup);
}

void SettingsForm::EnableSettingsGroup() {
    setSettingsGroupEnabled(true);
}

}  // namespace kiv::panel
