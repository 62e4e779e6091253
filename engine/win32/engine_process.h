// The engine program's frame: single instance and quit switch, the hidden window, the threads, the message
// loop.
#pragma once

#include <memory>
#include <string_view>

#include "engine/scroll_engine.h"
#include "engine_observer.h"
#include "engine_window.h"
#include "qpc_clock.h"
#include "run_worker.h"
#include "settings_store.h"
#include "win32_delivery.h"

namespace kiv::engine::win32 {

// Everything the engine shares between its threads. It lives as long as the process: run workers are never
// waited for, so nothing they use may go away before the process ends.
struct EngineServices {
    EngineServices(EngineObserver* engineObserver, const DeviceProfile* alsoServeForTests) noexcept
        : observer(engineObserver),
          engine(alsoServeForTests),
          runs(engine, clock, delivery, engineObserver),
          settings(engine),
          watcher(settings) {}

    EngineObserver* observer;
    ScrollEngine engine;  // its construction fills the profile table
    QpcClock clock;
    Win32Delivery delivery;
    RunWorker runs;
    SettingsStore settings;
    SettingsWatcher watcher;
};

// Makes the engine window; the program makes a plain EngineWindow, the replay driver of the tests its own
// kind.
using EngineWindowFactory = std::unique_ptr<EngineWindow> (*)(EngineServices& services);

// What the test programs built on the engine change in it; the program itself passes none.
struct EngineTestHooks {
    EngineWindowFactory makeWindow = nullptr;
    EngineObserver* observer = nullptr;
    const DeviceProfile* alsoServe = nullptr;  // one more device the engine takes reports of
};

// The whole life of the engine program for the command-line text after the program name; returns its exit
// code.
int runEngineProcess(std::string_view commandLine, const EngineTestHooks& hooks = {});

}  // namespace kiv::engine::win32
