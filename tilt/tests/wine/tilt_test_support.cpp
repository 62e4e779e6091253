/*
 * Starts and commands two helper processes for the tests: the fixture, which owns the target
 * windows, and the driver, which runs the engine. Each start opens a shared record named after the
 * child's process id; after that, commands go out as window messages and what happened is read
 * back from the record. A command that expects an answer needs both a reply within 5 s and the
 * right value in it. Start has to come first, and a scene must be built before its windows can be
 * focused or looked up. Fixture::settle keeps its read position between calls, so an event is
 * returned once.
 */
#include "tilt_test_support.h"

#include <cstring>
#include <sstream>

#include "win/testing/single_instance.h"
#include "win/testing/wait_for_start.h"
#include "win/testing/x_input.h"

namespace kiv::tilt::testing {

// The returned index is what later calls pass as parent. The fixture creates windows in this order
// and refuses a parent that does not come before its child.
int Scene::add(const char* className, int parent, DWORD style, int x, int y, int width, int height) {
    const auto index = static_cast<int>(request_.count);
    WindowSpec& spec = request_.windows[request_.count++];
    // A longer name is cut; the fixture itself writes a terminator into the last place before it
    // uses the name.
    std::strncpy(spec.className, className, kSceneClassChars - 1);
    spec.parent = parent;
    spec.style = style;
    spec.x = x;
    spec.y = y;
    spec.width = width;
    spec.height = height;
    return index;
}

Event scroll(HWND target, WPARAM code, HWND lParam) {
    return {WM_HSCROLL, reinterpret_cast<std::uint64_t>(target), code,
            reinterpret_cast<std::uint64_t>(lParam)};
}

// The sequence is repeated as a whole: times(2, {a, b}) gives a b a b, not a a b b. An n of 0 or
// less gives no events.
std::vector<Event> times(int n, std::vector<Event> events) {
    std::vector<Event> all;
    for (int i = 0; i < n; ++i) all.insert(all.end(), events.begin(), events.end());
    return all;
}

std::vector<Event> operator+(std::vector<Event> a, const std::vector<Event>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

std::vector<Event> scrollsOf(const std::vector<Event>& events) {
    std::vector<Event> scrolls;
    for (const Event& e : events)
        if (e.message == WM_HSCROLL) scrolls.push_back(e);
    return scrolls;
}

std::string describe(const std::vector<Event>& events) {
    std::ostringstream out;
    // std::hex stays in force on the stream, so every number after it is hexadecimal too.
    for (const Event& e : events)
        out << "\n  message 0x" << std::hex << e.message << " window 0x" << e.window << " wParam 0x"
            << e.wParam << " lParam 0x" << e.lParam;
    return out.str();
}

::testing::AssertionResult Fixture::start() {
    process_ = ChildProcess::start(siblingProgram("KivTiltFixture.exe"), "");
    // A new process writes a new log, so reading starts again at its first event.
    read_ = 0;
    char name[64];
    fixtureLogName(process_.pid(), name);
    auto up = win::testing::waitForStart(process_, "the fixture KivTiltFixture.exe",
                                         [&] { return log_.open(name) && log_->ready.load() == 1; });
    // The fixture sets ready only after it has stored its thread and control window, so the handle
    // read here is valid.
    if (up) control_ = reinterpret_cast<HWND>(log_->control);
    return up;
}

void Fixture::stop() {
    if (!process_) return;
    // Destroying the control window makes the fixture post its quit message, which ends its
    // message loop.
    PostMessageA(control_, WM_CLOSE, 0, 0);
    process_.waitExit(10s);
}

bool Fixture::build(const Scene& scene) {
    // The structure wants a pointer to non-const data; the fixture copies the request and does not
    // write to it.
    COPYDATASTRUCT data{kSceneCopyData, sizeof(SceneRequest), const_cast<SceneRequest*>(&scene.request())};
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(control_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                             5000, &result) ||
        result != TRUE)
        return false;
    // Drops what building the scene made the windows record, so that the test's next settle
    // returns only its own events.
    settle();
    return true;
}

HWND Fixture::window(int index) const {
    // The fixture clears all handles before it builds, so after a failed build the windows it did
    // not reach are null.
    return reinterpret_cast<HWND>(log_->windows[index]);
}

DWORD Fixture::thread() const {
    return log_->thread;
}

bool Fixture::focus(int index) {
    DWORD_PTR result = 0;
    // A negative index turns into a huge WPARAM, which the fixture answers with 0 as out of range.
    return SendMessageTimeoutA(control_, kFocusMessage, static_cast<WPARAM>(index), 0, SMTO_ABORTIFHUNG, 5000,
                               &result) &&
           result == 1;
}

bool Fixture::foreground() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(control_, kForegroundMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) &&
           result == 1;
}

// All the fixture's windows belong to one thread, which takes posted messages in order, so once
// the marker is in the log, everything posted before it has been handled. With read_ at 5, scrolls
// at 5 and 6 and the marker at 7, two events are returned and read_ stays at 7; the next call
// passes over that old marker because its number differs.
std::vector<Event> Fixture::settle() {
    const WPARAM marker = ++marker_;
    PostMessageA(control_, kMarkerMessage, marker, 0);
    std::vector<Event> events;
    const bool seen = waitUntil([&] {
        for (; read_ < log_->count.load(); ++read_) {
            const Event& e = log_->events[read_];
            if (e.message != kMarkerMessage)
                events.push_back(e);
            else if (e.wParam == marker)
                return true;
        }
        return false;
    });
    if (!seen) events.push_back({kMarkerMessage, 0, 0, 0});  // shows as a failure in any comparison
    return events;
}

