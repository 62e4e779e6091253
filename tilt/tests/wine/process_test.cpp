// KivTilt as a program and the engine process around the delivery: single instance and quit switches (both
// engines), the hidden window and its messages, the raw-input failure box, the coexistence rule, the repeat
// count, and records played through the engine window into the fixture's windows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tilt/tilt_delivery.h"
#include "tilt_test_support.h"
#include "win/testing/single_instance.h"
#include "win/testing/stand_in_window.h"

using namespace kiv::tilt;
using namespace kiv::tilt::testing;
using kiv::win::testing::StandInWindow;

namespace {

// Both paths are worked out before main runs. kTilt is started as a program and is also opened as
// a plain resource file in the manifest test.
const std::string kTilt = siblingProgram("KivTilt.exe");
const std::string kScroll = siblingProgram("KivScroll.exe");

// Both engines register the same window class, so the title is what tells one from the other. The
// result is null while the hyper-scroll engine has no window.
HWND findScrollEngine() {
    return FindWindowA(kEngineClass, kScrollTitle);
}

// The engine allows one instance at a time, so each test begins and ends by quitting whatever
// runs. A leftover would make the test's own start end at once, and findTiltEngine would then
// return the leftover's window.
class TiltProcess : public ::testing::Test {
  protected:
    void SetUp() override { quitTiltEngine(); }
    void TearDown() override { quitTiltEngine(); }

