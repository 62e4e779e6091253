// KivExclude: the programs in which high-speed scrolling stays off. A dialog over the settings key's
// "Excluded" value, which KivScroll follows.
#include <windows.h>

#include <commctrl.h>

#include "exclude/exclude_texts.h"
#include "exclude_dialog.h"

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
    // One editor at a time, so that two never write over each other's list: a second start shows the first.
    if (const HWND running = FindWindowW(kiv::exclude::win32::kExcludeClass, nullptr)) {
        SetForegroundWindow(running);
        return 0;
    }
    if (!registerDialogClass(instance)) return 1;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES;
    InitCommonControlsEx(&controls);
    const kiv::exclude::ExcludeTexts& texts = kiv::exclude::textsFor(GetUserDefaultUILanguage());
    kiv::exclude::win32::ExcludeDialog(texts).run(instance);
    return 0;
}
