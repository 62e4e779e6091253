// The tilt engine program's frame: single instance and quit switch, the hidden window, the message loop.
#pragma once

#include <memory>
#include <string_view>

#include "tilt_window.h"

namespace kiv::tilt::win32 {

// Makes the engine window over the system's view and actions; the program makes a plain TiltWindow, the test
// driver its own kind.
using TiltWindowFactory = std::unique_ptr<TiltWindow> (*)(WindowView& view, TiltActions& actions);

// The whole life of the engine program for the command-line text after the program name; returns its exit
// code.
int runTiltProcess(std::string_view commandLine, TiltWindowFactory makeWindow = nullptr);

}  // namespace kiv::tilt::win32
