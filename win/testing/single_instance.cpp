#include "single_instance.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "child_process.h"
#include "stand_in_window.h"
#include "start_hold.h"
#include "wait.h"

namespace kiv::win::testing {

void SingleInstanceProgram::quitAll() const {
    for (int i = 0; i < 3 && find(); ++i) {
        runToEnd(path, "/q");
        waitUntil([&] { return find() == nullptr; }, 5s);
    }
}

void expectOnlyExactQuitSwitches(const SingleInstanceProgram& program) {
    StandInWindow standIn(program.windowClass, program.title);
    ASSERT_TRUE(standIn.hwnd());
    StandInWindow::quitArrived();
    struct Case {
        const char* rest;  // the command line after the program's quoted path
        bool quits;
    };
    for (auto [rest, quits] :
         {Case{"", false}, Case{" Q", false}, Case{" -q", false}, Case{" /q ", false}, Case{" /q x", false},
          Case{" /Q", false}, Case{" q", true}, Case{" /q", true}}) {
        auto start = ChildProcess::startRaw(program.path, rest);
        ASSERT_TRUE(start) << '"' << rest << '"';
        EXPECT_EQ(start.waitExit(), DWORD{0}) << '"' << rest << '"';
        // The start posted before it ended, so its message is already in this thread's queue.
        EXPECT_EQ(StandInWindow::quitArrived(), quits) << '"' << rest << '"';
        EXPECT_EQ(program.find(), standIn.hwnd()) << "a start with a running instance never becomes one";
    }
}

namespace {

// The events of one start's hold (start_hold.h).
struct StartHold {
    explicit StartHold(const std::string& holdName)
        : name(holdName),
          go(CreateEventA(nullptr, TRUE, FALSE, holdName.c_str())),
          started(CreateEventA(nullptr, TRUE, FALSE, (holdName + ".started").c_str())),
          held(CreateEventA(nullptr, TRUE, FALSE, (holdName + ".held").c_str())) {}
    explicit operator bool() const { return go && started && held; }
    ChildProcess start(const std::string& program) const {
        SetEnvironmentVariableA(kHoldStartVariable, name.c_str());
        ChildProcess child = ChildProcess::start(program, "");
        SetEnvironmentVariableA(kHoldStartVariable, nullptr);
        return child;
    }
    static bool isSet(const unique_handle& event) {
        return WaitForSingleObject(event.get(), 0) == WAIT_OBJECT_0;
    }

    std::string name;
    unique_handle go, started, held;
};

}  // namespace

void expectAStartDuringAnotherStartEndsAtOnce(const SingleInstanceProgram& testBuild) {
    const std::string prefix = "KivHoldStart-" + std::to_string(GetCurrentProcessId());
    const StartHold firstHold(prefix + "-first"), secondHold(prefix + "-second");
    ASSERT_TRUE(firstHold && secondHold);
    ChildProcess first = firstHold.start(testBuild.path);
    ASSERT_TRUE(first);
    ASSERT_TRUE(waitUntil([&] { return StartHold::isSet(firstHold.held); }, 20s))
        << "the first start was never held before its window";
    ASSERT_EQ(testBuild.find(), nullptr);

    // The second start looks for a running instance while the first has none yet: it must wait for the
    // first's window, not decide to run. It decides within moments of its start; a second start that decides
    // to run is held where the first is.
    ChildProcess second = secondHold.start(testBuild.path);
    ASSERT_TRUE(second);
    ASSERT_TRUE(waitUntil([&] { return StartHold::isSet(secondHold.started); }, 20s))
        << "the second start did not start";
    EXPECT_FALSE(waitUntil([&] { return StartHold::isSet(secondHold.held); }, 1s))
        << "the second start decided to run while the first was making its window";
    SetEvent(firstHold.go.get());
    SetEvent(secondHold.go.get());

    EXPECT_EQ(second.waitExit(20s), DWORD{0}) << "the second start did not end";
    ASSERT_TRUE(waitUntil([&] { return testBuild.find() != nullptr; })) << "the first start made no window";
    int instances = 0;
    for (HWND w = FindWindowExA(nullptr, nullptr, testBuild.windowClass, testBuild.title); w;
         w = FindWindowExA(nullptr, w, testBuild.windowClass, testBuild.title))
        ++instances;
    EXPECT_EQ(instances, 1);
    EXPECT_TRUE(first.running());
    testBuild.quitAll();
    EXPECT_EQ(first.waitExit(), DWORD{0});
}

void expectAStuckStartHoldsUpAnotherOnlyForAWhile(const SingleInstanceProgram& testBuild) {
    const std::string prefix = "KivStuckStart-" + std::to_string(GetCurrentProcessId());
    const StartHold stuckHold(prefix + "-stuck"), laterHold(prefix + "-later");
    ASSERT_TRUE(stuckHold && laterHold);
    std::optional<ChildProcess> stuck(stuckHold.start(testBuild.path));
    ASSERT_TRUE(*stuck);
    ASSERT_TRUE(waitUntil([&] { return StartHold::isSet(stuckHold.held); }, 20s))
        << "the first start was never held before its window";

    // A start that never makes its window (held here) keeps the next one waiting for the lock's 10 s, not
    // for ever: the next start then decides to run, as it would with no lock.
    ChildProcess later = laterHold.start(testBuild.path);
    ASSERT_TRUE(later);
    EXPECT_TRUE(waitUntil([&] { return StartHold::isSet(laterHold.held); }, 25s))
        << "a stuck start kept the next one from running";
    stuck.reset();  // ended by its handle, without a window
    SetEvent(laterHold.go.get());
    EXPECT_TRUE(waitUntil([&] { return testBuild.find() != nullptr; })) << "the later start made no window";
    EXPECT_TRUE(later.running());
    testBuild.quitAll();
    EXPECT_EQ(later.waitExit(), DWORD{0});
}

}  // namespace kiv::win::testing