bool placeCursor(POINT at) {
    SetCursorPos(at.x, at.y);
    return waitUntil([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
    });
}

RECT screenRect(HWND window) {
    RECT r{};
    GetWindowRect(window, &r);
    return r;
}

POINT pointIn(HWND window, int dx, int dy) {
    const RECT r = screenRect(window);
    return {r.left + dx, r.top + dy};
}

bool setRepeatCount(int characters) {
    // SPIF_SENDCHANGE announces the change to other windows, which Driver::setRepeatCount
    // deliberately does not do.
    return SystemParametersInfoA(SPI_SETWHEELSCROLLCHARS, static_cast<UINT>(characters), nullptr,
                                 SPIF_SENDCHANGE) != FALSE;
}

HWND findTiltEngine() {
    return FindWindowA(kEngineClass, kTiltTitle);
}

void quitTiltEngine() {
    win::testing::SingleInstanceProgram{siblingProgram("KivTilt.exe"), kEngineClass, kTiltTitle}.quitAll();
}

RecordEntry mouseRecord(std::uint16_t buttonData, const char* device, std::uint16_t buttonFlags) {
    RecordEntry record;
    record.buttonFlags = buttonFlags;
    record.buttonData = buttonData;
    std::strncpy(record.deviceName, device, kRecordNameChars - 1);
    return record;
}

::testing::AssertionResult Driver::start(const std::string& arguments, bool expectWindow) {
    // An engine window still there (one that is going away, on a slow machine) would make the driver's
    // start end at once, as a second engine's does.
    if (expectWindow && !waitUntil([] { return findTiltEngine() == nullptr; }, win::testing::kStartLimit))
        return ::testing::AssertionFailure() << "a tilt engine window of another process stays";
    process_ = ChildProcess::start(siblingProgram("KivTiltReplay.exe"), arguments);
    char name[64];
    driverLogName(process_.pid(), name);
    // Called again until it holds: the log is opened once and kept, and the window must belong to
    // this process, since another engine's window has the same class and title.
    return win::testing::waitForStart(process_, "the driver KivTiltReplay.exe", [&] {
        if (!log_ && !log_.open(name)) return false;
        if (!expectWindow) return true;
        window_ = findTiltEngine();
        DWORD pid = 0;
        GetWindowThreadProcessId(window_, &pid);
        return window_ && pid == process_.pid();
    });
}

bool Driver::send(const std::vector<RecordEntry>& records) {
    COPYDATASTRUCT data{kRecordCopyData, static_cast<DWORD>(records.size() * sizeof(RecordEntry)),
                        const_cast<RecordEntry*>(records.data())};
    DWORD_PTR result = 0;
    // WM_COPYDATA has to be sent, not posted: the records need to stay valid only until the call
    // returns.
    return SendMessageTimeoutA(window_, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG,
                               5000, &result) &&
           result == TRUE;
}

bool Driver::hold() {
    // Posted, because the handler does not return before the release; a sent message would wait
    // for it.
    if (!PostMessageA(window_, kHoldMessage, 0, 0)) return false;
    return waitUntil([&] { return log_->held.load() == 1; });
}

bool Driver::release() {
    // The driver clears release just before it sets held, so calling this before hold has returned
    // true could lose the request.
    log_->release.store(1);
    return waitUntil([&] { return log_->held.load() == 0; });
}

bool Driver::setRepeatCount(int characters) {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window_, kSetRepeatCountMessage, static_cast<WPARAM>(characters), 0,
                               SMTO_ABORTIFHUNG, 5000, &result) &&
           result == TRUE;
}

bool Driver::readRegistration() {
    DWORD_PTR result = 0;
    return SendMessageTimeoutA(window_, kReadRegistrationMessage, 0, 0, SMTO_ABORTIFHUNG, 5000, &result) &&
           result == TRUE;
}

HWND stageUnderPointer(Fixture& fixture, const char* focusClass, DWORD style) {
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 200, 200, 600, 400);
    const int focus = scene.add(focusClass, frame, kChild | style, 0, 0, 600, 400);
    // The order matters: the windows must exist before the focus, and the pointer moves last. The
    // offset (300, 200) is the middle of the 600 x 400 window, at (500, 400) on the screen.
    if (!fixture.build(scene) || !fixture.focus(focus) || !waitUntil([&] { return fixture.foreground(); }) ||
        !win::testing::movePointerTo(pointIn(fixture.window(focus), 300, 200)))
        return nullptr;
    return fixture.window(focus);
}

bool hasHorizontalWheel(const std::vector<Event>& events, short delta) {
    // The delta is the signed high word of wParam, so a negative one compares correctly.
    for (const Event& e : events)
        if (e.message == WM_MOUSEHWHEEL && GET_WHEEL_DELTA_WPARAM(e.wParam) == delta) return true;
    return false;
}

}  // namespace kiv::tilt::testing
