// tiltprobe as a user runs it, over the fixture's windows: its answer, --watch, its arguments and its output
// errors, and the example of the developers' notes (docs/architecture.md), which this test runs.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>

#include "tilt_test_support.h"
#include "win/handles.h"
#include "win/testing/child_process.h"
#include "win/testing/stand_in_window.h"
#include "win/testing/start_process.h"

using namespace kiv::tilt::testing;
using kiv::win::unique_handle;

namespace {

const std::string kProbe = siblingProgram("tiltprobe.exe");

// A pipe whose write end a child inherits.
struct Pipe {
    // Both ends are created inheritable, then the read end is taken out. Were the child to inherit
    // it as well, closing the test's read end would not make the child's writes fail, which
    // OutputThatCannotBeWrittenIsAnError relies on.
    Pipe() {
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        HANDLE r = nullptr, w = nullptr;
        CreatePipe(&r, &w, &inherit, 0);
        SetHandleInformation(r, HANDLE_FLAG_INHERIT, 0);
        read.reset(r);
        write.reset(w);
    }
    // What has arrived so far, without waiting.
    std::string drain() {
        std::string text;
        DWORD available = 0;
        // ReadFile on an empty pipe would block, so the loop asks first how much is there. It also
        // ends when the peek fails, as it does once the pipe is empty and its writers are gone.
        while (PeekNamedPipe(read.get(), nullptr, 0, nullptr, &available, nullptr) && available > 0) {
            char chunk[4096];
            DWORD got = 0;
            // At most one chunk is taken at a time: 5000 waiting bytes are read as 4096 and then
            // 904.
            if (!ReadFile(read.get(), chunk, std::min<DWORD>(available, sizeof chunk), &got, nullptr) ||
                got == 0)
                break;
            text.append(chunk, got);
        }
        return text;
    }
    unique_handle read;
    unique_handle write;
};

// One run of tiltprobe with its two output pipes. It can be started once, because start gives up
// the write ends; a test may close a read end before that.
struct Probe {
    unique_handle process;
    Pipe out;
    Pipe err;

    bool start(const std::string& arguments) {
        // The path is quoted since it may contain spaces. Without arguments nothing follows the
        // closing quote.
        std::string line = "\"" + kProbe + "\"" + (arguments.empty() ? "" : " " + arguments);
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out.write.get();
        startup.hStdError = err.write.get();
        PROCESS_INFORMATION info{};
        if (!kiv::win::testing::startProcess(line.c_str(), [&] {
                // Handle inheritance has to be on, or the pipe ends named in startup would mean
                // nothing in the child. The command line is passed as a writable buffer.
                return CreateProcessA(kProbe.c_str(), line.data(), nullptr, nullptr, TRUE, CREATE_NO_WINDOW,
                                      nullptr, nullptr, &startup, &info);
            }))
            return false;
        CloseHandle(info.hThread);
        process.reset(info.hProcess);
        // The child has its own copies by now. With the test's copies closed, the pipes have no
        // writer left once the child ends.
        out.write.reset();
        err.write.reset();
        return true;
    }
    // A --watch run does not end by itself, and a failed assertion can leave any test early. The
    // wait makes sure that the process is gone before the next test starts.
    ~Probe() {
        if (process && WaitForSingleObject(process.get(), 0) == WAIT_TIMEOUT) {
            TerminateProcess(process.get(), 99);
            WaitForSingleObject(process.get(), 5000);
        }
    }
};

struct Result {
    // Stays like this when the probe could not be started, so a comparison with an expected exit
    // code fails.
    DWORD code = 0xFFFFFFFF;
    std::string out;
    std::string err;
};

// The text a console program writes ends its lines with CR LF; the lines without the CR, or a mark where a
// line ends otherwise.
std::string lines(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Only a CR directly before an LF is dropped; a lone CR stays and shows up in the
        // comparison. "a\r\nb\n" becomes "a\nb<LF without CR>\n".
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += "<LF without CR>";
        out += text[i];
    }
    return out;
}

// Runs the probe to its end and returns its exit code and both outputs. If it does not end in
// time, the code is STILL_ACTIVE (259), which no test expects.
Result runProbe(const std::string& arguments) {
    Probe probe;
    Result result;
    if (!probe.start(arguments)) return result;
    // The pipes are emptied while waiting: a full pipe would block the probe in its write, and it
    // would never end.
    waitUntil([&] {
        result.out += probe.out.drain();
        result.err += probe.err.drain();
        return WaitForSingleObject(probe.process.get(), 0) == WAIT_OBJECT_0;
    });
    // The last drain fetches what was written between the previous look and the exit. Line ends
    // are converted only now, on the whole text, because a chunk could end between a CR and its
    // LF.
    result.out = lines(result.out + probe.out.drain());
    result.err = lines(result.err + probe.err.drain());
    GetExitCodeProcess(probe.process.get(), &result.code);
    return result;
}

