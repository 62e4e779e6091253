/*
 * Runs the tilt probe against a modelled desktop and compares its text, which explains what a tilt
 * to the right would do at the cursor, word for word. A test builds windows in a WindowModel, sets
 * focus and cursor, and calls probeTilt, which returns the engine line, the cursor line and the
 * rest of the answer as separate strings. ProbeWatch then compares successive answers, and the
 * argument tests cover the command line. Window handles in the expected text follow from the order
 * in which windows are added, so that order is part of each test.
 */
#include "tilt/tilt_probe.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_model.h"

using namespace kiv::tilt;
using namespace kiv::tilt::testing;

namespace {

// The WS_HSCROLL style bit. A focus window that carries it matches the plain scroll rule, unless
// its class is excluded first, as "Edit" is.
constexpr std::uint32_t kHScroll = 0x00100000;
// The first flag says that KivTilt is running, the second that another mouse program's window is
// open.
constexpr EngineState kRunning{true, false};
// The ending shared by answers without a key tap or a scroll message. The tests append it to the
// rule line they expect, so the wording is held in one place.
const std::string kNothingSent =
    "a tilt to the right would send nothing; the program still gets the system's own horizontal-wheel "
    "message "
    "(WM_MOUSEHWHEEL)\n";

TEST(ProbeArguments, WatchHelpOrNothing) {
    struct Case {
        std::vector<std::string_view> arguments;
        bool valid;
        bool watch;
        bool help;
    };
    // At most one argument is valid, and it must match in case and dashes: "--Watch", "-watch" and
    // "/watch" all fail. A repeated "--watch" fails too, even though it adds nothing.
    for (const auto& [arguments, valid, watch, help] :
         {Case{{}, true, false, false}, Case{{"--watch"}, true, true, false},
          Case{{"--help"}, true, false, true}, Case{{"--watch", "--watch"}, false, false, false},
          Case{{"--watch", "--help"}, false, false, false}, Case{{"-watch"}, false, false, false},
          Case{{"--Watch"}, false, false, false}, Case{{"/watch"}, false, false, false},
          Case{{"--watch", "x"}, false, false, false}, Case{{"-h"}, false, false, false},
          Case{{""}, false, false, false}}) {
        const auto options = parseProbeArguments(arguments);
        // A mismatch ends the test here, so the checks below see the expected presence. The label
        // tests for an empty list first, because arguments[0] would be undefined there.
        ASSERT_EQ(options.has_value(), valid) << (arguments.empty() ? "" : arguments[0]);
        if (options) {
            EXPECT_EQ(options->watch, watch);
            EXPECT_EQ(options->help, help);
        }
    }
}

// Gives each test a fresh desktop with one top-level window and the cursor inside it. The model
// hands out handles from 0x100 in steps of 2, so the first window a test adds is 0x102 and the
// next 0x104. Another window added in SetUp would shift the handles in the expected texts.
class Probe : public ::testing::Test {
  protected:
    void SetUp() override {
        frame = desk.add("Frame", kNoWindow, 0x16CF0000, {0, 0, 1000, 800});  // 0x100
        desk.setCursor({300, 200});
    }
    // Joins the cursor line and the answer but leaves out the engine line, which has its own test.
    // The defaults, 3 characters and a running engine, give three line steps where a scroll rule
    // matches.
    std::string probe(std::int32_t repeatCount = 3, EngineState engine = kRunning) {
        const ProbeAnswer answer = probeTilt(desk, repeatCount, engine);
        EXPECT_FALSE(desk.joined()) << "the probe leaves the join as the engine does";
        return answer.cursor + answer.answer;
    }