    // A started process has no window yet, so this waits until it can be found; tests may then use
    // findTiltEngine without waiting again. The checks here are EXPECTs, so a failed start is
    // reported but still returns to the caller.
    ChildProcess startEngine() {
        auto engine = ChildProcess::start(kTilt, "");
        EXPECT_TRUE(engine);
        EXPECT_TRUE(waitUntil([] { return findTiltEngine() != nullptr; }))
            << "the engine window did not appear";
        return engine;
    }
};

TEST_F(TiltProcess, SecondStartEndsAtOnceAndTheFirstKeepsRunning) {
    auto first = startEngine();
    const HWND window = findTiltEngine();
    // A start that finds another instance also ends with 0, so the exit code alone proves little.
    // The unchanged window handle shows that the first instance was neither ended nor replaced.
    EXPECT_EQ(runToEnd(kTilt, ""), DWORD{0});
    EXPECT_TRUE(first.running());
    EXPECT_EQ(findTiltEngine(), window);
    for (const char* quit : {"q", "/q"}) {
        EXPECT_EQ(runToEnd(kTilt, quit), DWORD{0}) << quit;
        EXPECT_EQ(first.waitExit(), DWORD{0}) << quit;
        EXPECT_EQ(findTiltEngine(), nullptr) << quit;
        // Gives the next switch a running engine to quit. The one started in the last round is
        // ended by TearDown.
        first = startEngine();
    }
}

TEST_F(TiltProcess, AStartWhileAnotherIsMakingItsWindowEndsAtOnce) {
    // The shared check is given KivTiltReplay.exe, not KivTilt.exe, together with the class and
    // title its window is known by; the next test does the same.
    kiv::win::testing::expectAStartDuringAnotherStartEndsAtOnce(
        {siblingProgram("KivTiltReplay.exe"), kEngineClass, kTiltTitle});
}

TEST_F(TiltProcess, AStartStuckBeforeItsWindowHoldsUpAnotherOnlyForAWhile) {
    kiv::win::testing::expectAStuckStartHoldsUpAnotherOnlyForAWhile(
        {siblingProgram("KivTiltReplay.exe"), kEngineClass, kTiltTitle});
}

TEST_F(TiltProcess, OnlyTheExactSwitchesPostTheQuitMessage) {
    kiv::win::testing::expectOnlyExactQuitSwitches({kTilt, kEngineClass, kTiltTitle});
}

// Having nothing to quit is no error: the exit code is still 0, and the process must not go on to
// become the engine itself.
TEST_F(TiltProcess, QuitSwitchWithoutARunningEngineLeavesNothingRunning) {
    auto start = ChildProcess::start(kTilt, "/q");
    EXPECT_EQ(start.waitExit(), DWORD{0});
    EXPECT_EQ(findTiltEngine(), nullptr);
}

TEST_F(TiltProcess, TheTwoEnginesQuitSwitchesNeverCross) {
    // SetUp quits the tilt engine only. A hyper-scroll engine left from elsewhere would make the
    // start below end at once, and the later running() checks would fail.
    runToEnd(kScroll, "/q");
    auto scroll = ChildProcess::start(kScroll, "");
    ASSERT_TRUE(waitUntil([] { return findScrollEngine() != nullptr; }));
    auto tilt = startEngine();

    // Each engine's start sees its own instance only: both run.
    EXPECT_EQ(runToEnd(kTilt, ""), DWORD{0});
    EXPECT_EQ(runToEnd(kScroll, ""), DWORD{0});
    EXPECT_TRUE(scroll.running());
    EXPECT_TRUE(tilt.running());

    EXPECT_EQ(runToEnd(kTilt, "q"), DWORD{0});
    // Waiting for the tilt engine's exit first means that its quit has taken full effect by the
    // time the other engine is checked.
    EXPECT_EQ(tilt.waitExit(), DWORD{0});
    EXPECT_TRUE(scroll.running()) << "the tilt engine's quit switch leaves the hyper-scroll engine running";
    EXPECT_NE(findScrollEngine(), nullptr);

    // The first half ended the tilt engine, so it is started again to try the opposite direction.
    tilt = startEngine();
    EXPECT_EQ(runToEnd(kScroll, "/q"), DWORD{0});
    EXPECT_EQ(scroll.waitExit(), DWORD{0});
    EXPECT_TRUE(tilt.running()) << "the hyper-scroll engine's quit switch leaves the tilt engine running";
    EXPECT_NE(findTiltEngine(), nullptr);
}

TEST_F(TiltProcess, HiddenWindowOfTheEnginesClassThatCloseEnds) {
    auto engine = startEngine();
    const HWND window = findTiltEngine();
    // The window has an ordinary top-level style but is not shown. Masking and then comparing with
    // the whole of WS_OVERLAPPEDWINDOW requires all of its style bits; testing for a nonzero
    // result would pass with just one of them.
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)) & WS_OVERLAPPEDWINDOW,
              DWORD{WS_OVERLAPPEDWINDOW});
    EXPECT_EQ(GetParent(window), nullptr);

    // With ENDSESSION_CLOSEAPP the system is asking this one program to close for a restart, for
    // instance during an update. Both messages are sent with a time limit, so an engine that hangs
    // fails the test after five seconds instead of blocking it.
    for (UINT msg : {WM_QUERYENDSESSION, WM_ENDSESSION}) {
        DWORD_PTR result = 0;
        ASSERT_TRUE(
            SendMessageTimeoutA(window, msg, TRUE, ENDSESSION_CLOSEAPP, SMTO_ABORTIFHUNG, 5000, &result));
        EXPECT_EQ(result, DWORD_PTR{1}) << "a restart request is acknowledged at once";
    }
    DWORD_PTR agrees = 0;
    // Here lParam is 0, the plain end of a session without the restart flag. The engine is still
    // running after all three messages: answering them does not end it, while the WM_CLOSE below
    // does.
    ASSERT_TRUE(SendMessageTimeoutA(window, WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 5000, &agrees));
    EXPECT_EQ(agrees, DWORD_PTR{TRUE}) << "the engine agrees to the end of the session";
    EXPECT_TRUE(engine.running());

    ASSERT_TRUE(PostMessageA(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(engine.waitExit(), DWORD{0});
    EXPECT_EQ(findTiltEngine(), nullptr);
}

TEST(TiltProgramFile, ManifestAsksForTheUsersRightsAndPerMonitorDpiAndCarriesAnIcon) {
    // Loading as a data file maps the program for its resources without running any of its code.
    const HMODULE file = LoadLibraryExA(kTilt.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(file);
    const HRSRC manifest = FindResourceA(file, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));  // RT_MANIFEST
    ASSERT_TRUE(manifest);
    // Resource data carries no terminating null, so the length has to come from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(file, manifest))),
                           SizeofResource(file, manifest));
    EXPECT_NE(text.find("<requestedExecutionLevel level=\"asInvoker\" uiAccess=\"false\"/>"),
              std::string::npos);
    EXPECT_NE(text.find(">PerMonitorV2</dpiAwareness>"), std::string::npos);
    EXPECT_NE(text.find("name=\"ORVAPC.Glidekit.KivTilt\""), std::string::npos);
    // The icon is loaded without LR_SHARED, so the test owns it and has to destroy it.
    const HICON icon = static_cast<HICON>(LoadImageA(file, MAKEINTRESOURCEA(101), IMAGE_ICON, 32, 32, 0));
    EXPECT_TRUE(icon);
    DestroyIcon(icon);
    FreeLibrary(file);
}

