// Real input for the Wine tests: X pointer and key events that Wine turns into the input of its own devices.
//
// Under Xvfb there is no window manager. Wine hands the events of its X display to the Wine window under the
// pointer: wheel turns, buttons and motion become raw input from Wine's virtual HID mouse
// ("\\?\HID#VID_845E&PID_0001#..."), also for windows that registered with RIDEV_INPUTSINK in other
// processes; with the pointer over no Wine window nothing arrives at all. Key events reach the foreground
// window only while the pointer is over it. SetForegroundWindow works from any process under Wine; neither
// xdotool windowfocus nor windowactivate (no window manager) changes Wine's foreground window.
//
// Tests that send X input, and tests whose programs take input from Wine's virtual mouse, hold the CTest
// resource lock kiv_x_input or run alone, so that no test's pointer or wheel lands in another's.
#pragma once

#include <windows.h>

#include <chrono>
#include <string>

namespace kiv::win::testing {

// Where Wine finds xdotool: the Unix program through the drive that maps the root of the file system.
inline constexpr char kXdotool[] = "Z:\\usr\\bin\\xdotool";

// Moves the X pointer to a point of the screen and waits until Wine reports it there, which it does only
// over a window of its own; false when it has not within limit.
bool movePointerTo(POINT to, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Makes window the foreground window and moves the X pointer to its centre, so that X pointer and key
// events reach it; false when either has not taken effect within limit.
bool focusForXInput(HWND window, std::chrono::milliseconds limit = std::chrono::seconds(5));

// Whether the test runs under Wine, whose X display xdotool can drive; on Windows itself a test of real X
// input is skipped.
bool xInputAvailable();

// A left click at a point of the screen through SendInput, the point travelling with each event, as the
// user's click arrives: the button's down and up go to the window under the point.
void clickAt(POINT at);

// Starts a Unix program (its path through the Z: drive) with the given command line, its own name first; it
// runs on the test's X display. As xdotool: false when it could not be started, and nothing more is known.
bool startUnixProgram(const std::string& program, const std::string& commandLine);

// Starts xdotool on the test's X display with the given arguments, e.g. "click --repeat 3 --delay 10 5".
// Wine starts a Unix program but can neither wait for it nor read its exit code, so the caller waits for
// the effect; false when it could not be started.
bool xdotool(const std::string& arguments);

}  // namespace kiv::win::testing
