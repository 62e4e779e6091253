// KivPanel: the settings panel of high-speed scrolling, in the notification area.
#include <windows.h>

#include <commctrl.h>
#include <objbase.h>

#include <array>
#include <memory>

#include "panel/win32/error_queue.h"
#include "panel/win32/help_popup.h"
#include "panel/win32/settings_window.h"
#include "panel/win32/startup_platform.h"
#include "panel/win32/style_manager.h"
#include "win/error_box.h"

namespace kiv::panel::win32 {
namespace {

// The look the windows paint with: the panel's own style, or the default look when it cannot be applied.
PanelLook applyStyle(HINSTANCE instance) {
    StyleLoad load = loadPanelStyle(instance);
    if (load.style) return PanelLook(*load.style);
    kiv::win::showErrorBox(nullptr, kProgramTitle, load.message);
    return PanelLook();
}

void runPanel(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_BAR_CLASSES | ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);

    const PanelLook look = applyStyle(instance);
    ErrorQueue errors;
    if (!SettingsWindow::registerClass(instance) || !HelpPopup::registerClasses(instance)) return;

    SettingsWindow settings(look, errors);
    if (!settings.create()) return;
    PopupArt popupArt;
    std::array<std::unique_ptr<HelpPopup>, kPopupCount> popups;
    std::array<HelpPopup*, kPopupCount> attached{};
    for (Popup popup : kPopups) {
        const auto i = static_cast<std::size_t>(popup);
        popups[i] = std::make_unique<HelpPopup>(popup, look, popupArt);
        if (popups[i]->create(settings.hwnd(), settings.dpi())) attached[i] = popups[i].get();
    }
    settings.attachPopups(attached);
    errors.showPending();

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        errors.showPending();
    }
}

}  // namespace
}  // namespace kiv::panel::win32

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using namespace kiv::panel;
    // Held for the life of the process: the single-instance mutex lives in it.
    win32::Win32StartupPlatform startup;
    if (!startPanel(startup, commandTail(GetCommandLineW()))) return 0;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    try {
        win32::runPanel(instance);
    } catch (const std::exception& error) {
        kiv::win::showErrorBox(nullptr, win32::kProgramTitle, win32::ErrorQueue::textOf(error));
    }
    if (SUCCEEDED(com)) CoUninitialize();
    return 0;
}
