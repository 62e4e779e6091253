// The message loop of a program's UI thread.
#pragma once

namespace kiv::win {

// Gets, translates and dispatches every message of this thread (the ANSI entry points) until the quit message
// arrives; returns that message's wParam as the program's exit code, 0 if the system fails to get a message.
int runMessageLoopA() noexcept;

}  // namespace kiv::win