// The message box of a refused raw-input registration: found among the driver's windows.
struct Box {
    // The pid is filled in before the search; the window stays null until findBox has a match.
    DWORD pid = 0;
    HWND window = nullptr;
};

// Called by EnumWindows for each top-level window. It looks for a visible window of the system's
// dialog class "#32770" in the wanted process. Returning FALSE stops the search, which also makes
// EnumWindows itself return FALSE, so callers look at box.window and not at that result.
BOOL CALLBACK findBox(HWND window, LPARAM param) {
    auto& box = *reinterpret_cast<Box*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    char name[32] = {};
    GetClassNameA(window, name, sizeof name);
    if (pid != box.pid || std::string_view(name) != "#32770" || !IsWindowVisible(window)) return TRUE;
    box.window = window;
    return FALSE;
}

TEST_F(TiltProcess, RefusedRawInputIsToldInABoxAndTheEngineRunsOn) {
    Driver driver;
    ASSERT_TRUE(driver.start("--broken-window", false));
    Box box{driver.process().pid(), nullptr};
    // The box appears some time after the start, so the whole enumeration is repeated until it has
    // filled in the window.
    ASSERT_TRUE(waitUntil([&] {
        EnumWindows(&findBox, reinterpret_cast<LPARAM>(&box));
        return box.window != nullptr;
    }));
    char caption[64] = {};
    GetWindowTextA(box.window, caption, sizeof caption);
    EXPECT_STREQ(caption, "RawInput init failed!");
    char text[64] = {};
    GetDlgItemTextA(box.window, 0xFFFF, text, sizeof text);  // the box's static text
    EXPECT_STREQ(text, "RawInput Register Error.");
    // OK is there while Cancel and No are missing, so the box tells the user something and asks
    // nothing.
    EXPECT_TRUE(GetDlgItem(box.window, IDOK));
    EXPECT_FALSE(GetDlgItem(box.window, IDCANCEL));
    EXPECT_FALSE(GetDlgItem(box.window, IDNO));

    // Has the same effect as a click on OK, without moving the pointer or needing the foreground.
    PostMessageA(box.window, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(box.window); }));
    EXPECT_FALSE(driver.process().waitExit(300ms)) << "after the box the engine goes into its message loop";
}

// Records played into the engine window of the driver, delivered into the fixture's windows.
class TiltRecords : public ::testing::Test {
  protected:
    void SetUp() override {
        quitTiltEngine();
        ASSERT_TRUE(fixture.start());
        Scene scene;
        // Three panes side by side fill the frame's width of 800: the grid 400, the list 200 and
        // the edit field 200. The add calls return indices, which fixture.window turns into
        // handles once the scene is built.
        const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 800, 500);
        grid = scene.add("KivGrid", frame, kChild | WS_HSCROLL, 0, 0, 400, 500);
        list = scene.add("SysListView32", frame, kChild, 400, 0, 200, 500);
        edit = scene.add("Edit", frame, kChild | WS_HSCROLL, 600, 0, 200, 500);
        ASSERT_TRUE(fixture.build(scene));
        ASSERT_TRUE(fixture.focus(grid));
        // The pointer rests on the grid, which also has the focus, so by default the window under
        // the cursor and the focus window are the same. Tests that need them to differ move one of
        // the two.
        ASSERT_TRUE(placeCursor(pointIn(fixture.window(grid), 100, 100)));
        ASSERT_TRUE(driver.start());
    }
    void TearDown() override {
        quitTiltEngine();
        fixture.stop();
    }

    // Counts the deliveries logged so far; delivery(i) is meaningful only for i below this number.
    std::uint32_t deliveries() const { return driver.log().deliveries.load(); }
    const DriverLog::Delivery& delivery(std::uint32_t i) const { return driver.log().delivery[i]; }

    Fixture fixture;
    Driver driver;
    int grid = 0, list = 0, edit = 0;
};

