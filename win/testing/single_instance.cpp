#include "single_instance.h"

#include <gtest/gtest.h>

#include "child_process.h"
#include "stand_in_window.h"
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

}  // namespace kiv::win::testing
