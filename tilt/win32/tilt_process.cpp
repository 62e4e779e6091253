#include "tilt_process.h"

#include <new>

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
    if (!win::engineStartRuns(commandLine, kTiltWindowClass, kTiltWindowTitle)) return 0;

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
