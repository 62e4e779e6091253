// What the tilt engine's Wine tests share: the fixture process and its scenes, the cursor, the repeat count.
#pragma once

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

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
    ::testing::AssertionResult start();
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

inline constexpr char kEngineClass[] = "ORVA_MOU_WHEELSCROLL";
inline constexpr char kTiltTitle[] = "ORVA_MOU_HW4E31";
inline constexpr char kScrollTitle[] = "ORVA_MOU_QSC4E31";
inline constexpr char kSupportedMouse[] =
    "\\\\?\\HID#VID_0B7C&PID_4E08&MI_01&Col01#8&2a1b3c4d&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";
inline constexpr char kOtherMouse[] =
    "\\\\?\\HID#VID_046D&PID_C077#7&1f2e3d4c&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}";

HWND findTiltEngine();
// Ends every tilt engine left over by a failed test: the quit switch first.
void quitTiltEngine();

// A mouse record for the test driver: a tilt of a supported mouse unless told otherwise.
RecordEntry mouseRecord(std::uint16_t buttonData, const char* device = kSupportedMouse,
                        std::uint16_t buttonFlags = RI_MOUSE_HWHEEL);

// The test driver, KivTiltReplay: the engine program with a record input and a log.
class Driver {
  public:
    // Starts it with the given command line and waits for its engine window (or, for a window that cannot be
    // made, for its log only).
    ::testing::AssertionResult start(const std::string& arguments = "", bool expectWindow = true);
    // Hands the records to the engine window one after the other; they are handled when this returns.
    bool send(const std::vector<RecordEntry>& records);
    // Changes the system's horizontal-wheel scroll characters inside the driver's process, telling nobody.
    bool setRepeatCount(int characters);
    // Holds the engine window's thread (kHoldMessage) until release, 10 s at most; false when the hold has
    // not begun.
    bool hold();
    // Lets the held thread go; false when it has not gone back to its messages.
    bool release();
    // Has the driver log what its process has registered for raw input, as the system tells it.
    bool readRegistration();
    const DriverLog& log() const { return *log_.get(); }
    ChildProcess& process() { return process_; }
    HWND window() const { return window_; }

  private:
    ChildProcess process_;
    SharedRecord<DriverLog> log_;
    HWND window_ = nullptr;
};

// A frame with one window of a class and style under the X pointer, the fixture's focus, in the foreground,
// where X pointer and wheel events reach it; nothing when that did not come about.
HWND stageUnderPointer(Fixture& fixture, const char* focusClass, DWORD style);
// Whether the events hold the system's own horizontal-wheel message of a delta.
bool hasHorizontalWheel(const std::vector<Event>& events, short delta);

// Moves the cursor and waits until the system reports it there.
bool placeCursor(POINT at);
// A point of a window at an offset from its top left corner, in screen coordinates.
POINT pointIn(HWND window, int dx, int dy);
RECT screenRect(HWND window);

}  // namespace kiv::tilt::testing
