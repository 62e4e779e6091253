/*
 * Checks the launcher against a fake system, so no program is started and no time is spent
 * waiting. The fake turns each logged request into one line of text, and its public fields decide
 * what the launcher is told: title, program file, failed starts, refused timer. A test sets those
 * fields, calls the launcher, then compares the whole log, so an extra, missing or reordered
 * request fails as surely as a wrong one. The path and command line helpers are tested directly,
 * without the fake.
 */
#include "launcher/launcher.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace kiv::launcher;
using namespace std::chrono_literals;

namespace {

// Records every request to the system as one line of an event log, in the order they were made.
class FakePlatform : public LauncherPlatform {
  public:
    std::optional<std::wstring> title;
    std::wstring programFile = L"C:\\Suite\\KivStart.exe";
    // Holds full application paths, compared exactly and case-sensitively; a bare program name
    // here would make nothing fail.
    std::set<std::wstring> failingPaths;
    bool timerRefused = false;
    std::vector<std::wstring> log;

    std::optional<std::wstring> startupTitle() override { return title; }
    std::wstring programFilePath() override { return programFile; }
    bool createProcess(const std::wstring& applicationPath, CommandLine& commandLine,
                       const std::wstring& workingDirectory) override {
        // The command line buffer must arrive zero-filled behind the name.
        const std::wstring line(commandLine.data());
        // The scan begins at the terminator itself: for the 12 characters of KivPanel.exe it
        // covers index 12 up to the end of the buffer.
        for (std::size_t i = line.size(); i < commandLine.size(); ++i) EXPECT_EQ(commandLine[i], L'\0');
        // Logged before the outcome is decided, so a failed start leaves its create line too.
        log.push_back(L"create " + applicationPath + L" | " + line + L" | " + workingDirectory);
        return !failingPaths.contains(applicationPath);
    }
    void debugOutput(std::wstring_view text) override { log.push_back(L"debug " + std::wstring(text)); }
    bool restartStopTimer(std::chrono::milliseconds delay) override {
        // A refused timer is logged like an accepted one; the tests tell them apart by what
        // follows.
        log.push_back(L"timer " + std::to_wstring(delay.count()));
        return !timerRefused;
    }
    void sleep(std::chrono::milliseconds delay) override {
        log.push_back(L"sleep " + std::to_wstring(delay.count()));
    }
    // Only logs and returns, so unlike a real process end, code after the call still runs and
    // would show up in the log.
    void terminate() override { log.push_back(L"terminate"); }
};

TEST(FolderOf, KeepsEverythingUpToTheLastBackslash) {
    struct Case {
        std::wstring_view path;
        std::wstring_view want;
    };
    for (auto [path, want] : {
             Case{L"C:\\Suite\\KivStart.exe", L"C:\\Suite\\"},
             Case{L"C:\\Program Files (x86)\\Kiv Suite\\KivStart.exe",
                  L"C:\\Program Files (x86)\\Kiv Suite\\"},
             Case{L"\\\\server\\share\\KivStart.lnk", L"\\\\server\\share\\"},
             Case{L"C:\\Suite\\", L"C:\\Suite\\"},
             Case{L"\\", L"\\"},
             Case{L"KivStart.exe", L""},
             Case{L"C:/Suite/KivStart.exe", L""},  // only the backslash separates folders here
             Case{L"", L""},
         })
        EXPECT_EQ(folderOf(path), want) << std::wstring(path);
}

TEST(CommandLineFor, HoldsTheBareNameZeroFilledAndRefusesWhatDoesNotFit) {
    for (auto name : kLaunchList) {
        auto line = commandLineFor(name);
        ASSERT_TRUE(line);
        EXPECT_EQ(std::wstring_view(line->data()), name);
    }
    // One character less than the buffer is the longest name that fits, because the last place
    // must stay zero; a name of kCommandLineChars characters is refused below instead of being
    // cut.
    const std::wstring longest(kCommandLineChars - 1, L'x');
    auto line = commandLineFor(longest);
    ASSERT_TRUE(line);
    EXPECT_EQ(line->back(), L'\0');
    EXPECT_EQ(std::wstring_view(line->data()), longest);

    EXPECT_FALSE(commandLineFor(std::wstring(kCommandLineChars, L'x')));
}

TEST(GetProcessPath, PrefersTheTitleFolderThenTheProgramFileFolder) {
    struct Case {
        std::optional<std::wstring> title;
        std::wstring programFile;
        std::wstring want;
        const wchar_t* wantDebug;
    };
    // The number in the debug text names the source used: 0 for the title, 1 for the program file,
    // 2 for neither. A title without a backslash, such as "KivStart", yields no folder and falls
    // through just like an empty or absent one.
    const Case cases[] = {
        {L"C:\\Users\\u\\Startup\\KivStart.lnk", L"C:\\Suite\\KivStart.exe", L"C:\\Users\\u\\Startup\\",
         L"get process path (0)\n"},
        {L"C:\\Suite\\KivStart.exe", L"C:\\Suite\\KivStart.exe", L"C:\\Suite\\", L"get process path (0)\n"},
        {L"KivStart", L"C:\\Suite\\KivStart.exe", L"C:\\Suite\\", L"get process path (1)\n"},
        {L"", L"C:\\Suite\\KivStart.exe", L"C:\\Suite\\", L"get process path (1)\n"},
        {std::nullopt, L"C:\\Suite\\KivStart.exe", L"C:\\Suite\\", L"get process path (1)\n"},
        {L"KivStart", L"KivStart.exe", L"", L"get process path (2) = NULL\n"},
        {std::nullopt, L"", L"", L"get process path (2) = NULL\n"},
    };
    for (const auto& c : cases) {
        FakePlatform platform;
        platform.title = c.title;
        platform.programFile = c.programFile;
        Launcher launcher(platform);
        EXPECT_EQ(launcher.GetProcessPath(), c.want) << c.title.value_or(L"(none)");
        // Comparing the whole log also proves that one call writes exactly one debug line.
        EXPECT_EQ(platform.log, std::vector<std::wstring>{L"debug " + std::wstring(c.wantDebug)});
    }
}

// The debug lines are compared with the texts a debugger shows, never with the code's own constants.
std::vector<std::wstring> startLog(std::wstring_view folderLine, const std::wstring& ownFolder,
                                   const std::wstring& workingDirectory, std::wstring_view failing = {}) {
    std::vector<std::wstring> want;
    // The folder line is repeated for each program because the working folder is looked up anew at
    // every start.
    for (auto name : kLaunchList) {
        want.push_back(L"debug " + std::wstring(folderLine));
        want.push_back(L"create " + ownFolder + std::wstring(name) + L" | " + std::wstring(name) + L" | " +
                       workingDirectory);
        // The default empty `failing` equals no name in the list, so callers that leave it out
        // expect no failure line.
        if (name == failing) want.push_back(L"debug " + std::wstring(L"create process failed\n"));
    }
    want.push_back(L"timer 500");
    return want;
}

TEST(FormCreate, StartsTheListInOrderFromTheOwnFolderAndThenArmsTheStopTimer) {
    FakePlatform platform;
    platform.programFile = L"C:\\Kiv Suite\\KivStart.exe";
    Launcher launcher(platform);
    launcher.FormCreate();
    EXPECT_EQ(platform.log, startLog(L"get process path (1)\n", L"C:\\Kiv Suite\\", L"C:\\Kiv Suite\\"));
}

TEST(FormCreate, AFailedStartIsReportedOnceAndTheRestGoesOnAsUsual) {
    FakePlatform platform;
    platform.failingPaths = {L"C:\\Suite\\Optdeck.exe"};
    Launcher launcher(platform);
    launcher.FormCreate();
    EXPECT_EQ(platform.log,
              startLog(L"get process path (1)\n", L"C:\\Suite\\", L"C:\\Suite\\", L"Optdeck.exe"));
}

TEST(FormCreate, AShortcutElsewhereChangesTheWorkingFolderButNotTheProgramFiles) {
    FakePlatform platform;
    platform.title = L"D:\\Links\\Kiv start.lnk";
    Launcher launcher(platform);
    launcher.FormCreate();
    // The two folders come from different sources: program files from the launcher's own path, the
    // working folder from the title. Mixing them up would look for the programs in D:\Links\.
    EXPECT_EQ(platform.log, startLog(L"get process path (0)\n", L"C:\\Suite\\", L"D:\\Links\\"));
}

TEST(FormCreate, WithoutItsOwnFolderTheLauncherStartsNothingAndSearchesNowhere) {
    for (auto title :
         {std::optional<std::wstring>{}, std::optional<std::wstring>{L"D:\\Links\\KivStart.lnk"}}) {
        FakePlatform platform;
        platform.title = title;
        platform.programFile = L"";
        Launcher launcher(platform);
        launcher.FormCreate();
        std::vector<std::wstring> want;
        // No create line is expected, even when the title supplies a working folder: the failure
        // is reported without asking the system, as a bare name could otherwise be searched for
        // elsewhere.
        for (std::size_t i = 0; i < kLaunchList.size(); ++i) {
            want.push_back(L"debug " + std::wstring(title ? L"get process path (0)\n"
                                                          : L"get process path (2) = NULL\n"));
            want.push_back(L"debug " + std::wstring(L"create process failed\n"));
        }
        want.push_back(L"timer 500");
        EXPECT_EQ(platform.log, want);
    }
}

TEST(FormCreate, WithoutATimerTheLauncherWaitsTheDelayItselfAndEnds) {
    FakePlatform platform;
    platform.timerRefused = true;
    Launcher launcher(platform);
    launcher.FormCreate();
    auto want = startLog(L"get process path (1)\n", L"C:\\Suite\\", L"C:\\Suite\\");
    // The refused "timer 500" is already the last line from startLog; the wait must come before
    // the end.
    want.insert(want.end(), {L"sleep 500", L"terminate"});
    EXPECT_EQ(platform.log, want);
}

TEST(StopTTimer, EndsTheLauncherAndNothingElse) {
    FakePlatform platform;
    Launcher launcher(platform);
    // StartProgram returns 1 for a successful start and for the failed one below, so its result
    // can't be used to detect failure.
    EXPECT_EQ(launcher.StartProgram(L"KivPanel.exe"), 1);
    platform.failingPaths = {L"C:\\Suite\\KivTilt.exe"};
    EXPECT_EQ(launcher.StartProgram(L"KivTilt.exe"), 1);
    // Drops the lines of both starts, leaving only what StopTTimer itself asks for.
    platform.log.clear();
    launcher.StopTTimer();
    EXPECT_EQ(platform.log, std::vector<std::wstring>{L"terminate"});
}

TEST(LaunchList, IsTheSuiteAndTheOutsideProgramInStartOrder) {
    FakePlatform platform;
    Launcher launcher(platform);
    launcher.FormCreate();
    std::vector<std::wstring> created;
    // Cuts off the application path: "create C:\Suite\KivTilt.exe | KivTilt.exe | C:\Suite\"
    // becomes "KivTilt.exe | C:\Suite\".
    for (const auto& line : platform.log)
        if (line.rfind(L"create ", 0) == 0) created.push_back(line.substr(line.find(L" | ") + 3));
    // Names are spelled out here because the other tests loop over kLaunchList and would follow a
    // changed or reordered list without failing.
    EXPECT_EQ(created,
              (std::vector<std::wstring>{L"KivPanel.exe | C:\\Suite\\", L"KivTilt.exe | C:\\Suite\\",
                                         L"KivScroll.exe | C:\\Suite\\", L"Optdeck.exe | C:\\Suite\\",
                                         L"KivResume.exe | C:\\Suite\\"}));
    EXPECT_EQ(platform.log.back(), L"timer 500");
}

}  // namespace
