// A program that keeps one instance per session by a window of its own class and title, and ends the running
// instance when started with a quit switch: the engines.
#pragma once

#include <windows.h>

#include <string>

namespace kiv::win::testing {

struct SingleInstanceProgram {
    std::string path;
    const char* windowClass;
    const char* title;

    HWND find() const { return FindWindowA(windowClass, title); }
    // Ends every instance left over by a failed test: the quit switch first.
    void quitAll() const;
};

// Starts the program with every command line of one table against a stand-in window of its class and title in
// this thread: only "q" and "/q", whole, post the quit message; every start ends with exit code 0, and none
// becomes an instance beside the stand-in.
void expectOnlyExactQuitSwitches(const SingleInstanceProgram& program);

// Two starts at the same moment, made exact with a test build of the program: the first is held after it
// decided to run and before it made its window (start_hold.h), then the second starts. Once the first goes
// on, the second must end with exit code 0 and one instance run.
void expectAStartDuringAnotherStartEndsAtOnce(const SingleInstanceProgram& testBuild);

// A start held before its window for good (a hung start): another start waits for the start lock only for a
// while, then runs as it would without the lock.
void expectAStuckStartHoldsUpAnotherOnlyForAWhile(const SingleInstanceProgram& testBuild);

}  // namespace kiv::win::testing