TEST_F(TiltRecords, TiltsOfSupportedMiceScrollTheFocusWindowByDirection) {
    // The button data is a signed 16-bit number: 65416 is 65536 - 120, so -120 and left, and 65280
    // is -256, also left. 0 counts as right. OtherRecordsChangeNothing sends the values just
    // outside, 256 and 65279 (-257), and both are ignored.
    ASSERT_TRUE(driver.send({mouseRecord(120), mouseRecord(65416), mouseRecord(0), mouseRecord(65280)}));
    const HWND target = fixture.window(grid);
    const auto events = fixture.settle();
    // Four tilts at three lines each give twelve messages, and their order has to match the order
    // of the records.
    EXPECT_EQ(events, times(3, {scroll(target, SB_LINERIGHT)}) + times(3, {scroll(target, SB_LINELEFT)}) +
                          times(3, {scroll(target, SB_LINERIGHT)}) + times(3, {scroll(target, SB_LINELEFT)}))
        << describe(events);
    ASSERT_EQ(deliveries(), 4u);
    for (std::uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(delivery(i).path, static_cast<std::uint32_t>(TiltPath::FocusScrolls));
        EXPECT_EQ(delivery(i).focus, reinterpret_cast<std::uint64_t>(target));
        EXPECT_EQ(delivery(i).focusAfter, 0u) << "the engine's thread no longer shares the target's input";
    }
    // Each of the four deliveries joins the target's input once and leaves it once. A missing
    // leave would keep the engine's thread tied to another program's input queue.
    EXPECT_EQ(driver.log().joins.load(), 4);
    EXPECT_EQ(driver.log().leaves.load(), 4);
}

// The engine asks for the mouse records of the whole desktop, also while it is in the background, and for no
// legacy mouse messages on its own window: exactly one registration, as the system keeps it.
TEST_F(TiltRecords, RegisteredForEveryMouseRecordInTheBackgroundWithoutLegacyMessages) {
    // The system keeps raw-input registrations per process, so the list is obtained through the
    // driver and read from its log; a query made in the test's own process would not show the
    // engine's.
    ASSERT_TRUE(driver.readRegistration());
    ASSERT_EQ(driver.log().registrations.load(), 1u);
    const DriverLog::Registration& mouse = driver.log().registration[0];
    EXPECT_EQ(mouse.usagePage, 0x01) << "generic desktop";
    EXPECT_EQ(mouse.usage, 0x02) << "mouse";
    // 0x100 is RIDEV_INPUTSINK and 0x30 is RIDEV_NOLEGACY. The first needs a target window, which
    // is why the target is checked as well.
    EXPECT_EQ(mouse.flags, 0x130u) << "RIDEV_INPUTSINK | RIDEV_NOLEGACY";
    EXPECT_EQ(mouse.target, reinterpret_cast<std::uint64_t>(driver.window()));
}

