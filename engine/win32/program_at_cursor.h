// The program of the window under the cursor, looked up when a burst is about to start a run, for the list of
// programs in which high-speed scrolling stays off.
#pragma once

#include <windows.h>

#include <string>

#include "common/excluded_programs.h"
#include "win/handles.h"

namespace kiv::engine {
using common::ExcludedPrograms;
}  // namespace kiv::engine

namespace kiv::engine::win32 {

// Used by the engine's UI thread only. It keeps the program it looked up last: a user flicks over the same
// window again and again, and asking the system for a program's path costs several calls into it. The
// process stays open while it is kept, so its id cannot pass to another process in the meantime; a window of
// the same process id is therefore of the same program.
class ProgramLookup {
  public:
    // Whether the program file of window's process is on the list. A window whose process cannot be opened or
    // named (it ended, the system refuses) is not excluded: the run starts as it would without the list.
    bool excluded(HWND window, const ExcludedPrograms& list) noexcept;
    // The same for the window at a point of the screen; an empty list costs no system call.
    bool excludedAt(POINT at, const ExcludedPrograms& list) noexcept;

  private:
    bool lookUp(DWORD processId) noexcept;

    DWORD processId_ = 0;
    win::unique_handle process_;
    std::u16string path_;
};

}  // namespace kiv::engine::win32
