/*
 * Builds the services that the window, the run workers and the settings watcher share, brings them
 * up in a fixed order and then stays in the message loop. A start that is refused or lacks memory
 * returns 0 before the loop.
 */
#include "engine_process.h"

#include <windows.h>

#include <new>

#include "win/message_loop.h"
#include "win/start_lock.h"

namespace kiv::engine::win32 {

namespace {

std::unique_ptr<EngineWindow> makeEngineWindow(EngineServices& services) {
    return std::unique_ptr<EngineWindow>(
        new (std::nothrow) EngineWindow(services.engine, services.runs, services.clock, services.observer));
}

}  // namespace

int runEngineProcess(std::string_view commandLine, const EngineTestHooks& hooks) {
    // Never freed: a run's worker may still be ticking while the process ends.
    auto* services = new (std::nothrow) EngineServices(hooks.observer, hooks.alsoServe);
    if (!services) return 0;

    win::StartLock startLock(kEngineStartLock);
    if (!win::engineStartRuns(commandLine, kEngineWindowClass, kEngineWindowTitle)) return 0;

    optOutOfTimerResolutionThrottling();

    std::unique_ptr<EngineWindow> window =
        (hooks.makeWindow ? hooks.makeWindow : &makeEngineWindow)(*services);
    if (!window) return 0;
    window->create();
    startLock.release();
    services->clock.start();
    window->registerRawInput();
    window->hide();
    // Must come before the watcher: its thread only opens the settings key and ends if there is
    // none, while this call creates a missing key.
    services->settings.loadSettings();
    services->watcher.start();

    return win::runMessageLoopA();
}

}  // namespace kiv::engine::win32
