/*
 * Binds the settings page's controls to a SettingsPage, which holds the shown state and reaches
 * the registry through the store here. A click or slider move is passed to page_, whose result
 * decides the status line. Loading and resetting also copy page_.shown() back into the controls.
 * The dialog's setup only fills in texts and ranges; values arrive with refresh().
 */
#include "settings_page_window.h"

#include <commctrl.h>

#include <string>

#include "common/settings_values.h"
#include "resource.h"
#include "win/registry.h"

namespace kiv::exclude::win32 {

namespace {

// One slider with the dialog ids of its trackbar, its label and the captions at its low and high
// ends.
struct SliderControls {
    Slider slider;
    int label, low, bar, high;
};
constexpr SliderControls kSliderControls[] = {
    {Slider::threshold, IDC_THRESHOLD_LABEL, IDC_THRESHOLD_LOW, IDC_THRESHOLD, IDC_THRESHOLD_HIGH},
    {Slider::speed, IDC_SPEED_LABEL, IDC_SPEED_LOW, IDC_SPEED, IDC_SPEED_HIGH},
    {Slider::stop, IDC_STOP_LABEL, IDC_STOP_LOW, IDC_STOP, IDC_STOP_HIGH},
};

// Built at the first call and kept for the program's life, so the pointer from c_str() stays valid
// and null-terminated for the registry calls.
const std::wstring& keyPath() {
    static const std::wstring path(common::kSettingsKeyPath);
    return path;
}

}  // namespace

bool RegistrySettingsStore::exists(std::wstring_view name) {
    const auto key = win::registry::openKey(HKEY_CURRENT_USER, keyPath().c_str(), KEY_QUERY_VALUE);
    // Asks only for a type, so a value of another type than DWORD exists too. The view is copied
    // into a string because it need not end in a null.
    return key && win::registry::valueType(key.get(), std::wstring(name).c_str()).has_value();
}

std::optional<std::uint32_t> RegistrySettingsStore::read(std::wstring_view name) {
    return win::registry::readDword(HKEY_CURRENT_USER, keyPath().c_str(), std::wstring(name).c_str());
}

bool RegistrySettingsStore::write(std::wstring_view name, std::uint32_t value) {
    const auto key = win::registry::createKey(HKEY_CURRENT_USER, keyPath().c_str(), KEY_SET_VALUE);
    return key && win::registry::writeDword(key.get(), std::wstring(name).c_str(), value);
}

int SettingsPageWindow::templateId() const noexcept {
    return IDD_SETTINGS_PAGE;
}

INT_PTR SettingsPageWindow::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wp);
        case WM_HSCROLL:
            return onSliderScroll(reinterpret_cast<HWND>(lp));
        default:
            return FALSE;
    }
}

INT_PTR SettingsPageWindow::onInitDialog() noexcept {
    SetDlgItemTextW(hwnd(), IDC_ENABLED, wide(texts_.switchLabel));
    SetDlgItemTextW(hwnd(), IDC_RESET, wide(texts_.reset));
    // Indexed by the Slider value below, so the order here must follow that enum's numbering.
    const std::u16string_view labels[] = {texts_.thresholdLabel, texts_.speedLabel, texts_.stopLabel};
    for (const auto& controls : kSliderControls) {
        const bool speed = controls.slider == Slider::speed;
        SetDlgItemTextW(hwnd(), controls.label, wide(labels[static_cast<std::size_t>(controls.slider)]));
        SetDlgItemTextW(hwnd(), controls.low, wide(speed ? texts_.slow : texts_.low));
        SetDlgItemTextW(hwnd(), controls.high, wide(speed ? texts_.fast : texts_.high));
        const HWND bar = GetDlgItem(hwnd(), controls.bar);
        SendMessageW(bar, TBM_SETRANGE, FALSE, MAKELPARAM(common::kPositionMin, common::kPositionMax));
        SendMessageW(bar, TBM_SETLINESIZE, 0, 1);
        // Page and line are both one position, so a click in the channel moves as far as an arrow
        // key: from 3 to 4, for example.
        SendMessageW(bar, TBM_SETPAGESIZE, 0, 1);
    }
    // Loaded when it comes into view, not before: a first load writes the defaults, which opening the
    // window on another page must not do.
    return FALSE;
}

void SettingsPageWindow::refresh() noexcept {
    // Loaded first, since showSettings() reads what page_ holds.
    showWritten(page_.load());
    showSettings();
}

INT_PTR SettingsPageWindow::onCommand(WPARAM wp) noexcept {
    switch (LOWORD(wp)) {
        case IDC_ENABLED: {
            if (HIWORD(wp) != BN_CLICKED) return FALSE;
            const bool on = IsDlgButtonChecked(hwnd(), IDC_ENABLED) == BST_CHECKED;
            showWritten(page_.switchTo(on));
            // The greying follows the box even when the write failed; the status line then tells
            // of the failure.
            setGroupEnabled(on);
            return TRUE;
        }
        case IDC_RESET:
            showWritten(page_.reset());
            showSettings();
            return TRUE;
        default:
            return FALSE;
    }
}

INT_PTR SettingsPageWindow::onSliderScroll(HWND slider) noexcept {
    for (const auto& controls : kSliderControls) {
        if (GetDlgItem(hwnd(), controls.bar) != slider) continue;
        // Asked of the trackbar itself, because the message carries a position only for some of
        // its notification codes.
        const auto position = static_cast<int>(SendMessageW(slider, TBM_GETPOS, 0, 0));
        // One drag sends several messages, some with the position unchanged. With 3 shown, a
        // message at 3 writes nothing and one at 4 goes to moveSlider().
        if (position != page_.shown().position(controls.slider))
            showWritten(page_.moveSlider(controls.slider, position));
        return TRUE;
    }
    return FALSE;
}

// Setting the check and the positions by message raises no BN_CLICKED or WM_HSCROLL, so this does
// not come back through the handlers and write again.
void SettingsPageWindow::showSettings() noexcept {
    const ShownSettings& shown = page_.shown();
    CheckDlgButton(hwnd(), IDC_ENABLED, shown.on ? BST_CHECKED : BST_UNCHECKED);
    for (const auto& controls : kSliderControls)
        SendMessageW(GetDlgItem(hwnd(), controls.bar), TBM_SETPOS, TRUE, shown.position(controls.slider));
    setGroupEnabled(shown.on);
}

void SettingsPageWindow::setGroupEnabled(bool enabled) noexcept {
    // As in the panel's window: the settings are greyed while high-speed scrolling is off.
    for (const auto& controls : kSliderControls)
        for (int id : {controls.label, controls.low, controls.bar, controls.high})
            EnableWindow(GetDlgItem(hwnd(), id), enabled);
    // The check box is not in the group: it must stay usable to switch the rest on again.
    EnableWindow(GetDlgItem(hwnd(), IDC_RESET), enabled);
}

void SettingsPageWindow::showWritten(bool written) noexcept {
    // Success empties the line, so a message from an earlier failed write goes with the next one
    // that succeeds.
    SetDlgItemTextW(hwnd(), IDC_SETTINGS_STATUS, written ? L"" : wide(texts_.settingNotSaved));
}

}  // namespace kiv::exclude::win32
