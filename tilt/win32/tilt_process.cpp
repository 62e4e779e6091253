#include "tilt_process.h"

#include <new>

#include "common/engine_start.h"
#include "win/message_loop.h"
#include "win/start_lock.h"
#include "win32_window_view.h"

namespace kiv::tilt::win32 {

namespace {

std::unique_ptr<TiltWindow> makeTiltWindow(WindowView& view, TiltActions& actions) {
    return std::unique_ptr<TiltWindow>(new (std::nothrow) TiltWindow(view, actions));
}

}  // namespace

int runTiltProcess(std::string_view commandLine, TiltWindowFactory makeWindow) {
    // Both engines use the same quit switches and the same one-instance rule, each under its own title.
    win::StartLock startLock(kTiltStartLock);
    const HWND running = FindWindowA(kTiltWindowClass, kTiltWindowTitle);
    switch (common::startActionFor(commandLine, running != nullptr)) {
        case common::StartAction::QuitRunningInstance:
            // Without a running engine this posts to this thread's own queue, and the start simply ends.
            PostMessageA(running, WM_QUIT, 0, 0);
            return 0;
        case common::StartAction::Exit:
            return 0;
        case common::StartAction::Run:
            break;
    }

    Win32WindowView view;
    Win32TiltActions actions;
    const std::unique_ptr<TiltWindow> window = (makeWindow ? makeWindow : &makeTiltWindow)(view, actions);
    if (!window) return 0;
    // A window that could not be made shows itself as the raw-input registration's failure.
    window->create();
    startLock.release();
    window->followMiceList();
    window->registerRawInput();

    return win::runMessageLoopA();
}

}  // namespace kiv::tilt::win32
