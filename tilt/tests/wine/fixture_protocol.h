// What the tilt engine's Wine tests, the fixture program and the test driver exchange.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>

namespace kiv::tilt::testing {

// The fixture's hidden control window.
inline constexpr char kFixtureControlClass[] = "KivTiltFixtureControl";
// WM_COPYDATA to the control window with this dwData carries a SceneRequest: the fixture destroys the windows
// of the previous scene, builds the new one, writes the handles into its log and answers TRUE.
inline constexpr ULONG_PTR kSceneCopyData = 0x4B495453;
// Sent to the control window: wParam is the index of the scene window that gets the focus of the fixture's
// thread; the answer is 1 when GetFocus then names it.
inline constexpr UINT kFocusMessage = WM_APP + 0x41;
// Sent to the control window: the stage (or the scene's first top-level window) becomes the foreground
// window; the answer is 1 when it is.
inline constexpr UINT kForegroundMessage = WM_APP + 0x42;
// Posted to the control window: logged as an event with wParam, after everything posted to the fixture before
// it.
inline constexpr UINT kMarkerMessage = WM_APP + 0x43;

inline constexpr std::size_t kMaxSceneWindows = 48;
inline constexpr std::size_t kSceneClassChars = 64;

// Parents of a scene's outermost windows: the stage, a borderless window over the whole screen that the
// fixture makes once, or none.
inline constexpr std::int32_t kOnStage = -1;
inline constexpr std::int32_t kTopLevel = -2;
inline constexpr char kStageClass[] = "KivTiltStage";

// One window of a scene. A window on the stage is placed at screen coordinates, a child in its parent's
// client area, which for the scene's borderless windows is the parent's whole rectangle. "#32770" makes a
// dialog box from a template.
struct WindowSpec {
    char className[kSceneClassChars] = {};
    std::int32_t parent = kOnStage;
    std::uint32_t style = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
};

struct SceneRequest {
    std::uint32_t count = 0;
    WindowSpec windows[kMaxSceneWindows];
};

// The fixture's log, in shared memory named by fixtureLogName(pid).
struct FixtureLog {
    struct Event {
        std::uint32_t message;  // WM_HSCROLL, WM_KEYDOWN, WM_KEYUP, WM_MOUSEHWHEEL or kMarkerMessage
        std::uint64_t window;   // the window that received it (0 for a marker)
        std::uint64_t wParam;
        std::uint64_t lParam;

        friend bool operator==(const Event&, const Event&) = default;
    };
    static constexpr std::uint32_t kMaxEvents = 8192;

    std::atomic<std::uint32_t> ready;  // 1 once the control window exists
    std::uint32_t thread;              // the fixture's UI thread
    std::uint64_t control;
    std::uint64_t windows[kMaxSceneWindows];  // the current scene's handles, by index
    std::atomic<std::uint32_t> count;
    Event events[kMaxEvents];
};

inline void fixtureLogName(DWORD pid, char (&name)[64]) {
    wsprintfA(name, "KivTiltFixtureLog-%lu", pid);
}

// The test driver: WM_COPYDATA to its engine window with this dwData carries an array of RecordEntry, each
// handed in turn to the window's WM_INPUT handling, which reads it and its device's name as the system's.
inline constexpr ULONG_PTR kRecordCopyData = 0x4B495452;
// Sent to the driver's engine window: SPI_SETWHEELSCROLLCHARS to wParam inside the driver, broadcast to
// nobody.
inline constexpr UINT kSetRepeatCountMessage = WM_APP + 0x51;
// Posted to the driver's engine window: its thread stops handling messages, as on a busy or paging machine,
// until the test sets release in the log (10 s at most). Raw input queues meanwhile.
inline constexpr UINT kHoldMessage = WM_APP + 0x52;
// Sent to the driver's engine window: what the driver's process has registered for raw input, as the system
// tells it (GetRegisteredRawInputDevices), into the log.
inline constexpr UINT kReadRegistrationMessage = WM_APP + 0x53;
inline constexpr std::size_t kRecordNameChars = 300;

struct RecordEntry {
    std::uint32_t type = RIM_TYPEMOUSE;
    std::uint16_t buttonFlags = 0;
    std::uint16_t buttonData = 0;
    std::uint32_t recordSize = 0;  // the size the system gives for the record; 0: a whole RAWINPUT
    char deviceName[kRecordNameChars] = {};
};

// The driver's log, in shared memory named by driverLogName(pid).
struct DriverLog {
    // Every mouse record that reached the engine window through WM_INPUT, as the system delivered it.
    struct Record {
        std::uint16_t buttonFlags;
        std::uint16_t buttonData;
        char deviceName[128];
    };
    struct Delivery {
        std::uint32_t path;  // TiltPath
        std::uint64_t underCursor;
        std::uint64_t focus;
        std::uint64_t focusAfter;  // GetFocus of the engine's thread once the delivery has returned
    };
    // One raw-input registration of the driver's process.
    struct Registration {
        std::uint16_t usagePage;
        std::uint16_t usage;
        std::uint32_t flags;
        std::uint64_t target;
    };
    static constexpr std::uint32_t kMaxRecords = 1024;
    static constexpr std::uint32_t kMaxRegistrations = 4;
    static constexpr std::uint32_t kMaxDeliveries = 256;

    std::atomic<std::uint32_t> records;
    std::atomic<std::uint32_t> handled;  // RecordEntry handled
    std::atomic<std::uint32_t> deliveries;
    std::atomic<std::int32_t> joins;  // successful joins of another thread's input
    std::atomic<std::int32_t> leaves;
    std::atomic<std::uint32_t> registrations;  // as the system told them at the last kReadRegistrationMessage
    Registration registration[kMaxRegistrations];
    Record record[kMaxRecords];
    Delivery delivery[kMaxDeliveries];
    std::atomic<std::uint32_t> held;  // 1 while kHoldMessage holds the engine window's thread
    std::atomic<std::uint32_t> release;
};

inline void driverLogName(DWORD pid, char (&name)[64]) {
    wsprintfA(name, "KivTiltReplayLog-%lu", pid);
}

}  // namespace kiv::tilt::testing