// The tilt engine itself, for one test; none runs before or after it.
struct RunningEngine {
    // An engine left over from an earlier test is ended first, as a second one would end at once
    // instead of running.
    RunningEngine() {
        quitTiltEngine();
        process = kiv::win::testing::ChildProcess::start(siblingProgram("KivTilt.exe"), "");
    }
    // Kept apart from the constructor, where a fatal gtest assertion cannot be used.
    bool ready() const {
        return process && waitUntil([] { return findTiltEngine() != nullptr; });
    }
    ~RunningEngine() { quitTiltEngine(); }
    kiv::win::testing::ChildProcess process;
};

// The other mouse program's window, at which the engine ends itself at the next tilt.
struct OtherMouseProgram : kiv::win::testing::StandInWindow {
    // The class comes first and the title second; the expected answers quote both.
    OtherMouseProgram() : StandInWindow("PLX4E08_MOUSE_HSCROLL", "PLX4E08_MOUSE") {}
};

// Ends with its line break, so that it can stand directly before the "cursor at" line in a search.
const std::string kNotRunning =
    "tilt engine: KivTilt is not running, so a tilt sends nothing beyond the system's own horizontal-wheel "
    "message; start KivTilt.exe (or the suite with KivStart.exe) from the suite's folder\n";

constexpr char kBarsNote[] =
    " (from a fresh start: the engine keeps the first bar of an earlier tilt until a tilt over an \"OIS "
    "Collection Window\", so its first bar can differ)";

// Writes a handle as the probe prints it, in upper case and padded to eight digits: 0x1A2B gives
// "0x00001A2B". The pattern in normalized counts on these eight digits.
std::string hex(HWND window) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08llX",
                  static_cast<unsigned long long>(reinterpret_cast<UINT_PTR>(window)));
    return text;
}

// All tests of this suite share one fixture process. Each builds its own scene, which replaces the
// one before, so none depends on another's windows.
class TiltProbe : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { ASSERT_TRUE(fixture.start()); }
    static void TearDownTestSuite() { fixture.stop(); }

    // A publishing program's document with its own bar, and a collection window with a bar beside it.
    void publisherScene() {
        // On the screen the document covers x 100 to 600 and the collection window x 600 to 900,
        // both from y 100 to 500. Each bar takes the lowest 20 pixels of its parent.
        Scene scene;
        frame = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 800, 500);
        document = scene.add("MSWinPub", frame, kChild, 0, 0, 500, 400);
        bar = scene.add("ScrollBar", document, kHorizontalBar, 0, 380, 500, 20);
        collection = scene.add("OIS Collection Window", frame, kChild, 500, 0, 300, 400);
        collectionBar = scene.add("ScrollBar", collection, kHorizontalBar, 0, 380, 300, 20);
        ASSERT_TRUE(fixture.build(scene));
        ASSERT_TRUE(fixture.focus(document));
        // This point lies in the collection window while the document has the focus, so the window
        // under the cursor and the focus window differ and both take part in the answer.
        ASSERT_TRUE(placeCursor({750, 250}));
    }
    HWND at(int index) const { return fixture.window(index); }

    static Fixture fixture;
    int frame = 0, document = 0, bar = 0, collection = 0, collectionBar = 0;
};

Fixture TiltProbe::fixture;