TEST_F(TiltRecords, PublisherDocumentThroughTheEngine) {
    // This scene takes the place of the one from SetUp. The focus is in the document while the
    // pointer is over the collection window, so the two can be told apart in the result.
    Scene scene;
    const int frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 800, 500);
    const int document = scene.add("MSWinPub", frame, kChild, 0, 0, 500, 400);
    const int bar = scene.add("ScrollBar", document, kHorizontalBar, 0, 380, 500, 20);
    const int collection = scene.add("OIS Collection Window", frame, kChild, 500, 0, 300, 400);
    const int collectionBar = scene.add("NUIScrollbar", collection, kHorizontalBar, 0, 380, 300, 20);
    const int shell = scene.add("Shell Embedding", frame, kChild, 0, 400, 500, 100);
    const int browser =
        scene.add("Internet Explorer_Server", scene.add("KivPane", shell, kChild, 0, 0, 500, 100), kChild, 0,
                  0, 500, 100);
    ASSERT_TRUE(fixture.build(scene));
    ASSERT_TRUE(fixture.focus(document));
    ASSERT_TRUE(placeCursor(pointIn(fixture.window(collection), 100, 100)));
    ASSERT_TRUE(driver.send({mouseRecord(65416)}));
    const auto at = [&](int index) { return fixture.window(index); };
    // One step is a line message followed by SB_ENDSCROLL, both carrying the document's own scroll
    // bar. The frame gets that same bar handle too, although the bar is the document's child.
    const auto pair = [&](int target) {
        return std::vector<Event>{scroll(at(target), SB_LINELEFT, at(bar)),
                                  scroll(at(target), SB_ENDSCROLL, at(bar))};
    };
    const auto events = fixture.settle();
    // A single tilt to the left reaches four windows in this order: six messages to the frame, six
    // to the document, three to the browser control and three to the collection's scroll bar, 18
    // in all. It is still logged as one delivery.
    EXPECT_EQ(events, times(3, pair(frame)) + times(3, pair(document)) +
                          times(3, {scroll(at(browser), SB_LINELEFT)}) +
                          times(3, {scroll(at(collectionBar), SB_LINELEFT)}))
        << describe(events);
    ASSERT_EQ(deliveries(), 1u);
    EXPECT_EQ(delivery(0).path, static_cast<std::uint32_t>(TiltPath::PublisherPath));
    EXPECT_EQ(delivery(0).focusAfter, 0u);
}

TEST_F(TiltRecords, OtherRecordsChangeNothing) {
    // A device name that stops right after the product id, with nothing behind it.
    char atTheEnd[] = "\\\\?\\HID#VID_0B7C&PID_4E41";
    ASSERT_TRUE(
        driver.send({mouseRecord(120, kOtherMouse), mouseRecord(120, "\\\\?\\HID#VID_0B7C&PID_4E03#1"),
                     mouseRecord(120, atTheEnd), mouseRecord(120, kSupportedMouse, 0x0801),
                     mouseRecord(120, kSupportedMouse, RI_MOUSE_WHEEL), mouseRecord(256), mouseRecord(65279),
                     mouseRecord(120, "")}));
    // All eight records did arrive, so the zero deliveries below mean that they were turned down.
    // With no joins either, that was decided before any other thread's input was touched.
    EXPECT_EQ(driver.log().handled.load(), 8u);
    EXPECT_EQ(deliveries(), 0u);
    EXPECT_TRUE(fixture.settle().empty());
    EXPECT_EQ(driver.log().joins.load(), 0);

    // A device id written in lower case is still the supported mouse.
    ASSERT_TRUE(driver.send({mouseRecord(120, "\\\\?\\hid#vid_0b7c&pid_4e31&mi_01#8&1")}));
    EXPECT_EQ(fixture.settle(), times(3, {scroll(fixture.window(grid), SB_LINERIGHT)}));
}

// What the window reads of a record: a tilt of the supported mouse in a record the system gives shorter than
// a mouse record, or one whose device name does not fit in 255 characters, is dropped; 255 characters fit.
TEST_F(TiltRecords, ShortRecordsAndOverlongNamesAreDropped) {
    // Starts from the supported mouse's name and pads it with '0' to the wanted length, so the id
    // in front stays the same and only the length decides.
    auto named = [](std::size_t length) {
        std::string name(kSupportedMouse);
        name.resize(length, '0');
        return name;
    };
    const std::string longest = named(255), tooLong = named(256);
    RecordEntry shortOfAMouseRecord = mouseRecord(120);
    // One byte less than a full mouse record, while its contents are still a valid tilt; the next
    // entry stops one byte short of even the header.
    shortOfAMouseRecord.recordSize = sizeof(RAWINPUTHEADER) + sizeof(RAWMOUSE) - 1;
    RecordEntry shortOfAHeader = mouseRecord(120);
    shortOfAHeader.recordSize = sizeof(RAWINPUTHEADER) - 1;
    ASSERT_TRUE(driver.send({shortOfAMouseRecord, shortOfAHeader, mouseRecord(120, tooLong.c_str())}));
    EXPECT_EQ(driver.log().handled.load(), 3u);
    EXPECT_EQ(deliveries(), 0u);
    EXPECT_TRUE(fixture.settle().empty());

    // The counterpart to the dropped records: the same padded name at exactly 255 characters is
    // delivered, so it was the length and not the padding that mattered.
    ASSERT_TRUE(driver.send({mouseRecord(120, longest.c_str())}));
    EXPECT_EQ(deliveries(), 1u);
    EXPECT_EQ(fixture.settle(), times(3, {scroll(fixture.window(grid), SB_LINERIGHT)}));
}