    WindowModel desk;
    WindowId frame = kNoWindow;
};

TEST_F(Probe, FocusWithHorizontalScrollBar) {
    const WindowId view = desk.add("Pane", frame, 0x50000000, {100, 100, 500, 400});  // 0x102
    // Pane and Grid have the same rectangle, and the cursor lookup yields the child, Grid. The
    // style 0x50300000 already contains the kHScroll bit, so the OR leaves the printed style
    // unchanged.
    desk.setFocus(kTargetThread,
                  desk.add("Grid", view, 0x50300000 | kHScroll, {100, 100, 500, 400}));  // 0x104
    EXPECT_EQ(probe(),
              "cursor at (300, 200); horizontal scroll characters: 3\n"
              "window under the cursor: 0x00000104 \"Grid\", thread 21\n"
              "  parents: 0x00000102 \"Pane\" < 0x00000100 \"Frame\"\n"
              "focus window of that thread: 0x00000104 \"Grid\", style 0x50300000\n"
              "  parents: 0x00000102 \"Pane\" < 0x00000100 \"Frame\"\n"
              "rule: the focus window has WS_HSCROLL: it is scrolled\n"
              "a tilt to the right would:\n"
              "  post 3 x WM_HSCROLL SB_LINERIGHT to 0x00000104 \"Grid\", lParam 0 (the focus window has "
              "WS_HSCROLL)\n");
    // 12 is above ten lines, so the plan is one page step instead of twelve line steps. The probe
    // runs twice here, once for the text and once for the position, which works because repeated
    // probes give equal text. If the phrase were absent, find would return npos and substr would
    // throw.
    EXPECT_EQ(probe(12).substr(probe(12).find("a tilt")),
              "a tilt to the right would:\n"
              "  post 1 x WM_HSCROLL SB_PAGERIGHT to 0x00000104 \"Grid\", lParam 0 (the focus window has "
              "WS_HSCROLL)\n");
}

TEST_F(Probe, WaysThatSendNothing) {
    const WindowId list = desk.add("SysListView32", frame, 0, {100, 100, 500, 400});  // 0x102
    EXPECT_EQ(probe(),
              "cursor at (300, 200); horizontal scroll characters: 3\n"
              "window under the cursor: 0x00000102 \"SysListView32\", thread 21\n"
              "  parents: 0x00000100 \"Frame\"\n"
              "focus window of that thread: not looked up\n"
              "rule: list views, tab controls, status bars and dialog boxes under the cursor get nothing\n" +
                  kNothingSent);
    // The class under the cursor settles this case before any thread input is joined, which is why
    // the focus window reads "not looked up" and not "none".
    EXPECT_EQ(desk.joins(), 0);

    // Renaming the same window lifts the list view exclusion, so the probe goes on to the focus
    // lookup. No focus has been set yet, hence "none".
    desk.window(list).className = "Pane";
    EXPECT_EQ(probe().substr(probe().find("focus")),
              "focus window of that thread: none\n"
              "rule: that thread has no focus window: nothing is sent\n" +
                  kNothingSent);
    // The edit box has the horizontal scroll bit, yet its class excludes it: the exclusion is
    // decided before the WS_HSCROLL rule.
    desk.setFocus(kTargetThread, desk.add("Edit", list, kHScroll));
    EXPECT_EQ(probe().substr(probe().find("rule")),
              "rule: edit boxes and list views as the focus window get nothing\n" + kNothingSent);
    // The focus is still set to the edit box, but without a join it cannot be read. The answer
    // therefore says "unknown", which is distinct from "none".
    desk.refuseJoins(true);
    EXPECT_EQ(probe().substr(probe().find("focus")),
              "focus window of that thread: unknown\n"
              "rule: the input of the window's thread cannot be joined: nothing is sent\n" +
                  kNothingSent);
    // This point lies outside the frame, so no window is found. The setting of 0 is printed in the
    // cursor line but not given as a cause, since nothing would be sent anyway.
    desk.setCursor({-5, -5});
    EXPECT_EQ(probe(0),
              "cursor at (-5, -5); horizontal scroll characters: 0\n"
              "window under the cursor: none\n"
              "focus window of that thread: unknown\n"
              "rule: the input of the window's thread cannot be joined: nothing is sent\n" +
                  kNothingSent);
}

TEST_F(Probe, KeyTapAndPublisherPage) {
    const WindowId page = desk.add("MSPPage", frame, 0, {100, 100, 500, 400});  // 0x102
    // Starts at y 400, where the page ends, and spans x 0 to 1000, so it covers the area just
    // below the page's lower edge. Its handle becomes the lParam of the scroll messages.
    desk.add("Status", frame, 0, {0, 400, 1000, 450});                 // 0x104, below the page's corner
    // Added without a rectangle, so the cursor lookup still finds the page. This window is the
    // focus and receives the messages, while the page under the cursor selects the rule: the key
    // tap and the scroll both take place.
    desk.setFocus(kTargetThread, desk.add("OperaWindowClass", page));  // 0x106
    EXPECT_EQ(
        probe(2).substr(probe(2).find("rule")),
        "rule: an \"OperaWindowClass\" focus window: the right arrow key is tapped; then \"MSPPage\" under "
        "the cursor: the focus window is scrolled\n"
        "a tilt to the right would:\n"
        "  tap the right arrow key (an \"OperaWindowClass\" focus window)\n"
        "  post 2 x WM_HSCROLL SB_LINERIGHT to 0x00000106 \"OperaWindowClass\", lParam 0x00000104 (an "
        "\"MSPPage\" under the cursor, lParam the window below its corner)\n");
}

// A key-tap window outside an "MSPPage": the rule line names the tap the engine makes, not "nothing".
TEST_F(Probe, KeyTapWithoutAScrollRuleNamesTheTap) {
    const WindowId pane = desk.add("Pane", frame, 0, {100, 100, 500, 400});  // 0x102
    struct Case {
        const char* focusClass;
        const char* why;
    };
    // The second class name is matched as an XPS viewer although it has a wrapper prefix and a
    // suffix. The reason text appears twice in the answer, in the rule line and in the tap line,
    // so both are built from the same string.
    for (const auto& [focusClass, why] :
         {Case{"OperaWindowClass", "an \"OperaWindowClass\" focus window"},
          Case{"HwndWrapper[XPSViewer.exe;;1a2b]", "an XPS viewer's focus window"}}) {
        // Each pass adds another window and moves the focus to it, so handles keep growing. The
        // comparison starts at "rule", and that part of the answer prints no handle.
        desk.setFocus(kTargetThread, desk.add(focusClass, pane));
        for (const std::int32_t n : {3, 0}) {
            const std::string answer = probe(n);
            EXPECT_EQ(answer.substr(answer.find("rule")),
                      std::string("rule: ") + why +
                          ": the right arrow key is tapped; no scroll rule matches, so no scroll message is "
                          "sent\n"
                          "a tilt to the right would:\n"
                          "  tap the right arrow key (" +
                          why +
                          ")\n"
                          "  and no scroll message: the program still gets the system's own horizontal-wheel "
                          "message (WM_MOUSEHWHEEL)\n")
                << focusClass << ", " << n << " characters: a tap does not depend on the setting";
        }
    }
}

TEST_F(Probe, NothingMatchesAndTheSystemsOwnMessageStillArrives) {
    const WindowId pane = desk.add("Pane", frame, 0, {100, 100, 500, 400});  // 0x102
    // The focus window has neither the horizontal scroll bit nor a class with a rule of its own,
    // so the search falls through to the end.
    desk.setFocus(kTargetThread, desk.add("Canvas", pane));                  // 0x104
    const std::string answer = probe();
    EXPECT_EQ(answer.substr(answer.find("rule")), "rule: no rule matches: nothing is sent\n" + kNothingSent);
}

// A setting of 0 or less is named as the reason on every path whose rule would scroll.
TEST_F(Probe, AHorizontalScrollSettingOfZeroOrLessIsNamedAsTheCause) {
    const WindowId grid = desk.add("Grid", frame, 0x50000000 | kHScroll, {100, 100, 500, 400});  // 0x102
    desk.setFocus(kTargetThread, grid);
    for (const std::int32_t n : {0, -1}) {
        const std::string answer = probe(n);
        // The rule line stays as it is for a working setting, and the cause is inserted between it
        // and the closing text. The value is printed as given, so -1 appears as -1 and is not
        // shown as 0.
        EXPECT_EQ(answer.substr(answer.find("rule")),
                  "rule: the focus window has WS_HSCROLL: it is scrolled\n"
                  "  the system's horizontal scroll setting is " +
                      std::to_string(n) +
                      " characters, so the rule sends no scroll message: set \"Horizontal Scrolling\" "
                      "(Mouse settings, Wheel) to 1 or more\n" +
                      kNothingSent)
            << n;
    }
    // 1 is the smallest setting that yields a step, so the cause line must be gone here.
    EXPECT_EQ(probe(1).find("horizontal scroll setting is"), std::string::npos);

    // A path that sends nothing anyway does not blame the setting.
    desk.window(grid).className = "Edit";
    EXPECT_EQ(probe(0).find("horizontal scroll setting is"), std::string::npos);
}

TEST_F(Probe, TheDesktopIsNamed) {
    // "#32769" is the window class of the Windows desktop. The frame is what the cursor hits, so
    // renaming it is enough to make the desktop the window under the cursor.
    desk.window(frame).className = "#32769";
    const std::string answer = probe();
    EXPECT_NE(answer.find("window under the cursor: 0x00000100 \"#32769\" (the desktop), thread 21\n"),
              std::string::npos)
        << answer;
}

// The engine's state comes first, and the rest of the answer says whether a tilt does it now.
TEST_F(Probe, TheEnginesStateComesFirstWithWhatToDo) {
    desk.setFocus(kTargetThread, desk.add("Grid", frame, kHScroll, {100, 100, 500, 400}));  // 0x102
    const std::string other =
        "another mouse program's window (class \"PLX4E08_MOUSE_HSCROLL\", title \"PLX4E08_MOUSE\") is open";
    const std::string remedy =
        "the two do not work together: quit that program, then start KivTilt.exe (or the suite with "
        "KivStart.exe)\n";
    // line is the whole engine text, compared exactly. heading is the line expected between the
    // rule and the first message.
    struct Case {
        EngineState engine;
        std::string line;
        std::string heading;
    };
    // The four combinations of running and other window open. When both flags are unfavourable, as
    // in the last case, the heading speaks of KivTilt not running, while the engine line names
    // both obstacles.
    const Case cases[] = {
        {{true, false}, "tilt engine: KivTilt is running\n", "a tilt to the right would:\n"},
        {{false, false},
         "tilt engine: KivTilt is not running, so a tilt sends nothing beyond the system's own "
         "horizontal-wheel "
         "message; start KivTilt.exe (or the suite with KivStart.exe) from the suite's folder\n",
         "with KivTilt running, a tilt to the right would:\n"},
        {{true, true},
         "tilt engine: KivTilt is running, but " + other +
             ", so it ends itself at the next tilt and sends nothing for it; " + remedy,
         "without the other mouse program's window, a tilt to the right would:\n"},
        {{false, true},
         "tilt engine: KivTilt is not running, and " + other +
             ", at which KivTilt ends itself at its first tilt; " + remedy,
         "with KivTilt running, a tilt to the right would:\n"},
    };
    for (const Case& c : cases) {
        const ProbeAnswer answer = probeTilt(desk, 3, c.engine);
        EXPECT_EQ(answer.engine, c.line);
        // The rule and the three line steps are the same in all four states: the engine's state
        // changes the engine line and the heading, not the plan.
        EXPECT_NE(answer.answer.find("rule: the focus window has WS_HSCROLL: it is scrolled\n" + c.heading +
                                     "  post 3 x WM_HSCROLL SB_LINERIGHT"),
                  std::string::npos)
            << answer.answer;
    }
}

TEST_F(Probe, PublisherDocumentWithBars) {
    const WindowId document = desk.add("MSWinPub", frame, 0x56000000, {0, 0, 600, 500});  // 0x102
    desk.setFocus(kTargetThread, document);
    // 600 wide and 20 high, so it counts as a horizontal bar. The sweep finds it among the
    // descendants of the document's parent, and it becomes the lParam of messages to both the
    // frame and the document, each run closed by SB_ENDSCROLL.
    desk.add("ScrollBar", document, 0, {0, 480, 600, 500});                                 // 0x104
    const WindowId ois = desk.add("OIS Collection Window", frame, 0, {600, 0, 1000, 800});  // 0x106
    desk.add("ScrollBar", ois, 0, {600, 100, 1000, 120});                                   // 0x108
    // Lies below the other bar of the collection window, with its top at 600. The answer lists
    // both bars, and the scroll goes to this one directly, with lParam 0 and no SB_ENDSCROLL.
    desk.add("ScrollBar", ois, 0, {600, 600, 1000, 620});                                   // 0x10A
    // Inside the collection window, between its bars at y 100 to 120 and 600 to 620, so the window
    // itself is under the cursor and not a bar.
    desk.setCursor({900, 300});
    EXPECT_EQ(
        probe(),
        "cursor at (900, 300); horizontal scroll characters: 3\n"
        "window under the cursor: 0x00000106 \"OIS Collection Window\", thread 21\n"
        "  parents: 0x00000100 \"Frame\"\n"
        "focus window of that thread: 0x00000102 \"MSWinPub\", style 0x56000000\n"
        "  parents: 0x00000100 \"Frame\"\n"
        "rule: \"MSWinPub\" focus window: the sweep of its parent's descendants, the window under the "
        "cursor, "
        "the window below the focus window's corner\n"
        "  bars under an \"OIS Collection Window\": first 0x00000108, last 0x0000010A (top 600) (from a "
        "fresh "
        "start: the engine keeps the first bar of an earlier tilt until a tilt over an \"OIS Collection "
        "Window\", so its first bar can differ)\n"
        "a tilt to the right would:\n"
        "  post 3 x WM_HSCROLL SB_LINERIGHT then SB_ENDSCROLL to 0x00000100 \"Frame\", lParam 0x00000104 (a "
        "horizontal bar in the sweep)\n"
        "  post 3 x WM_HSCROLL SB_LINERIGHT then SB_ENDSCROLL to 0x00000102 \"MSWinPub\", lParam 0x00000104 "
        "(a "
        "horizontal bar in the sweep)\n"
        "  post 3 x WM_HSCROLL SB_LINERIGHT to 0x0000010A \"ScrollBar\", lParam 0 (an \"OIS Collection "
        "Window\" "
        "under the cursor: the first or the last bar)\n");
}

TEST_F(Probe, EachProbeStartsFromAFreshState) {
    const WindowId document = desk.add("MSWinPub", frame, 0, {0, 0, 600, 500});
    desk.setFocus(kTargetThread, document);
    const WindowId ois = desk.add("OIS Collection Window", frame, 0, {600, 0, 1000, 800});
    // The sole bar, with handle 0x106. With one bar the answer names a first bar and no last one.
    desk.add("ScrollBar", ois, 0, {600, 100, 1000, 120});
    desk.setCursor({300, 300});  // not over the collection window: the engine would keep its first slot taken
    const std::string first = probe();
    EXPECT_NE(first.find("bars under an \"OIS Collection Window\": first 0x00000106 (from a fresh start"),
              std::string::npos)
        << first;
    // The first probe has already recorded a bar. Had that record survived into the second call,
    // the text could differ, so equality shows that the state is rebuilt for each probe.
    EXPECT_EQ(probe(), first);
}

TEST_F(Probe, TheAnswerIsForThePointItPrintsWhileTheCursorMoves) {
    const WindowId document = desk.add("MSWinPub", frame, 0, {0, 0, 600, 500});  // 0x102
    desk.setFocus(kTargetThread, document);
    desk.add("OIS Collection Window", frame, 0, {600, 0, 1000, 800});  // 0x104
    desk.setCursor({700, 300});
    // The first read returns (700, 300), over the collection window; later reads return (300,
    // 300), over the document. A second read for the window lookup would name 0x102 under a cursor
    // line that still says (700, 300).
    desk.moveCursorAfterNextRead({300, 300});
    const std::string answer = probe();
    // Searching backwards from position 0 can match only at the start, so a result of 0 means that
    // the answer begins with this text.
    EXPECT_EQ(answer.rfind("cursor at (700, 300); horizontal scroll characters: 3\n"
                           "window under the cursor: 0x00000104 \"OIS Collection Window\"",
                           0),
              0u)
        << answer;
}

// Each answer is compared with the one before it by engine line and answer text, leaving the
// cursor line out.
TEST(ProbeWatch, PrintsTheFirstAnswerAndEveryChangeButNotACursorMoveAlone) {
    ProbeWatch watch;
    EXPECT_TRUE(watch.changed({"running\n", "cursor at (1, 1)\n", "A\n"}));
    EXPECT_FALSE(watch.changed({"running\n", "cursor at (2, 1)\n", "A\n"}));
    EXPECT_TRUE(watch.changed({"running\n", "cursor at (2, 1)\n", "B\n"}));
    // The text A was seen before, but the previous answer was B, so going back to it counts as a
    // change.
    EXPECT_TRUE(watch.changed({"running\n", "cursor at (3, 1)\n", "A\n"}));
    EXPECT_FALSE(watch.changed({"running\n", "cursor at (3, 1)\n", "A\n"}));
    // The answer text is the same as before; the engine line alone makes this a change.
    EXPECT_TRUE(watch.changed({"not running\n", "cursor at (3, 1)\n", "A\n"})) << "the engine ended";
    EXPECT_FALSE(watch.changed({"not running\n", "cursor at (3, 1)\n", "A\n"}));
}

TEST(ProbeArguments, TheErrorNamesTheArgument) {
    struct Case {
        std::vector<std::string_view> arguments;
        const char* error;
    };
    // The first argument is judged before the number of arguments: "-w" is reported as unknown
    // although another one follows. When the first is valid, the second is reported as one too
    // many, even if it is itself unknown, as "x" is, and a third is not mentioned.
    for (const auto& [arguments, error] :
         {Case{{"--bogus"}, "tiltprobe: unknown argument \"--bogus\"\n"},
          Case{{""}, "tiltprobe: unknown argument \"\"\n"},
          Case{{"-w", "--watch"}, "tiltprobe: unknown argument \"-w\"\n"},
          Case{{"--watch", "--watch"},
               "tiltprobe: one argument at most: \"--watch\" after \"--watch\" is one "
               "too many\n"},
          Case{{"--help", "x", "y"},
               "tiltprobe: one argument at most: \"x\" after \"--help\" is one too many\n"}}) {
        EXPECT_EQ(probeArgumentsError(arguments), error);
    }
}

// A Japanese user's answer: the same windows, figures and message names, the words in Japanese.
TEST_F(Probe, SpeaksJapaneseToAJapaneseUser) {
    // The windows and handles match those of the English test with the horizontal scroll bar, so
    // the two expected texts can be compared line by line.
    const WindowId view = desk.add("Pane", frame, 0x50000000, {100, 100, 500, 400});  // 0x102
    desk.setFocus(kTargetThread,
                  desk.add("Grid", view, 0x50300000 | kHScroll, {100, 100, 500, 400}));  // 0x104
    // The fourth argument picks the language; the calls that omit it get English.
    const ProbeAnswer answer = probeTilt(desk, 3, kRunning, kiv::UiLanguage::Japanese);
    EXPECT_EQ(answer.engine, "チルト エンジン: KivTilt は動いています\n");
    EXPECT_EQ(
        answer.cursor + answer.answer,
        "カーソルの位置 (300, 200)、水平スクロールの文字数: 3\n"
        "カーソルの下のウィンドウ: 0x00000104 \"Grid\"、スレッド 21\n"
        "  親: 0x00000102 \"Pane\" < 0x00000100 \"Frame\"\n"
        "そのスレッドのフォーカス ウィンドウ: 0x00000104 \"Grid\"、スタイル 0x50300000\n"
        "  親: 0x00000102 \"Pane\" < 0x00000100 \"Frame\"\n"
        "規則: フォーカス ウィンドウに WS_HSCROLL があります: それをスクロールします\n"
        "右へのチルトは次のことをします:\n"
        "  3 回 post: WM_HSCROLL SB_LINERIGHT、宛先 0x00000104 \"Grid\"、lParam 0 (フォーカス ウィンドウに "
        "WS_HSCROLL がある)\n");
    // A default EngineState reads as not running with no other program's window open. The setting
    // of 0 has no part in the engine line compared here.
    EXPECT_EQ(
        probeTilt(desk, 0, EngineState{}, kiv::UiLanguage::Japanese).engine,
        "チルト エンジン: KivTilt "
        "は動いていません。チルトしても、システム自身の横ホイールのメッセージのほかは何も"
        "送られません。スイートのフォルダーの KivTilt.exe (または KivStart.exe でスイート全体) を起動して"
        "ください\n");
    // Joins are not refused in this test. Having no window under the cursor is enough for an
    // unknown focus window and the rule about input that cannot be joined.
    desk.setCursor({-5, -5});
    EXPECT_EQ(
        probeTilt(desk, 3, kRunning, kiv::UiLanguage::Japanese).answer,
        "カーソルの下のウィンドウ: なし\n"
        "そのスレッドのフォーカス ウィンドウ: 不明\n"
        "規則: ウィンドウのスレッドの入力に接続できません: 何も送りません\n"
        "右へのチルトは何も送りません。プログラムにはシステム自身の横ホイールのメッセージ (WM_MOUSEHWHEEL) "
        "は届きます\n");
}

TEST(ProbeArguments, TheJapaneseErrorNamesTheArgument) {
    const std::vector<std::string_view> bogus{"--bogus"}, twice{"--watch", "x"};
    EXPECT_EQ(probeArgumentsError(bogus, kiv::UiLanguage::Japanese),
              "tiltprobe: 不明な引数です: \"--bogus\"\n");
    // The second argument is unknown as well, but the count is what gets reported. The Japanese
    // sentence names the extra argument first and the accepted one after it, as the English one
    // does.
    EXPECT_EQ(probeArgumentsError(twice, kiv::UiLanguage::Japanese),
              "tiltprobe: 引数は一つまでです: \"x\" (\"--watch\" のあと) は余分です\n");
    // The usage text is checked by its first line alone, so the lines after it can change without
    // touching this test.
    EXPECT_TRUE(std::string_view(probeTexts(kiv::UiLanguage::Japanese).usage)
                    .starts_with("使い方: tiltprobe [--watch | --help]\n"));
}

}  // namespace
