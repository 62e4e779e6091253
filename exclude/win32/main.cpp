// KivExclude: the options window. Its pages edit the programs without high-speed scrolling (the settings
// key's "Excluded" value) and the four settings the panel writes; KivScroll follows both.
#include <windows.h>

#include <commctrl.h>

#include "exclude/exclude_texts.h"
#include "options_window.h"
#include "win/start_lock.h"

namespace {

// The dialog's template names this class: the standard dialog class under the program's own name, by which a
// second start finds the first.
bool registerDialogClass(HINSTANCE instance) noexcept {
    WNDCLASSEXW dialogClass{};
    dialogClass.cbSize = sizeof dialogClass;
    if (!GetClassInfoExW(nullptr, L"#32770", &dialogClass)) return false;
    dialogClass.hInstance = instance;
    dialogClass.lpszClassName = kiv::exclude::win32::kExcludeClass;
    return RegisterClassExW(&dialogClass) != 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // One window at a time, so that two never edit at once: a second start shows the first. Under the start
    // lock, a start that comes while another makes its window looks only once that window exists.
    kiv::win::StartLock startLock(kiv::exclude::win32::kExcludeStartLock);
    if (const HWND running = FindWindowW(kiv::exclude::win32::kExcludeClass, nullptr)) {
        if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
        return 0;
    }
    if (!registerDialogClass(instance)) return 1;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    const kiv::exclude::ExcludeTexts& texts = kiv::exclude::textsFor(GetUserDefaultUILanguage());
    kiv::exclude::win32::OptionsWindow(texts, startLock).run(instance);
    return 0;
}
