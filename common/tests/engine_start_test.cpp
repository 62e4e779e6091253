/*
 * Pins down the exact spelling of the quit switches, then the order of the decision: switch first,
 * running instance second.
 */
#include "common/engine_start.h"

#include <gtest/gtest.h>

#include <array>
#include <string_view>

using namespace kiv::common;

namespace {

TEST(EngineStart, OnlyTheExactQuitSwitchesQuit) {
    struct Case {
        std::string_view commandLine;
        bool quits;
    };
    // The last case is given a length of 3, so its null counts as a character and the text differs
    // from "/q".
    for (auto [commandLine, quits] :
         std::array{Case{"q", true}, Case{"/q", true}, Case{"", false}, Case{"Q", false}, Case{"/Q", false},
                    Case{"-q", false}, Case{"/q ", false}, Case{" /q", false}, Case{"/q x", false},
                    Case{"qq", false}, Case{"\"/q\"", false}, Case{std::string_view("/q\0", 3), false}}) {
        EXPECT_EQ(isQuitSwitch(commandLine), quits) << '"' << commandLine << '"';
    }
}

TEST(EngineStart, ActionFollowsTheSwitchThenTheRunningInstance) {
    EXPECT_EQ(startActionFor("/q", true), StartAction::QuitRunningInstance);
    EXPECT_EQ(startActionFor("q", false), StartAction::QuitRunningInstance) << "posts to nothing and ends";
    EXPECT_EQ(startActionFor("", true), StartAction::Exit);
    // "-q" is no switch, so here the running instance decides.
    EXPECT_EQ(startActionFor("-q", true), StartAction::Exit);
    EXPECT_EQ(startActionFor("", false), StartAction::Run);
    EXPECT_EQ(startActionFor("Q", false), StartAction::Run);
}

}  // namespace
