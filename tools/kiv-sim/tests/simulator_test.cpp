#include "simulator.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

using namespace kiv::sim;

namespace {

struct Result {
    int code;
    std::vector<std::string> lines;
    std::string err;

    std::vector<std::string> starting(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }
};

Result sim(const std::vector<std::string>& args, const std::string& trace) {
    std::istringstream in(trace);
    std::ostringstream out, err;
    Result r{runTool(args, in, out, err), {}, err.str()};
    std::istringstream lines(out.str());
    for (std::string l; std::getline(lines, l);) r.lines.push_back(l);
    return r;
}

const std::string kFlick = "1000 wheel 120\n16000 wheel 120\n31000 wheel 120\n";

TEST(KivSim, FlickAtThreshold7GivesTheLongRun) {
    const Result r = sim({"--threshold", "7", "--start-delay-us", "25000"}, kFlick);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 47u);
    EXPECT_EQ(r.lines[0], "burst 51000 notches=3 elapsed=30000 rate=2.617993877991494 started=yes");
    EXPECT_EQ(r.lines[1].rfind("run 56000 direction=up velocity=2.0943951023931953 min=0.2428571428", 0), 0u)
        << r.lines[1];
    EXPECT_EQ(r.starting("notch ").size(), 44u);
    for (const auto& l : r.starting("notch ")) EXPECT_EQ(l.substr(l.rfind(' ')), " 120");
    // 110 ticks, the first at 56000, then every 8 ms; the run ends at the check after the last tick's sleep.
    EXPECT_EQ(r.lines.back(),
              "end " + std::to_string(56000 + 110 * 8000) + " reason=decayed ticks=110 notches=44");
}

TEST(KivSim, FirstTickOfTheWorkedExample) {
    const Result r = sim({"--threshold=7", "--start-delay-us=24000"}, kFlick);
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_GE(r.lines.size(), 7u);
    for (int i = 2; i < 6; ++i) EXPECT_EQ(r.lines[i], "notch 55000 120");
    EXPECT_EQ(r.lines[6].rfind("notch 63000 ", 0), 0u) << "49 units left and the next tick 8 ms later";
}

TEST(KivSim, DefaultsAreThePanelsFirstValues) {
    // Threshold 0 needs a faster burst than 15 ms per notch.
    EXPECT_EQ(sim({}, kFlick).starting("burst ")[0],
              "burst 51000 notches=3 elapsed=30000 rate=2.617993877991494 started=no");
    const Result fast = sim({}, "0 wheel 120\n10000 wheel 120\n20000 wheel 120\n");
    EXPECT_EQ(fast.starting("burst ")[0],
              "burst 40000 notches=3 elapsed=20000 rate=3.926990816987241 started=yes");
    EXPECT_EQ(fast.starting("run ")[0].rfind("run 40000 direction=up", 0), 0u) << "a start delay of 20 ms";
}

TEST(KivSim, EnabledIsOnlyOne) {
    for (auto [value, started] : {std::pair{"1", "yes"}, {"0", "no"}, {"2", "no"}, {"0x1", "yes"}}) {
        const Result r = sim({"--threshold", "7", "--enabled", value}, kFlick);
        ASSERT_EQ(r.code, 0);
        EXPECT_EQ(r.lines[0].substr(r.lines[0].rfind(' ')), std::string(" started=") + started) << value;
        if (std::string(started) == "no") {
            EXPECT_NE(r.lines[0].find(" rate=- "), std::string::npos) << r.lines[0];
        }
    }
}

TEST(KivSim, WheelDuringARunStopsItAtTheNextCheck) {
    // The run starts at 51000; its checks come every 8 ms. A report at a check's own time is handled first.
    const Result r = sim({"--threshold", "7"}, kFlick + "67000 wheel 120\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto ends = r.starting("end ");
    ASSERT_EQ(ends.size(), 1u);
    EXPECT_EQ(ends[0].rfind("end 67000 reason=stopped ticks=2 ", 0), 0u) << ends[0];
    EXPECT_EQ(r.lines.back(), "burst 87000 notches=1 elapsed=0 rate=- started=no");
}

TEST(KivSim, ReportBetweenTheEvaluationAndTheWorkersStartStopsItAtStart) {
    const Result r = sim({"--threshold", "7", "--start-delay-us", "40000"},
                         kFlick + "60000 move 0 0\n65000 raw 0x400 120 0 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    const auto runs = r.starting("run ");
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].rfind("run 71000 ", 0), 0u);
    EXPECT_EQ(r.starting("end ")[0], "end 71000 reason=stopped-at-start ticks=0 notches=0");
    EXPECT_TRUE(r.starting("notch ").empty());
}