TEST_F(TiltProbe, TellsWhatATiltWouldPostAndPostsNothing) {
    // The first line of the answer depends on whether an engine runs, so none may be left here.
    quitTiltEngine();
    ASSERT_EQ(findTiltEngine(), nullptr);
    publisherScene();
    const Result result = runProbe("");
    EXPECT_EQ(result.code, 0u) << result.err;
    EXPECT_EQ(result.err, "");
    const std::string thread = std::to_string(fixture.thread());
    // The document and the collection window are both children of the frame, so the same line of
    // parents is expected under each of them.
    const std::string frameName = hex(at(frame)) + " \"KivTiltFrame\"";
    const std::string parents =
        "  parents: " + frameName + " < " + hex(GetParent(at(frame))) + " \"KivTiltStage\"";
    const std::string sweep = " (a horizontal bar in the sweep)";
    // The style 0x50000000 is WS_CHILD (0x40000000) plus WS_VISIBLE (0x10000000), the document's
    // kChild. Each "3 x" follows from the 3 scroll characters in the second line. The first entry
    // loses its line break because the loop below adds one to every entry.
    const std::string want[] = {
        kNotRunning.substr(0, kNotRunning.size() - 1),
        "cursor at (750, 250); horizontal scroll characters: 3",
        "window under the cursor: " + hex(at(collection)) + " \"OIS Collection Window\", thread " + thread,
        parents,
        "focus window of that thread: " + hex(at(document)) + " \"MSWinPub\", style 0x50000000",
        parents,
        "rule: \"MSWinPub\" focus window: the sweep of its parent's descendants, the window under the "
        "cursor, the "
        "window below the focus window's corner",
        "  bars under an \"OIS Collection Window\": first " + hex(at(collectionBar)) + kBarsNote,
        "with KivTilt running, a tilt to the right would:",
        "  post 3 x WM_HSCROLL SB_LINERIGHT then SB_ENDSCROLL to " + frameName + ", lParam " + hex(at(bar)) +
            sweep,
        "  post 3 x WM_HSCROLL SB_LINERIGHT then SB_ENDSCROLL to " + hex(at(document)) +
            " \"MSWinPub\", lParam " + hex(at(bar)) + sweep,
        "  post 3 x WM_HSCROLL SB_LINERIGHT to " + hex(at(collectionBar)) +
            " \"ScrollBar\", lParam 0 (an \"OIS Collection Window\" under the cursor: the first or the last "
            "bar)",
    };
    std::string text;
    for (const std::string& line : want) text += line + "\n";
    // Compared as one text, so an extra, missing or reordered line fails as well.
    EXPECT_EQ(result.out, text);
    // Building the scene has already used up its own events, so anything found here was sent
    // afterwards.
    EXPECT_TRUE(fixture.settle().empty()) << "a dry run posts nothing";
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST_F(TiltProbe, WatchPrintsWhenTheAnswerChangesAndNotForEveryMove) {
    quitTiltEngine();
    publisherScene();
    Probe probe;
    ASSERT_TRUE(probe.start("--watch"));
    std::string out;
    // Counts the answers printed so far. Output is collected across calls, and every answer holds
    // "cursor at (" once, so the number only grows. Stepping one past a match lets the search find
    // the next one.
    const auto answers = [&] {
        out += probe.out.drain();
        std::size_t n = 0;
        for (std::size_t at = 0; (at = out.find("cursor at (", at)) != std::string::npos; ++at) ++n;
        return n;
    };
    ASSERT_TRUE(waitUntil([&] { return answers() == 1; }));
    // Within the collection window the answer stays the same: nothing is printed over three looks.
    ASSERT_TRUE(placeCursor({760, 300}));
    // The printed coordinates would differ, (760, 300) instead of (750, 250), so this also shows
    // that the position alone does not count as a change. The probe looks every half second, hence
    // 1500 ms.
    EXPECT_FALSE(waitUntil([&] { return answers() > 1; }, 1500ms)) << lines(out);
    // Over the document it changes.
    ASSERT_TRUE(placeCursor({200, 200}));
    ASSERT_TRUE(waitUntil([&] { return answers() == 2; }));
    // A further answer is set off by an empty line and printed in full, starting again with the
    // engine's state. The document is now both the focus window and the window under the cursor.
    EXPECT_NE(
        lines(out).find("\n\n" + kNotRunning +
                        "cursor at (200, 200); horizontal scroll characters: 3\nwindow under the cursor: " +
                        hex(at(document)) + " \"MSWinPub\""),
        std::string::npos)
        << lines(out);
    // Going back to an answer already given counts as a change too: the probe compares with the
    // last one, not with all earlier ones.
    ASSERT_TRUE(placeCursor({750, 250}));
    ASSERT_TRUE(waitUntil([&] { return answers() == 3; }));
    EXPECT_NE(lines(out).find("\n\n" + kNotRunning + "cursor at (750, 250)"), std::string::npos)
        << lines(out);
    // A wait of 0 ms only asks: WAIT_TIMEOUT means that the process is still running.
    EXPECT_EQ(WaitForSingleObject(probe.process.get(), 0), DWORD{WAIT_TIMEOUT})
        << "--watch runs until it is stopped";
    EXPECT_TRUE(fixture.settle().empty());
}

// The engine's state leads the answer: the real engine, and a window of the other mouse program.
TEST_F(TiltProbe, TellsWhetherTheEngineRunsAndWhetherItWillEnd) {
    publisherScene();
    // Without a line break, find returns npos and the whole text is taken, which then shows in the
    // failure message.
    const auto firstLine = [](const std::string& text) { return text.substr(0, text.find('\n')); };
    const std::string other =
        "another mouse program's window (class \"PLX4E08_MOUSE_HSCROLL\", title \"PLX4E08_MOUSE\") is open";
    const std::string remedy =
        "the two do not work together: quit that program, then start KivTilt.exe (or the suite with "
        "KivStart.exe)";
    {
        // The block ends the engine before the last part of the test. The objects go in reverse
        // order: first the other program's window, then the engine.
        RunningEngine engine;
        ASSERT_TRUE(engine.ready());
        Result result = runProbe("");
        EXPECT_EQ(result.code, 0u) << result.err;
        EXPECT_EQ(firstLine(result.out), "tilt engine: KivTilt is running");
        EXPECT_NE(result.out.find("\na tilt to the right would:\n"), std::string::npos) << result.out;

        // The engine ends only at a tilt, and none is made here, so it keeps running beside this
        // window and the probe can report both.
        OtherMouseProgram otherProgram;
        ASSERT_NE(otherProgram.hwnd(), nullptr);
        result = runProbe("");
        EXPECT_EQ(result.code, 0u) << result.err;
        EXPECT_EQ(firstLine(result.out),
                  "tilt engine: KivTilt is running, but " + other +
                      ", so it ends itself at the next tilt and sends nothing for it; " + remedy);
        EXPECT_NE(result.out.find("\nwithout the other mouse program's window, a tilt to the right would:\n"),
                  std::string::npos)
            << result.out;
    }
    // The same window must now be reported without an engine, so the engine's own window has to be
    // gone before the probe looks.
    ASSERT_TRUE(waitUntil([] { return findTiltEngine() == nullptr; }));
    OtherMouseProgram otherProgram;
    const Result result = runProbe("");
    EXPECT_EQ(result.code, 0u) << result.err;
    EXPECT_EQ(firstLine(result.out), "tilt engine: KivTilt is not running, and " + other +
                                         ", at which KivTilt ends itself at its first tilt; " + remedy);
    EXPECT_NE(result.out.find("\nwith KivTilt running, a tilt to the right would:\n"), std::string::npos)
        << result.out;
    EXPECT_TRUE(fixture.settle().empty());
}

// A key-tap window of the fixture: the rule line names the tap the engine makes.
TEST_F(TiltProbe, NamesTheKeyTapWhereNoScrollRuleMatches) {
    // The one child fills the frame, from (100, 100) to (700, 500), so the cursor at (300, 300) is
    // over the window that also has the focus.
    Scene scene;
    const int frameIndex = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 600, 400);
    const int opera = scene.add("OperaWindowClass", frameIndex, kChild, 0, 0, 600, 400);
    ASSERT_TRUE(fixture.build(scene));
    ASSERT_TRUE(fixture.focus(opera));
    ASSERT_TRUE(placeCursor({300, 300}));
    const Result result = runProbe("");
    EXPECT_EQ(result.code, 0u) << result.err;
    // The match begins at the line break before "rule: ". With that break at 100 and the next at
    // 150, the text taken starts at 101 and is 49 characters long, without either break.
    const std::size_t at = result.out.find("\nrule: ");
    ASSERT_NE(at, std::string::npos) << result.out;
    EXPECT_EQ(result.out.substr(at + 1, result.out.find('\n', at + 1) - at - 1),
              "rule: an \"OperaWindowClass\" focus window: the right arrow key is tapped; no scroll rule "
              "matches, so no scroll message is sent");
    EXPECT_NE(
        result.out.find("  tap the right arrow key (an \"OperaWindowClass\" focus window)\n"
                        "  and no scroll message: the program still gets the system's own horizontal-wheel "
                        "message (WM_MOUSEHWHEEL)\n"),
        std::string::npos)
        << result.out;
    EXPECT_TRUE(fixture.settle().empty()) << "a dry run taps nothing";
}

