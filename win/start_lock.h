// Held by a starting program from before it looks for its running instance until its own window exists.
// Looking for the window alone leaves open the time between the lookup and the window's creation: two starts
// at the same moment (a logon and the user, or two launchers) could both find nothing and both run. Under the
// lock, the second start looks only once the first has its window.
#pragma once

#include <windows.h>

#include <string_view>

#include "win/handles.h"

namespace kiv::win {

class StartLock {
  public:
    // Waits up to 10 s for the lock of this name (in the session's namespace). A start that still holds it
    // then is stuck; this one goes on without it, as it would without the lock. A holder that ended
    // without releasing it leaves it to this one.
    explicit StartLock(const wchar_t* name) noexcept;
    ~StartLock() { release(); }
    StartLock(const StartLock&) = delete;
    StartLock& operator=(const StartLock&) = delete;

    bool held() const noexcept { return held_; }
    // Once the program's window exists (or the start ends without one).
    void release() noexcept;

  private:
    unique_handle mutex_;
    bool held_ = false;
};

// What a start of either engine does under its lock, from its command line and whether its window (class and
// title) exists: a quit switch posts the quit message to the running instance and ends this start, a start
// while one runs ends, and any other start runs. True when this start is to become the engine.
bool engineStartRuns(std::string_view commandLine, const char* windowClass, const char* windowTitle) noexcept;

}  // namespace kiv::win