TEST(KivSim, MotionBeyondTheStopDistanceStopsTheRun) {
    // Stop 4: 214 counts on one axis.
    const Result r =
        sim({"--threshold", "7"}, kFlick + "60000 move 100 -213\n61000 move 113 0\n70000 move 1 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.starting("end ")[0].rfind("end 75000 reason=stopped ", 0), 0u) << r.starting("end ")[0];
}

TEST(KivSim, OnlyTheSupportedMouseCounts) {
    const std::string other = "0 device \\\\?\\HID#VID_0B7C&PID_4E08&MI_00#7&1&0&0000\n";
    EXPECT_TRUE(sim({"--threshold", "7"}, other + kFlick).lines.empty());
    const std::string lower = "0 device \\\\?\\hid#vid_0b7c&pid_4e31&mi_00 #7\n";
    EXPECT_EQ(sim({"--threshold", "7"}, lower + kFlick).starting("burst ").size(), 1u);
}

TEST(KivSim, SingleReportBurstHasNoRateAndWheelWithAButtonIsNoWheel) {
    const Result r =
        sim({"--threshold", "7"}, "5000 wheel 360\n100000 raw 0x401 120 0 0\n100000 raw 1024 65416 0 0\n");
    ASSERT_EQ(r.code, 0) << r.err;
    ASSERT_EQ(r.lines.size(), 2u);
    EXPECT_EQ(r.lines[0], "burst 25000 notches=3 elapsed=0 rate=- started=no");
    EXPECT_EQ(r.lines[1], "burst 120000 notches=1 elapsed=0 rate=- started=no")
        << "65416 is the button data of -120";
}

TEST(KivSim, MalformedInputStopsWithCode2NamingTheLine) {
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

TEST(KivSim, MalformedLinePrintsWhatCameBeforeItAndNothingFor) {
    const Result r = sim({"--threshold", "7"}, kFlick + "100000 wheel 120\n200000 wheel x\n");
    EXPECT_EQ(r.code, 2);
    // The run was going when the tool stopped: what came before the bad line is out, nothing after it.
    EXPECT_EQ(r.lines.back(), "notch 99000 120");
    EXPECT_TRUE(r.starting("end ").empty());
}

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
    const Result r = sim({"--speed", "0xFFFFFFFF", "--stop", "4294967295", "--threshold", "0X0"}, kFlick);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.lines, std::vector<std::string>{
                           "burst 51000 notches=3 elapsed=30000 rate=2.617993877991494 started=no"});
}

TEST(KivSim, HugeSettingsFinish) {
    const Result r = sim({"--threshold", "7", "--speed", "100", "--stop", "4294967295"}, kFlick);
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.starting("end ").size(), 1u);
}

TEST(KivSim, SvgShowsEveryRun) {
    const std::string path = ::testing::TempDir() + "kiv-sim-test.svg";
    const Result r = sim({"--threshold", "7", "--svg", path},
                         kFlick + "500000 wheel 120\n510000 wheel 120\n520000 wheel 120\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::ifstream in(path);
    std::stringstream svg;
    svg << in.rdbuf();
    const std::string text = svg.str();
    EXPECT_EQ(text.rfind("<svg", 0), 0u);
    EXPECT_NE(text.find("</svg>"), std::string::npos);
    std::size_t runs = 0;
    for (auto at = text.find("Run at"); at != std::string::npos; at = text.find("Run at", at + 1)) ++runs;
    EXPECT_EQ(runs, 2u);
    std::remove(path.c_str());
    EXPECT_EQ(sim({"--threshold", "7", "--svg", "/no/such/dir/x.svg"}, kFlick).code, 1);
}

TEST(KivSim, ShippedExampleStartsARunAtTheDefaultSettings) {
    std::ifstream in(std::string(KIV_SIM_EXAMPLES) + "/flick.trace");
    std::stringstream example;
    example << in.rdbuf();
    const Result r = sim({}, example.str());
    ASSERT_EQ(r.code, 0);
    EXPECT_EQ(r.lines.front().substr(r.lines.front().rfind(' ')), " started=yes");
    EXPECT_EQ(r.lines.back().rfind("end ", 0), 0u);
}

}  // namespace

namespace {

// Mutated trace lines from a fixed seed: the parser either takes a line whole or names what is wrong.
TEST(KivSim, ParserTakesOrRefusesAnyLine) {
    const std::vector<std::string> seeds = {"1000 wheel 120",
                                            "1000 move -3 4",
                                            "1000 raw 0x400 65416 0 0",
                                            "1000 key 0x1D 0",
                                            "1000 device \\\\?\\HID#VID_0B7C&PID_4E31&MI_00#1",
                                            "# comment",
                                            ""};
    const std::string alphabet = "0123456789xX-+ \t#.,abcdefABCDEF\r\n\x01\xff wheelmovrawkeydevic";
    std::mt19937 random(20261217);
    for (int i = 0; i < 20000; ++i) {
        std::string line = seeds[random() % seeds.size()];
        for (int edits = static_cast<int>(random() % 4); edits > 0; --edits) {
            const std::size_t at = line.empty() ? 0 : random() % (line.size() + 1);
            switch (random() % 3) {
                case 0:
                    line.insert(at, 1, alphabet[random() % alphabet.size()]);
                    break;
                case 1:
                    if (at < line.size()) line.erase(at, 1);
                    break;
                default:
                    if (at < line.size()) line[at] = alphabet[random() % alphabet.size()];
            }
        }
        std::string error;
        const auto event = parseTraceLine(line, error);
        if (event) {
            EXPECT_TRUE(error.empty()) << line;
            EXPECT_GE(event->timeUs, 0) << line;
        } else {
            EXPECT_FALSE(error.empty()) << line;
        }
    }
}

}  // namespace