// The system's horizontal-wheel setting, changed for one test and put back.
class WheelScrollCharacters {
  public:
    explicit WheelScrollCharacters(UINT characters) {
        // The old value is read before the new one is set. If the read fails, before_ keeps 3, the
        // usual Windows setting.
        SystemParametersInfoA(SPI_GETWHEELSCROLLCHARS, 0, &before_, 0);
        changed_ =
            SystemParametersInfoA(SPI_SETWHEELSCROLLCHARS, characters, nullptr, SPIF_SENDCHANGE) != FALSE;
    }
    // Runs on a failed assertion too, so later tests that expect 3 characters in the answer do not
    // find this test's value.
    ~WheelScrollCharacters() {
        SystemParametersInfoA(SPI_SETWHEELSCROLLCHARS, before_, nullptr, SPIF_SENDCHANGE);
    }
    // The test asserts this itself, since the constructor cannot stop it.
    bool changed() const { return changed_; }

  private:
    UINT before_ = 3;
    bool changed_ = false;
};

// A setting of 0 characters: the rule would scroll, and the setting is named as the reason it sends nothing.
TEST_F(TiltProbe, NamesAHorizontalScrollSettingOfZeroAsTheCause) {
    Scene scene;
    const int frameIndex = scene.add("KivTiltFrame", kOnStage, kChild, 100, 100, 600, 400);
    // WS_HSCROLL is what makes the rule match here. Without it the answer could not show that the
    // setting, and not a missing rule, is why nothing is sent.
    const int grid = scene.add("KivTiltGrid", frameIndex, kChild | WS_HSCROLL, 0, 0, 600, 400);
    ASSERT_TRUE(fixture.build(scene));
    ASSERT_TRUE(fixture.focus(grid));
    ASSERT_TRUE(placeCursor({300, 300}));
    // Has to live until the probe has run, since its end restores the setting.
    WheelScrollCharacters none(0);
    ASSERT_TRUE(none.changed());
    const Result result = runProbe("");
    EXPECT_EQ(result.code, 0u) << result.err;
    EXPECT_NE(result.out.find("horizontal scroll characters: 0\n"), std::string::npos) << result.out;
    // The rule is still named as matching, the cause stands below it, and the closing line changes
    // from a list of messages to "would send nothing".
    EXPECT_NE(
        result.out.find("rule: the focus window has WS_HSCROLL: it is scrolled\n"
                        "  the system's horizontal scroll setting is 0 characters, so the rule sends no "
                        "scroll message: set \"Horizontal Scrolling\" (Mouse settings, Wheel) to 1 or more\n"
                        "with KivTilt running, a tilt to the right would send nothing; the program still "
                        "gets the system's own horizontal-wheel message (WM_MOUSEHWHEEL)\n"),
        std::string::npos)
        << result.out;
}

