/*
 * Tests the simulator from the outside: most cases hand runTool a list of arguments and a trace as
 * text, then compare exit code, output lines and error text. The helper sim does this in memory,
 * and the fixture KivSimFiles adds a private folder for cases that read traces or write plots.
 * Expected times follow from the trace: a burst is evaluated 20 ms after its last wheel report, a
 * run starts one start delay after that same report, and its checks follow every 8 ms. The last
 * test calls the line parser directly with mutated lines.
 */
#include "simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace kiv::sim;

namespace {

// What one call of the tool left behind. The lines carry no newline, and err is kept whole so that
// messages can be compared exactly.
struct Result {
    int code;
    std::vector<std::string> lines;
    std::string err;

    // The lines that begin with prefix, in output order. rfind with position 0 can match at the
    // start only, so a prefix found further along a line does not count.
    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

// Runs the whole tool in this process. No descriptor is passed for standard input, so runTool sees
// its default of -1.
Result sim(const std::vector<std::string>& args, const std::string& trace) {
    std::istringstream in(trace);
    std::ostringstream out, err;
    // Braced initialisers are evaluated from left to right, so runTool has finished before
    // err.str() is read. With parentheses that order would not be guaranteed.
    Result r{runTool(args, in, out, err), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

// Three notches 15 ms apart. The last report at 31000 puts the burst line at 51000, and the
// elapsed time is 31000 - 1000 = 30000.
const std::string kFlick = "1000 wheel 120\n16000 wheel 120\n31000 wheel 120\n";

// The start delay of 25 ms counts from the last wheel report, not from the burst line: the run
// starts at 31000 + 25000 = 56000.
TEST(KivSim, FlickAtThreshold7GivesTheLongRun) {
    const Result r = sim({"--threshold", "7", "--start-delay-us", "25000"}, kFlick);
    ASSERT_EQ(r.code, 0) << r.err;
    // One burst line, one run line, 44 notch lines and one end line.
    ASSERT_EQ(r.lines.size(), 47u);
    EXPECT_EQ(r.lines[0],
              "burst 51000 notches=3 elapsed=30000 rate=2.617993877991494 started=yes trigger=1.82");
    // The velocity is 0.8 of the burst's rate here: 2.618 * 0.8 = 2.094. The minimum is compared
    // by its first digits only.
    EXPECT_EQ(r.lines[1].rfind("run 56000 direction=up velocity=2.0943951023931953 min=0.2428571428", 0), 0u)
        << r.lines[1];
    EXPECT_EQ(r.starting("notch ").size(), 44u);
    // Every notch has the sign of the upward flick and is one full wheel step of 120.
    for (const auto& l : r.starting("notch ")) EXPECT_EQ(l.substr(l.rfind(' ')), " 120");
    // 110 ticks, the first at 56000, then every 8 ms; the run ends at the check after the last tick's sleep.
    EXPECT_EQ(r.lines.back(),
              "end " + std::to_string(56000 + 110 * 8000) + " reason=decayed ticks=110 notches=44");
}

// Also covers the "--name=value" spelling of options. The run starts at 31000 + 24000 = 55000.
TEST(KivSim, FirstTickOfTheWorkedExample) {
    const Result r = sim({"--threshold=7", "--start-delay-us=24000"}, kFlick);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_GE(r.lines.size(), 7u);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(r.lines[i], "notch 55000 120");
    EXPECT_EQ(r.lines[6].rfind("notch 63000 ", 0), 0u) << "49 units left and the next tick 8 ms later";
}

TEST(KivSim, DefaultsAreThePanelsFirstValues) {
    // Threshold 0 needs a faster burst than 15 ms per notch.
    EXPECT_EQ(
        sim({}, kFlick).starting("burst ")[0],
        "burst 51000 notches=3 elapsed=30000 rate=2.617993877991494 started=no trigger=2.8000000000000003");
    // At 10 ms per notch the same three notches take 20000 us instead of 30000, so the rate rises
    // by half, from 2.618 to 3.927, and passes the trigger of 2.8.
    const Result fast = sim({}, "0 wheel 120\n10000 wheel 120\n20000 wheel 120\n");
    EXPECT_EQ(
        fast.starting("burst ")[0],
        "burst 40000 notches=3 elapsed=20000 rate=3.926990816987241 started=yes trigger=2.8000000000000003");
    EXPECT_EQ(fast.starting("run ")[0].rfind("run 40000 direction=up", 0), 0u) << "a start delay of 20 ms";
}

// The setting is compared with 1, not tested for being nonzero: 2 leaves the engine off. The burst
// line is printed either way, but without a rate when it is off.
TEST(KivSim, EnabledIsOnlyOne) {
    for (auto [value, started] : {std::pair{"1", "yes"}, {"0", "no"}, {"2", "no"}, {"0x1", "yes"}}) {
        const Result r = sim({"--threshold", "7", "--enabled", value}, kFlick);
        ASSERT_EQ(r.code, 0);
        EXPECT_NE(r.lines[0].find(std::string(" started=") + started + " "), std::string::npos) << value;
        // The loop variable is a C string, so it is wrapped in std::string to compare characters
        // and not pointers.
        if (std::string(started) == "no") {
            EXPECT_NE(r.lines[0].find(" rate=- "), std::string::npos) << r.lines[0];
        }
    }
}

// The check due at 67000 sees the report of the same time, so only the checks at 51000 and 59000
// were ticks. That order comes from advance(), which plays run checks strictly before a report's
// time.
TEST(KivSim, WheelDuringARunStopsItAtTheNextCheck) {
    // The run starts at 51000; its checks come every 8 ms. A report at a check's own time is handled first.
    const Result r = sim({"--threshold", "7"}, kFlick + "67000 wheel 120\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto ends = r.starting("end ");
    ASSERT_EQ(ends.size(), 1u);
    // The blank after "ticks=2" keeps a count such as 20 from matching.
    EXPECT_EQ(ends[0].rfind("end 67000 reason=stopped ticks=2 ", 0), 0u) << ends[0];
    // The report that stopped the run also opens a burst of its own, evaluated at 67000 + 20000. A
    // single report has no elapsed time, hence no rate and no new run.
    EXPECT_EQ(r.lines.back(), "burst 87000 notches=1 elapsed=0 rate=- started=no trigger=1.82");
}

// The burst is evaluated at 51000, but the worker starts only at 31000 + 40000 = 71000. The wheel
// report at 65000 falls into that gap.
TEST(KivSim, ReportBetweenTheEvaluationAndTheWorkersStartStopsItAtStart) {
    const Result r = sim({"--threshold", "7", "--start-delay-us", "40000"},
                         kFlick + "60000 move 0 0\n65000 raw 0x400 120 0 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto runs = r.starting("run ");
    ASSERT_EQ(runs.size(), 1u);
    // The run line is still printed for a run that never ticks; its end line then carries zero
    // ticks and notches.
    EXPECT_EQ(runs[0].rfind("run 71000 ", 0), 0u);
    EXPECT_EQ(r.starting("end ")[0], "end 71000 reason=stopped-at-start ticks=0 notches=0");
    EXPECT_TRUE(r.starting("notch ").empty());
}

// The distance is taken for each axis by itself and regardless of sign. After 61000 the sums are
// 213 and -213, both one short of 214, so the check at 67000 goes on. The single count at 70000
// makes 214, and the next check, at 75000, ends the run.
TEST(KivSim, MotionBeyondTheStopDistanceStopsTheRun) {
    // Stop 4: 214 counts on one axis.
    const Result r =
        sim({"--threshold", "7"}, kFlick + "60000 move 100 -213\n61000 move 113 0\n70000 move 1 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.starting("end ")[0].rfind("end 75000 reason=stopped ", 0), 0u) << r.starting("end ")[0];
}

// Reports of another device give no output at all, not even a burst line.
TEST(KivSim, OnlyTheSupportedMouseCounts) {
    const std::string other = "0 device \\\\?\\HID#VID_0B7C&PID_4E08&MI_00#7&1&0&0000\n";
    EXPECT_TRUE(sim({"--threshold", "7"}, other + kFlick).lines.empty());
    // The match ignores case. The blank inside the name matters too: a device name runs on past
    // blanks, where a further word after other events would be an error.
    const std::string lower = "0 device \\\\?\\hid#vid_0b7c&pid_4e31&mi_00 #7\n";
    EXPECT_EQ(sim({"--threshold", "7"}, lower + kFlick).starting("burst ").size(), 1u);
}

// Three notches in one report are still a burst without elapsed time, so nothing can be divided
// into a rate, however large the delta.
TEST(KivSim, SingleReportBurstHasNoRateAndWheelWithAButtonIsNoWheel) {
    const Result r =
        sim({"--threshold", "7"}, "5000 wheel 360\n100000 raw 0x401 120 0 0\n100000 raw 1024 65416 0 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "burst 25000 notches=3 elapsed=0 rate=- started=no trigger=1.82");
    EXPECT_EQ(r.lines[1], "burst 120000 notches=1 elapsed=0 rate=- started=no trigger=1.82")
        << "65416 is the button data of -120";
}

TEST(KivSim, MalformedInputStopsWithCode2NamingTheLine) {
    // A trace and the line number its error has to name.
    struct Case {
        std::string trace;
        std::string lineNumber;
    };
    for (const auto& [trace, lineNumber] :
         std::array{Case{"1000 wheel 120\n# note\n\n2000 wheel 1.5\n", "line 4:"},
                    Case{"1000 wheel 40000\n", "line 1:"}, Case{"1000 wheel\n", "line 1:"},
                    Case{"1000 wheel 120 7\n", "line 1:"}, Case{"-5 wheel 120\n", "line 1:"},
                    Case{"0x10 wheel 120\n", "line 1:"}, Case{"2000 wheel 120\n1999 wheel 120\n", "line 2:"},
                    Case{"1000 spin 120\n", "line 1:"}, Case{"1000 move 1 2147483648\n", "line 1:"},
                    Case{"1000 raw 0x10000 0 0 0\n", "line 1:"}, Case{"1000 key 0x1D\n", "line 1:"},
                    Case{"1000 device   \n", "line 1:"}, Case{"1000\n", "line 1:"},
                    Case{"99999999999999999999 wheel 120\n", "line 1:"}}) {
        const Result r = sim({}, trace);
        EXPECT_EQ(r.code, 2) << trace;
        EXPECT_NE(r.err.find(lineNumber), std::string::npos) << trace << " -> " << r.err;
    }
}

// The bad line is the fifth, so the clock has moved only as far as the report at 100000. Checks
// strictly before that are played, the last at 51000 + 6 * 8000 = 99000. The burst due at 120000
// is never evaluated.
TEST(KivSim, MalformedLinePrintsWhatCameBeforeItAndNothingFor) {
    const Result r = sim({"--threshold", "7"}, kFlick + "100000 wheel 120\n200000 wheel x\n");
    EXPECT_EQ(r.code, 2);
    // The run was going when the tool stopped: what came before the bad line is out, nothing after it.
    EXPECT_EQ(r.lines.back(), "notch 99000 120");
    EXPECT_TRUE(r.starting("end ").empty());
}

// Covers values one past a limit (19999 is below kMinStartDelayUs, 4294967296 is 2^32), a zero
// tick, empty, missing or malformed values, an unknown option, two traces and a trace that cannot
// be read.
TEST(KivSim, BadOptionsStopWithCode2) {
    for (const auto& args : std::vector<std::vector<std::string>>{{"--start-delay-us", "19999"},
                                                                  {"--tick-us", "0"},
                                                                  {"--speed", "-1"},
                                                                  {"--speed", "4294967296"},
                                                                  {"--stop", "0x1G"},
                                                                  {"--threshold", ""},
                                                                  {"--speed"},
                                                                  {"--fast", "1"},
                                                                  {"a.trace", "b.trace"},
                                                                  {"/no/such/trace"}}) {
        EXPECT_EQ(sim(args, kFlick).code, 2) << args[0];
    }
    // The far ends of the unsigned 32-bit range are taken, in decimal and in hex with either case
    // of the x. At threshold 0 the flick's 2.618 stays below 2.8, so the burst line is the whole
    // output; the warnings go to the error stream.
    const Result r = sim({"--speed", "0xFFFFFFFF", "--stop", "4294967295", "--threshold", "0X0"}, kFlick);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.lines, std::vector<std::string>{"burst 51000 notches=3 elapsed=30000 rate=2.617993877991494 "
                                                "started=no trigger=2.8000000000000003"});
}

// The engines clamp nothing, so a value no slider gives is simulated as the engine would take it, and said.
TEST(KivSim, SettingsOutsideThePanelsRangeAreSimulatedWithAWarning) {
    // The setting is quoted with its value in decimal, so an argument of 0xFFFFFFFF is expected as
    // 4294967295.
    const auto warning = [](const std::string& setting) {
        return "kiv-sim: warning: " + setting +
               " is outside the panel's range 0 to 7; it is simulated as given, which no slider position "
               "gives\n";
    };
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Both ends of the range, 0 and 7, give no warning. With two settings outside it the threshold
    // comes first, whatever the order of the arguments. --enabled has no slider range and is not
    // warned about.
    const Case cases[] = {
        {{"--threshold", "7", "--speed", "7", "--stop", "7"}, ""},
        {{"--threshold", "0", "--speed", "0", "--stop", "0"}, ""},
        {{"--threshold", "8"}, warning("--threshold 8")},
        {{"--speed", "0xFFFFFFFF"}, warning("--speed 4294967295")},
        {{"--stop", "8", "--threshold", "10"}, warning("--threshold 10") + warning("--stop 8")},
        {{"--enabled", "9"}, ""},
    };
    for (const Case& c : cases) {
        const Result r = sim(c.args, kFlick);
        EXPECT_EQ(r.code, 0) << c.args[0];
        // Compared whole, so a repeated or additional message fails as well.
        EXPECT_EQ(r.err, c.err) << c.args[0] << " " << c.args[1];
    }
    // Still simulated: above 7 the start threshold runs backwards, as the engine's own formula gives it.
    const Result seven = sim({"--threshold", "7", "--summary"}, kFlick);
    const Result eight = sim({"--threshold", "8", "--summary"}, kFlick);
    ASSERT_FALSE(seven.starting("burst ").empty());
    ASSERT_FALSE(eight.starting("burst ").empty());
    EXPECT_NE(seven.starting("burst ")[0].find(" trigger=1.82"), std::string::npos)
        << seven.starting("burst ")[0];
    // 8 gives the trigger that 6 gives, 1.96, instead of continuing below the 1.82 of 7.
    EXPECT_NE(eight.starting("burst ")[0].find(" trigger=1.96"), std::string::npos)
        << eight.starting("burst ")[0];
}

TEST(KivSim, HelpSaysThePanelsRange) {
    const Result r = sim({"--help"}, "");
    EXPECT_EQ(r.code, 0);
    // sim cuts the output into lines, but the sentence looked for runs across line ends, so the
    // newlines are put back first.
    const std::string text = [&] {
        std::string all;
        for (const auto& line : r.lines) all += line + "\n";
        return all;
    }();
    EXPECT_NE(
        text.find("The panel's sliders give --threshold, --speed and --stop the values 0 to 7 (defaults 0, "
                  "3, 4); a value\noutside them is simulated as given, as the engine would take it from the "
                  "registry, with a warning.\n"),
        std::string::npos)
        << text;
}

// No report follows the flick, so nothing in the trace can stop the run: it has to come to an end
// by itself, even with the largest stop setting.
TEST(KivSim, HugeSettingsFinish) {
    const Result r = sim({"--threshold", "7", "--speed", "100", "--stop", "4294967295"}, kFlick);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.starting("end ").size(), 1u);
}

// A folder of its own for each test that touches files; it goes away with the test.
class KivSimFiles : public ::testing::Test {
  protected:
    // The folder is named after the running test, so tests do not share files. It is removed first
    // because an interrupted earlier run may have left one behind.
    void SetUp() override {
        dir_ = std::filesystem::path(::testing::TempDir()) /
               ("kiv-sim-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
    }
    // GoogleTest calls this even after a failed ASSERT in the test body, so the folder goes away
    // in that case too.
    void TearDown() override { std::filesystem::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // The temporary stream is closed at the end of the statement, so the text is in the file
    // before the tool opens it.
    static void write(const std::string& path, const std::string& text) { std::ofstream(path) << text; }
    // A file that cannot be opened reads as an empty string; comparing with text that is not empty
    // therefore also proves that the file is there.
    static std::string read(const std::string& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The search resumes one character after each match, so overlapping matches would be counted
    // separately.
    static std::size_t count(const std::string& text, const std::string& word) {
        std::size_t n = 0;
        for (auto at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
        return n;
    }

    std::filesystem::path dir_;
};

// The wheel report at 500000 cuts the first run short, and the second flick starts another, which
// gives two panels.
TEST_F(KivSimFiles, SvgShowsEveryRunWithItsUnitsAndTheMinimumLineExplained) {
    const std::string svg = path("runs.svg");
    const Result r = sim({"--threshold", "7", "--svg", svg},
                         kFlick + "500000 wheel 120\n510000 wheel 120\n520000 wheel 120\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = read(svg);
    EXPECT_EQ(text.rfind("<svg", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    // Each panel's title begins with "Run at", so its count is the number of panels.
    EXPECT_EQ(count(text, "Run at"), 2u);
    // The title ends right after the count because no run was left out.
    EXPECT_NE(text.find(", 2 runs</text>"), std::string::npos);
    // One run is one run.
    const std::string one = path("one.svg");
    ASSERT_EQ(sim({"--threshold", "7", "--svg", one}, kFlick).code, 0);
    EXPECT_NE(read(one).find("Stop 4, 1 run</text>"), std::string::npos) << read(one);
    for (const char* words :
         {"velocity (rad/s)", "notches delivered", "time since the run's first tick (ms)",
          "Dashed: the run's minimum velocity; the run ends when its velocity falls to it.",
          "launch velocity 2.09 rad/s, minimum 0.243 rad/s"})
        EXPECT_NE(text.find(words), std::string::npos) << words;
    // One dashed line per run; it is drawn only when the run's minimum velocity is above zero.
    EXPECT_EQ(count(text, "stroke-dasharray"), 2u);
}

// At 10 ms per notch each flick passes the default trigger of 2.8, so each of them starts a run.
TEST_F(KivSimFiles, AnySvgOfManyRunsPlotsTheFirstRunsAndSaysHowManyWereLeftOut) {
    std::string trace;
    constexpr int kFlicks = 300;
    for (int i = 0; i < kFlicks; ++i) {
        // The largest value, 299 * 2,000,000 = 598,000,000, still fits an int.
        const int t = i * 2'000'000;
        trace += std::to_string(t) + " wheel 120\n" + std::to_string(t + 10000) + " wheel 120\n" +
                 std::to_string(t + 20000) + " wheel 120\n";
    }
    const std::string svg = path("many.svg");
    const Result r = sim({"--svg", svg, "--summary"}, trace);
    ASSERT_EQ(r.code, 0) << r.err;
    // The limit applies to the plot alone: the text output reports all 300 runs.
    ASSERT_EQ(r.starting("run ").size(), static_cast<std::size_t>(kFlicks));
    const std::string text = read(svg);
    EXPECT_EQ(count(text, "Run at"), kMaxPlottedRuns);
    EXPECT_NE(text.find("300 runs; the first 10 plotted, 290 more left out"), std::string::npos);
    // A header of 70 and ten panels of 290 pixels.
    EXPECT_NE(text.find("height=\"2970\""), std::string::npos) << text.substr(0, 200);
    // The size stays bounded because the number of panels is limited and writeRun thins long runs.
    EXPECT_LT(text.size(), 2'000'000u);
}

// A plot written over its own trace would destroy the input, so each refusal is followed by a
// check that the trace still has its text.
TEST_F(KivSimFiles, ThePlotNeverReplacesTheTrace) {
    const std::string trace = path("mine.trace");
    write(trace, kFlick);
    // The plot's name forgotten: the trace's name would be taken for it.
    Result r = sim({"--svg", trace}, "");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("--svg takes a file name ending in .svg, not \"" + trace + "\""), std::string::npos)
        << r.err;
    EXPECT_TRUE(r.lines.empty());
    EXPECT_EQ(read(trace), kFlick);

    // The name has to end in .svg: having it elsewhere, as in ".svg.txt", is not enough, and "-"
    // does not stand for standard output here.
    for (const char* name : {"plot", "plot.sv", ".svg.txt", "-"})
        EXPECT_EQ(sim({"--svg", name}, kFlick).code, 2);

    // A trace that is itself named like a plot.
    const std::string svgTrace = path("flick.svg");
    write(svgTrace, kFlick);
    // The ending is right this time, so the refusal has to come from comparing the plot with the
    // trace.
    r = sim({"--svg", svgTrace, svgTrace}, "");
    EXPECT_EQ(r.code, 2);
    EXPECT_NE(r.err.find("would replace the trace"), std::string::npos) << r.err;
    EXPECT_EQ(read(svgTrace), kFlick);
    // The same through another name, and through standard input.
    std::filesystem::create_symlink(svgTrace, path("link.svg"));
    // The two names differ but lead to one file, so comparing the names as text would not catch
    // this.
    EXPECT_EQ(sim({"--svg", path("link.svg"), svgTrace}, "").code, 2);
    EXPECT_EQ(read(svgTrace), kFlick);
}

// The folder does not exist. The empty output shows that the plot's path is tried before any of
// the trace is played, so a long simulation is not lost at its end.
TEST_F(KivSimFiles, AnUnwritablePlotIsRefusedBeforeTheRun) {
    const Result r = sim({"--threshold", "7", "--svg", path("no/such/folder/x.svg")}, kFlick);
    EXPECT_EQ(r.code, 2);
    EXPECT_TRUE(r.lines.empty()) << "nothing ran";
    EXPECT_NE(r.err.find("cannot write " + path("no/such/folder/x.svg") + ": No such file or directory"),
              std::string::npos)
        << r.err;
}

// A plot's name is touched only by a run that succeeds: after a bad trace line a new name must not
// exist, and an existing file must keep its earlier content.
TEST_F(KivSimFiles, AFailedRunLeavesNoNewPlotAndKeepsAnOldOne) {
    const std::string fresh = path("fresh.svg");
    EXPECT_EQ(sim({"--svg", fresh}, "1000 wheel x\n").code, 2);
    EXPECT_FALSE(std::filesystem::exists(fresh));

    const std::string old = path("old.svg");
    write(old, "<svg>an earlier plot</svg>\n");
    EXPECT_EQ(sim({"--svg", old}, "1000 wheel x\n").code, 2);
    EXPECT_EQ(read(old), "<svg>an earlier plot</svg>\n");
}

// Standard input is empty in the first call, so its lines can come only from the file; they are
// the reference for the other three. After "--" a lone "-" still means standard input.
TEST_F(KivSimFiles, DashAndNothingReadStandardInputAndAFileIsReadWhole) {
    const std::string trace = path("flick.trace");
    write(trace, kFlick);
    const Result fromFile = sim({"--threshold", "7", trace}, "");
    ASSERT_EQ(fromFile.code, 0) << fromFile.err;
    EXPECT_EQ(sim({"--threshold", "7", "-"}, kFlick).lines, fromFile.lines);
    EXPECT_EQ(sim({"--threshold", "7"}, kFlick).lines, fromFile.lines);
    EXPECT_EQ(sim({"--threshold", "7", "--", "-"}, kFlick).lines, fromFile.lines);
}

// An output stream whose every write fails, as a full disk does.
class FullBuffer : public std::streambuf {
  protected:
    // Called for single characters, since this buffer has no room of its own; returning eof makes
    // the stream set its badbit.
    int_type overflow(int_type) override { return traits_type::eof(); }
    // Called for blocks of characters; reporting 0 written is the same failure on the other path,
    // so it does not matter which one an inserter takes.
    std::streamsize xsputn(const char*, std::streamsize) override { return 0; }
};

TEST(KivSim, OutputThatCannotBeWrittenEndsTheRunWithAMessage) {
    // Declared before the stream that uses it, so that it is destroyed after it.
    FullBuffer full;
    std::ostream out(&full);
    std::istringstream in(kFlick);
    std::ostringstream err;
    // sim brings its own output stream, so runTool is called directly. The exit code is 1, apart
    // from the 2 for refused arguments and traces.
    EXPECT_EQ(runTool({"--threshold", "7"}, in, out, err), 1);
    EXPECT_EQ(err.str().rfind("kiv-sim: cannot write the output", 0), 0u) << err.str();
}

// The trigger falls by 0.14 for each step of the setting: 2.8 at 0, 1.96 at 6 and 1.82 at 7. It is
// printed with all the digits the double needs, hence 2.8000000000000003.
TEST(KivSim, BurstLineEndsWithTheTriggerItsRateWasComparedWith) {
    struct Case {
        const char* threshold;
        const char* trigger;
    };
    for (auto [threshold, trigger] :
         {Case{"7", "1.82"}, Case{"0", "2.8000000000000003"}, Case{"6", "1.96"}}) {
        const Result r = sim({"--threshold", threshold}, kFlick);
        ASSERT_EQ(r.code, 0) << r.err;
        // at() throws when there is no burst line, which fails the test instead of reading past
        // the vector.
        const std::string line = r.starting("burst ").at(0);
        EXPECT_EQ(line.substr(line.rfind(' ') + 1), std::string("trigger=") + trigger) << line;
    }
}

TEST(KivSim, OneTickOfMoreThanAThousandNotchesIsOneCountedLine) {
    const Result r = sim({"--speed", "0xFFFFFFFF"}, "1000 wheel 120\n11000 wheel 120\n21000 wheel 120\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_LT(r.lines.size(), 200u);
    std::int64_t notches = 0;
    // Lines printed singly hold only time and delta, so equal lines belong to the same tick and
    // the map counts notches per tick.
    std::map<std::string, int> plainPerTick;
    for (const auto& line : r.starting("notch ")) {
        if (const auto at = line.find(" count="); at != std::string::npos) {
            // Skips the seven characters of " count=" to reach the number.
            const std::int64_t count = std::stoll(line.substr(at + 7));
            EXPECT_GT(count, kFloodNotches) << line;
            // What stands before " count=" must end in the delta, still that of a single notch and
            // not a sum.
            EXPECT_EQ(line.substr(0, at).rfind(" 120"), line.substr(0, at).size() - 4) << line;
            notches += count;
        } else {
            ++plainPerTick[line];
            ++notches;
        }
    }
    // The limit from the other side: a tick with more than kFloodNotches may not be printed line
    // by line.
    for (const auto& [line, n] : plainPerTick) EXPECT_LE(n, kFloodNotches) << line;
    const std::string end = r.starting("end ").at(0);
    // Counted and single lines together must add up to the total of the end line, so shortening
    // the output loses no notch.
    EXPECT_EQ(end.substr(end.rfind("notches=")), "notches=" + std::to_string(notches));

    // Up to a thousand, one line each: the same flick at a speed that gives a few hundred per tick.
    const Result moderate = sim({"--speed", "300"}, "1000 wheel 120\n11000 wheel 120\n21000 wheel 120\n");
    for (const auto& line : moderate.starting("notch ")) EXPECT_EQ(line.find("count="), std::string::npos);
    // More than a thousand lines in total without one "count=" shows that the limit applies to a
    // tick and not to the run.
    EXPECT_GT(moderate.starting("notch ").size(), 1000u);
}

// The expected output is the full output with its notch lines taken out, so order and wording of
// the remaining lines have to agree exactly. The trace holds one run stopped by the wheel and one
// left to itself, hence two end lines.
TEST(KivSim, SummaryKeepsBurstsRunsAndEndsOnly) {
    const std::string trace =
        kFlick + "67000 wheel 120\n500000 wheel 120\n510000 wheel 120\n520000 wheel 120\n";
    const Result full = sim({"--threshold", "7"}, trace);
    const Result summary = sim({"--threshold", "7", "--summary"}, trace);
    ASSERT_EQ(summary.code, 0) << summary.err;
    std::vector<std::string> want;
    for (const auto& line : full.lines)
        if (line.rfind("notch ", 0) != 0) want.push_back(line);
    EXPECT_EQ(summary.lines, want);
    EXPECT_EQ(summary.starting("end ").size(), 2u);
}

// Ignoring a device is not an error: the exit code stays 0, and the message goes to the error
// stream so that the output stays empty.
TEST(KivSim, ATraceOfAnotherDeviceSaysItsReportsAreIgnored) {
    const Result other =
        sim({"--threshold", "7"}, "0 device \\\\?\\HID#VID_0B7C&PID_4E08&MI_00#7&1&0&0000\n" + kFlick);
    EXPECT_EQ(other.code, 0);
    EXPECT_TRUE(other.lines.empty());
    EXPECT_EQ(other.err,
              "kiv-sim: line 1: the device \"\\\\?\\HID#VID_0B7C&PID_4E08&MI_00#7&1&0&0000\" is not the "
              "supported mouse (VID_0B7C&PID_4E31); its reports are ignored\n");

    const Result supported =
        sim({"--threshold", "7"}, "0 device \\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7\n" + kFlick);
    EXPECT_EQ(supported.err, "");
    EXPECT_EQ(supported.starting("end ").size(), 1u);
    // A trace that names other devices on every line: the first three are named, the rest counted.
    std::string many;
    // Six lines name other devices: three messages of their own and one for the remaining 6 - 3 =
    // 3, so a long trace cannot flood the error stream.
    for (int i = 0; i < 6; ++i) many += std::to_string(i * 1000) + " device OTHER" + std::to_string(i) + "\n";
    const Result flood = sim({}, many);
    EXPECT_EQ(flood.code, 0);
    EXPECT_EQ(
        flood.err,
        "kiv-sim: line 1: the device \"OTHER0\" is not the supported mouse (VID_0B7C&PID_4E31); its "
        "reports are ignored\n"
        "kiv-sim: line 2: the device \"OTHER1\" is not the supported mouse (VID_0B7C&PID_4E31); its "
        "reports are ignored\n"
        "kiv-sim: line 3: the device \"OTHER2\" is not the supported mouse (VID_0B7C&PID_4E31); its "
        "reports are ignored\n"
        "kiv-sim: 3 more lines name a device that is not the supported mouse; their reports are ignored "
        "too\n");
}

// Words from the trace, option values, option names and file names all have to go through the same
// shortening and escaping before they reach an error message.
TEST(KivSim, ABadWordInAnErrorIsCutAndEscaped) {
    const std::string huge(5'000'000, 'w');
    // Printed raw, these sequences would set a terminal's title and clear its screen.
    const std::string escape = "\x1b]0;owned\x07\x1b[2J";
    struct Case {
        std::vector<std::string> args;
        std::string trace;
        std::string shown;
    };
    // The cut is at 120 bytes of the word itself. For the unknown option the two dashes are part
    // of it, which leaves 118 letters.
    const Case cases[] = {
        {{}, "1000 " + huge + "\n", "unknown event \"" + std::string(120, 'w') + "...\""},
        {{}, "1000 " + escape + "\n", "unknown event \"\\x1B]0;owned\\x07\\x1B[2J\""},
        {{"--speed", huge}, kFlick, "not \"" + std::string(120, 'w') + "...\""},
        {{"--speed", escape}, kFlick, "not \"\\x1B]0;owned\\x07\\x1B[2J\""},
        {{"--" + huge, "1"}, kFlick, "unknown option --" + std::string(118, 'w') + "..."},
        {{"--svg", escape}, kFlick, "not \"\\x1B]0;owned\\x07\\x1B[2J\""},
        {{"/no/such/" + escape}, "", "cannot read /no/such/\\x1B]0;owned\\x07\\x1B[2J"},
    };
    for (const auto& c : cases) {
        const Result r = sim(c.args, c.trace);
        EXPECT_EQ(r.code, 2);
        EXPECT_NE(r.err.find(c.shown), std::string::npos) << r.err;
        // The raw escape byte must be absent from the whole message, not only from the quoted
        // word.
        EXPECT_EQ(r.err.find('\x1b'), std::string::npos);
        EXPECT_LT(r.err.size(), 1500u);
    }
    EXPECT_EQ(shownWord("plain words 0x1D"), "plain words 0x1D");
    // Quotes and backslashes are printable and pass unchanged, so the single backslash here simply
    // stands before the \x09 written for the tab.
    EXPECT_EQ(shownWord("\"q\"\\\t\xff"), "\"q\"\\\\x09\\xFF");
}

// The words after the delta are surplus, as in "1000 wheel 120 7", so the line is refused; the
// message adds the rule for comments because that is the likely slip.
TEST(KivSim, ACommentAtTheEndOfALineIsNamedInTheError) {
    const Result r = sim({}, "1000 wheel 120   # one notch\n");
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(r.err, "kiv-sim: line 1: expected \"T wheel DELTA\" (a comment takes a line of its own)\n");
}

// KIV_SIM_EXAMPLES must be defined by the build as a string naming the examples folder. No options
// are passed, so the example has to beat the trigger of threshold 0.
TEST(KivSim, ShippedExampleStartsARunAtTheDefaultSettings) {
    std::ifstream in(std::string(KIV_SIM_EXAMPLES) + "/flick.trace");
    std::stringstream example;
    example << in.rdbuf();
    const Result r = sim({}, example.str());
    ASSERT_EQ(r.code, 0);
    EXPECT_NE(r.lines.front().find(" started=yes "), std::string::npos) << r.lines.front();
    EXPECT_EQ(r.lines.back().rfind("end ", 0), 0u);
}

}  // namespace

namespace {

// Mutated trace lines from a fixed seed: the parser either takes a line whole or names what is wrong.
TEST(KivSim, ParserTakesOrRefusesAnyLine) {
    // One valid line of each kind. A comment and an empty line are valid too and have to come back
    // as an event, not as an error.
    const std::vector<std::string> seeds = {"1000 wheel 120",
                                            "1000 move -3 4",
                                            "1000 raw 0x400 65416 0 0",
                                            "1000 key 0x1D 0",
                                            "1000 device \\\\?\\HID#VID_0B7C&PID_4E31&MI_00#1",
                                            "# comment",
                                            ""};
    // Favours characters that mean something to the parser, such as digits, signs, blanks, hex
    // letters and letters of the event names, and adds control and non-ASCII bytes.
    const std::string alphabet = "0123456789xX-+ \t#.,abcdefABCDEF\r\n\x01\xff wheelmovrawkeydevic";
    // The generator's sequence is fixed by the C++ standard, and the results are reduced with %
    // because the library's distributions may differ between implementations. A failing line
    // therefore comes back on any platform.
    std::mt19937 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        std::string line = seeds[random() % seeds.size()];
        // Zero to three edits; with zero the valid line itself is parsed.
        for (int edits = static_cast<int>(random() % 4); edits > 0; --edits) {
            // The position may equal the length, so that an insertion can also append.
            const std::size_t at = line.empty() ? 0 : random() % (line.size() + 1);
            switch (random() % 3) {
                case 0:
                    line.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < line.size()) line.erase(at, 1);
                    break;
                default:
                    // At the position past the last character there is nothing to replace, and
                    // writing there would overwrite the string's terminator.
                    if (at < line.size()) line[at] = alphabet[random() % alphabet.size()];
            }
        }
        std::string error;
        const auto event = parseTraceLine(line, error);
        // Exactly one of the two outcomes is allowed: an event with no error text and a time that
        // is not negative, or no event and a reason.
        if (event) {
            EXPECT_TRUE(error.empty()) << line;
            EXPECT_GE(event->timeUs, 0) << line;
        } else {
            EXPECT_FALSE(error.empty()) << line;
        }
    }
}

}  // namespace