TEST_F(TiltRecords, BlockedWindowsGetNothingWithoutAJoinAndAnEditFocusIsLeftAgain) {
    // The focus stays on the grid, which would accept scrolls. The list under the pointer is
    // enough to stop the delivery, and zero joins show that this is settled before the focus is
    // looked up.
    ASSERT_TRUE(placeCursor(pointIn(fixture.window(list), 50, 50)));
    ASSERT_TRUE(driver.send({mouseRecord(120)}));
    ASSERT_EQ(deliveries(), 1u);
    EXPECT_EQ(delivery(0).path, static_cast<std::uint32_t>(TiltPath::BlockedUnderCursor));
    EXPECT_EQ(driver.log().joins.load(), 0);

    // Now the focus itself is the blocked window. Finding that out takes a join, so there is one
    // join and one matching leave, but no message, even though this edit field has WS_HSCROLL.
    ASSERT_TRUE(fixture.focus(edit));
    ASSERT_TRUE(placeCursor(pointIn(fixture.window(edit), 50, 50)));
    ASSERT_TRUE(driver.send({mouseRecord(65416)}));
    ASSERT_EQ(deliveries(), 2u);
    EXPECT_EQ(delivery(1).path, static_cast<std::uint32_t>(TiltPath::BlockedFocus));
    EXPECT_EQ(delivery(1).focus, reinterpret_cast<std::uint64_t>(fixture.window(edit)));
    EXPECT_EQ(delivery(1).focusAfter, 0u);
    EXPECT_EQ(driver.log().joins.load(), 1);
    EXPECT_EQ(driver.log().leaves.load(), 1);
    EXPECT_TRUE(fixture.settle().empty());
}

TEST_F(TiltRecords, SettingChangeMakesTheNextTiltUseTheNewRepeatCount) {
    // The setting is changed inside the engine's process (Wine keeps a copy of the system's settings in every
    // process), without telling anyone: the engine keeps its count until WM_WININICHANGE, whatever it names.
    ASSERT_TRUE(driver.setRepeatCount(5));
    ASSERT_TRUE(driver.send({mouseRecord(120)}));
    EXPECT_EQ(fixture.settle(), times(3, {scroll(fixture.window(grid), SB_LINERIGHT)}));

    // Sent and not posted, so the engine has dealt with the change before the next tilt is played.
    // A zero return means failure or a timeout.
    const auto settingChange = [&](WPARAM wp, const char* section) {
        DWORD_PTR result = 0;
        return SendMessageTimeoutA(driver.window(), WM_WININICHANGE, wp, reinterpret_cast<LPARAM>(section),
                                   SMTO_ABORTIFHUNG, 5000, &result) != 0;
    };
    ASSERT_TRUE(settingChange(0, nullptr));
    ASSERT_TRUE(driver.send({mouseRecord(65416)}));
    EXPECT_EQ(fixture.settle(), times(5, {scroll(fixture.window(grid), SB_LINELEFT)}));

    // With a count of 12 the tilt becomes a single SB_PAGELEFT instead of twelve line messages.
    // The change is announced with an unrelated setting and section, and the engine reads its
    // count again all the same.
    ASSERT_TRUE(driver.setRepeatCount(12));
    ASSERT_TRUE(settingChange(SPI_SETMOUSESPEED, "intl"));
    ASSERT_TRUE(driver.send({mouseRecord(65416)}));
    EXPECT_EQ(fixture.settle(), std::vector<Event>{scroll(fixture.window(grid), SB_PAGELEFT)});

    ASSERT_TRUE(driver.setRepeatCount(0));
    ASSERT_TRUE(settingChange(SPI_SETWHEELSCROLLCHARS, nullptr));
    ASSERT_TRUE(driver.send({mouseRecord(120)}));
    EXPECT_TRUE(fixture.settle().empty());
    // One delivery for each of the four tilts, sent with the setting at 5 (not yet announced), 5,
    // 12 and 0.
    EXPECT_EQ(deliveries(), 4u) << "with a count of 0 tilts are still recognised";
    // Puts back the count of 3 that the other tests' expected events are built on.
    ASSERT_TRUE(driver.setRepeatCount(3));
}