TEST(TiltProbeArguments, UnknownArgumentsAreAnErrorAndHelpIsNot) {
    const std::string usage =
        "usage: tiltprobe [--watch | --help]\n"
        "  Tells what a tilt to the right would do in the window under the cursor: the windows the tilt "
        "engine\n"
        "  looks at, the rule it applies and the messages it would post. Nothing is posted.\n"
        "  --watch  look again every half second and print whenever the answer changes (Ctrl+C ends)\n"
        "  First it says whether the tilt engine KivTilt runs, and whether another mouse program's window "
        "makes "
        "it\n"
        "  end at the next tilt.\n"
        "  Output: the user's language (Japanese or English); to a console as it is, to a file or a pipe in "
        "UTF-8.\n";
    struct Case {
        const char* arguments;
        const char* error;
    };
    // A second argument is refused even when each is valid alone, as "--watch --watch" shows, and
    // the message names the surplus one. "WATCH" shows that case and dashes count.
    for (const auto& [wrong, error] :
         {Case{"--bogus", "tiltprobe: unknown argument \"--bogus\"\n"},
          Case{"-w", "tiltprobe: unknown argument \"-w\"\n"},
          Case{"--watch --watch",
               "tiltprobe: one argument at most: \"--watch\" after \"--watch\" is one too many\n"},
          Case{"--watch x", "tiltprobe: one argument at most: \"x\" after \"--watch\" is one too many\n"},
          Case{"WATCH", "tiltprobe: unknown argument \"WATCH\"\n"}}) {
        const Result result = runProbe(wrong);
        // A wrong call ends with 2 and leaves standard output empty, so a reader of the pipe does
        // not take the usage for an answer. Asked for with --help, the same text goes to standard
        // output with code 0.
        EXPECT_EQ(result.code, 2u) << wrong;
        EXPECT_EQ(result.out, "") << wrong;
        EXPECT_EQ(result.err, error + usage) << wrong;
    }
    const Result help = runProbe("--help");
    EXPECT_EQ(help.code, 0u);
    EXPECT_EQ(help.out, usage);
    EXPECT_EQ(help.err, "");
}

