// KivExclude: the options window. Its pages edit the programs without high-speed scrolling (the settings
// key's "Excluded" value), the four settings the panel writes and the mice Kiv serves; the engines follow
// them. "/page:mice" (or programs, settings) opens it on that page; "/?" shows the usage.
#include <windows.h>

#include <commctrl.h>

#include <string_view>

#include "exclude/command_line.h"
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

// A command line it refuses ends the program with this exit code, after its box.
constexpr int kRefusedCommandLine = 2;

std::u16string_view commandLineOfProcess() noexcept {
    return reinterpret_cast<const char16_t*>(GetCommandLineW());
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    using kiv::exclude::CommandLine;
    const kiv::exclude::ExcludeTexts& texts = kiv::exclude::textsFor(GetUserDefaultUILanguage());
    using kiv::exclude::win32::wide;
    // The command line is read whole before anything else: one the program refuses changes nothing.
    const CommandLine command = kiv::exclude::readCommandLine(commandLineOfProcess());
    if (command.action == CommandLine::Action::usage) {
        MessageBoxW(nullptr, wide(texts.usage), wide(texts.title), MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (command.action == CommandLine::Action::refuse) {
        MessageBoxW(nullptr, wide(kiv::exclude::refusalText(texts, command)), wide(texts.title),
                    MB_OK | MB_ICONERROR);
        return kRefusedCommandLine;
    }
    // One window at a time, so that two never edit at once: a second start shows the first, turned to the
    // page it names. Under the start lock, a start that comes while another makes its window looks only once
    // that window exists.
    kiv::win::StartLock startLock(kiv::exclude::win32::kExcludeStartLock);
    if (const HWND running = FindWindowW(kiv::exclude::win32::kExcludeClass, nullptr)) {
        if (command.page)
            PostMessageW(running, kiv::exclude::win32::kTurnToPageMessage, static_cast<WPARAM>(*command.page),
                         0);
        if (IsIconic(running)) ShowWindow(running, SW_RESTORE);
        SetForegroundWindow(running);
        return 0;
    }
    if (!registerDialogClass(instance)) return 1;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    kiv::exclude::win32::OptionsWindow(texts, startLock, command.page.value_or(kiv::exclude::Page::programs))
        .run(instance);
    return 0;
}