TEST_F(TiltRecords, CoexistingProgramEndsTheEngineAtTheNextSupportedTiltAndNotBefore) {
    // Same class but a different title, standing beside the real match, so the search has to
    // compare both.
    StandInWindow lookAlike("PLX4E08_MOUSE_HSCROLL", "PLX4E08");
    StandInWindow other("PLX4E08_MOUSE_HSCROLL", "PLX4E08_MOUSE");
    ASSERT_TRUE(other.hwnd());
    ASSERT_TRUE(driver.send({mouseRecord(120, kOtherMouse), mouseRecord(120, kSupportedMouse, 0x0801),
                             mouseRecord(120, kSupportedMouse, RI_MOUSE_WHEEL)}));
    EXPECT_TRUE(driver.process().running()) << "records that are no tilt of a supported mouse change nothing";

    // The same engine with the same windows open now gets a real tilt, and it ends with 0 before
    // delivering anything. The driver's log is still read after the process has gone.
    ASSERT_TRUE(driver.send({mouseRecord(120)}));
    EXPECT_EQ(driver.process().waitExit(), DWORD{0});
    EXPECT_EQ(deliveries(), 0u);
    EXPECT_TRUE(fixture.settle().empty()) << "nothing is delivered for the tilt that ends the engine";
}

// The hyper-scroll engine's window has the same class and stays above every other window: the rule ends the
// tilt engine, found by class and title together, and leaves the hyper-scroll engine running.
TEST_F(TiltRecords, CoexistingProgramEndsTheTiltEngineAndNotTheHyperScrollEngine) {
    runToEnd(kScroll, "/q");
    auto scroll = ChildProcess::start(kScroll, "");
    ASSERT_TRUE(waitUntil([] { return findScrollEngine() != nullptr; }))
        << "the hyper-scroll engine's window did not appear";
    StandInWindow other("PLX4E08_MOUSE_HSCROLL", "PLX4E08_MOUSE");
    ASSERT_TRUE(other.hwnd());

    ASSERT_TRUE(driver.send({mouseRecord(120)}));
    EXPECT_EQ(driver.process().waitExit(), DWORD{0}) << "the tilt engine gave way";
    EXPECT_EQ(deliveries(), 0u);
    EXPECT_FALSE(scroll.waitExit(300ms)) << "the hyper-scroll engine was quit in the tilt engine's place";
    EXPECT_NE(findScrollEngine(), nullptr);

    // Neither SetUp nor TearDown quits the hyper-scroll engine, so the test has to end it itself.
    EXPECT_EQ(runToEnd(kScroll, "/q"), DWORD{0});
    EXPECT_EQ(scroll.waitExit(), DWORD{0});
}

TEST_F(TiltRecords, CoexistingProgramIsNotLookedForAtStart) {
    // SetUp has already started an engine. It must be gone before the second one starts, or the
    // second would find it and end at once.
    quitTiltEngine();
    ASSERT_TRUE(driver.process().waitExit());
    StandInWindow other("PLX4E08_MOUSE_HSCROLL", "PLX4E08_MOUSE");
    Driver second;
    ASSERT_TRUE(second.start());
    EXPECT_FALSE(second.process().waitExit(300ms));
    // The look-alike with another title is not the program: the engine delivers.
    DestroyWindow(other.hwnd());
    StandInWindow lookAlike("PLX4E08_MOUSE_HSCROLL", "PLX4E08");
    ASSERT_TRUE(second.send({mouseRecord(120)}));
    EXPECT_EQ(fixture.settle(), times(3, {scroll(fixture.window(grid), SB_LINERIGHT)}));
    EXPECT_TRUE(second.process().running());
}

}  // namespace
