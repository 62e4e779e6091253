/*
 * Checks that a list of shown windows becomes a list of programs, one for each image path, sorted
 * by file name without regard to letter case, with the caller's own process left out.
 */
#include "exclude/running_programs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::exclude;

namespace {

TEST(RunningPrograms, OneEntryPerProgramFileSortedWithoutOurOwn) {
    const std::vector<ShownWindow> windows{
        {10, u"C:\\Windows\\notepad.exe", u""},
        {11, u"C:\\Tools\\Zed.exe", u"zed"},
        {10, u"C:\\Windows\\notepad.exe", u"memo.txt - Notepad"},
        {12, u"c:\\windows\\NOTEPAD.EXE", u"other"},  // another process of the same program file
        {13, u"D:\\Other\\notepad.exe", u"second copy"},
        {14, u"", u"unnamed process"},
        {99, u"C:\\Kiv\\KivExclude.exe", u"Programs without high-speed scrolling"},
        {15, u"C:\\Apps\\acad.exe", u"Drawing1"},
    };
    // Eight windows give four programs: three share one notepad path in either letter case, and
    // the empty path and process 99 drop out.
    const std::vector<RunningProgram> programs = runningPrograms(windows, 99);
    ASSERT_EQ(programs.size(), 4u);
    EXPECT_EQ(programs[0].fileName, u"acad.exe");
    EXPECT_EQ(programs[1].imagePath, u"C:\\Windows\\notepad.exe");
    EXPECT_EQ(programs[1].title, u"memo.txt - Notepad") << "the first window with a title";
    EXPECT_EQ(programs[2].imagePath, u"D:\\Other\\notepad.exe");
    EXPECT_EQ(programs[3].fileName, u"Zed.exe");
    EXPECT_TRUE(runningPrograms({}, 1).empty());
}

}  // namespace