// The answer and the usage alike: exit code 1 and the same message.
TEST(TiltProbeArguments, OutputThatCannotBeWrittenIsAnError) {
    for (const char* arguments : {"", "--help"}) {
        Probe probe;
        // Must happen before the start, so that not even the first write can succeed.
        probe.out.read.reset();  // nobody reads: every write fails
        ASSERT_TRUE(probe.start(arguments));
        // The error pipe is not emptied during this wait; the one short line expected there fits
        // into it.
        ASSERT_EQ(WaitForSingleObject(probe.process.get(), 20000), DWORD{WAIT_OBJECT_0});
        DWORD code = 0;
        GetExitCodeProcess(probe.process.get(), &code);
        EXPECT_EQ(code, 1u) << arguments;
        // What the probe wrote stays in the pipe after its end until it is read.
        EXPECT_EQ(lines(probe.err.drain()), "tiltprobe: the output could not be written\n") << arguments;
    }
}

// The notes' path in this file system: the build's source tree, through the drive Wine maps to "/".
std::string notesPath() {
    std::string path = KIV_SOURCE_DIR "/docs/architecture.md";
    // "/src/docs/architecture.md" becomes "Z:/src/docs/architecture.md"; a path that already
    // starts with a drive is left alone.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    return path;
}

// Handles and thread ids differ from run to run: each distinct one is named by its order of appearance.
std::string normalized(const std::string& text) {
    std::map<std::string, int> handles, threads;
    std::string out;
    // The style comes first in the pattern, so its value is not taken for a handle. It is matched
    // only to be copied unchanged, because styles must agree between two runs.
    const std::regex volatileNumber("(style 0x[0-9A-F]{8})|(0x[0-9A-F]{8})|thread ([0-9]+)");
    // Marks the end of the previous match; the text from there to the next match is copied as it
    // is.
    auto last = text.cbegin();
    for (std::sregex_iterator it(text.begin(), text.end(), volatileNumber), end; it != end; ++it) {
        const std::smatch& m = *it;
        out.append(last, m[0].first);
        if (m[1].matched) {
            out += m[1].str();
        } else if (m[2].matched) {
            out += 'H';
            // emplace keeps an entry that is already there, so a repeated handle gets its first
            // number again. A new one gets the size before insertion plus 1. "0x0001004A, thread
            // 36, 0x0001004A" becomes "H1, thread T1, H1", which keeps visible which places name
            // the same window.
            out += std::to_string(
                handles.emplace(m[2].str(), static_cast<int>(handles.size()) + 1).first->second);
        } else {
            out += "thread T";
            out += std::to_string(
                threads.emplace(m[3].str(), static_cast<int>(threads.size()) + 1).first->second);
        }
        last = m[0].second;
    }
    // Copies what follows the last match, or the whole text when nothing matched.
    out.append(last, text.cend());
    return out;
}

TEST_F(TiltProbe, TheNotesExampleIsWhatTheProbeSays) {
    // Binary mode leaves line ends as they are in the file; the searches below expect a plain LF.
    std::ifstream file(notesPath(), std::ios::binary);
    ASSERT_TRUE(file) << notesPath();
    std::stringstream notes;
    notes << file.rdbuf();
    const std::string text = notes.str();
    // The opening fence and the prompt line are 16 characters. They are skipped, so the example
    // starts with the probe's first line.
    const std::string start = "```\n> tiltprobe\n";
    const std::size_t at = text.find(start);
    ASSERT_NE(at, std::string::npos)
        << "docs/architecture.md shows tiltprobe's output after a line \"> tiltprobe\"";
    const std::size_t end = text.find("```\n", at + start.size());
    ASSERT_NE(end, std::string::npos);
    // With the start found at 1000 and the closing fence at 1900, this takes 884 characters from
    // 1016 on.
    const std::string example = text.substr(at + start.size(), end - at - start.size());

    // The example in the notes shows this scene with the engine running, so both are needed here.
    // A change to the scene's positions, classes or styles can require a new example in the notes.
    publisherScene();
    RunningEngine engine;
    ASSERT_TRUE(engine.ready());
    const Result result = runProbe("");
    ASSERT_EQ(result.code, 0u);
    // Both sides are normalized, so the window relations, positions, styles and wording must
    // match, while handle values and thread ids may differ.
    EXPECT_EQ(normalized(result.out), normalized(example)) << "the probe says:\n" << result.out;
}

}  // namespace
