// What the tilt engine's Wine tests share: the fixture process and its scenes, the cursor, the repeat count.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "fixture_protocol.h"
#include "win/testing/child_process.h"
#include "win/testing/shared_record.h"
#include "win/testing/wait.h"

namespace kiv::tilt::testing {

using namespace std::chrono_literals;
using win::testing::ChildProcess;
using win::testing::runToEnd;
using win::testing::SharedRecord;
using win::testing::siblingProgram;
using win::testing::waitUntil;

inline constexpr DWORD kTop = WS_POPUP | WS_VISIBLE;
inline constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
inline constexpr DWORD kHorizontalBar = kChild | SBS_HORZ;
inline constexpr DWORD kVerticalBar = kChild | SBS_VERT;

// A tree of windows for the fixture to build, described by index.
class Scene {
  public:
    // Returns the new window's index; parent kOnStage puts it on the fixture's stage at screen coordinates,
    // kTopLevel makes a top-level window there.
    int add(const char* className, int parent, DWORD style, int x, int y, int width, int height);
    const SceneRequest& request() const noexcept { return request_; }

  private:
    SceneRequest request_;
};

using Event = FixtureLog::Event;
Event scroll(HWND target, WPARAM code, HWND lParam = nullptr);
// The events repeated n times.
std::vector<Event> times(int n, std::vector<Event> events);
std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b);
// Only the WM_HSCROLL events.
std::vector<Event> scrollsOf(const std::vector<Event>& events);
std::string describe(const std::vector<Event>& events);

// The fixture program: a process of its own whose windows record what they receive.
class Fixture {
  public:
    bool start();
    // Closes the fixture's windows and waits for its end.
    void stop();

    // Builds a scene in place of the previous one; false when the fixture could not.
    bool build(const Scene& scene);
    HWND window(int index) const;
    DWORD thread() const;
    // The focus of the fixture's thread, and the foreground window of the desktop.
    bool focus(int index);
    bool foreground();

    // The events recorded since the previous call, once everything posted to the fixture before this call has
    // been handled.
    std::vector<Event> settle();

  private:
    ChildProcess process_;
    SharedRecord<FixtureLog> log_;
    HWND control_ = nullptr;
    std::uint32_t read_ = 0;
    WPARAM marker_ = 0;
};

// Moves the cursor and waits until the system reports it there.
bool placeCursor(POINT at);
// A point of a window at an offset from its top left corner, in screen coordinates.
POINT pointIn(HWND window, int dx, int dy);
RECT screenRect(HWND window);

// The system's horizontal-wheel scroll characters, changed for every program (WM_SETTINGCHANGE is broadcast).
bool setRepeatCount(int characters);

}  // namespace kiv::tilt::testing
