/*
 * Checks how a start is handled: commandTail cuts the program name off the command line, and
 * startPanel acts on what is left. FakeStartup logs the platform calls in order and hands back
 * preset answers, so a test sees whether a notification went out and that the mutex came after it.
 */
#include "panel/startup.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::panel;

namespace {

TEST(CommandTail, SkipsTheProgramNameAndTheBlanksAfterIt) {
    struct Case {
        std::wstring_view line;
        std::wstring_view tail;
    };
    // Blanks inside quotes belong to the program name, which ends at the first blank outside them.
    // An unclosed quote therefore takes the rest of the line and leaves an empty tail.
    for (auto [line, tail] : {
             Case{L"KivPanel.exe /r", L"/r"},
             Case{L"KivPanel.exe \t  /r x", L"/r x"},
             Case{L"\"C:\\Program Files\\Kiv\\KivPanel.exe\" /r", L"/r"},
             Case{L"\"C:\\Program Files\\Kiv\\KivPanel.exe\"/r", L""},  // one word, as the C runtime reads it
             Case{L"C:\\Kiv\\KivPanel.exe", L""},
             Case{L"KivPanel.exe   ", L""},
             Case{L"\"unclosed quote /r", L""},
             Case{L"", L""},
         })
        EXPECT_EQ(commandTail(line), tail) << std::wstring(line);
}

class FakeStartup : public StartupPlatform {
  public:
    bool targetPresent = false;
    MutexOutcome mutex = MutexOutcome::created;
    std::vector<std::string> log;

    std::optional<WindowHandle> findNotifyTarget() override {
        log.push_back("find");
        if (!targetPresent) return std::nullopt;
        return WindowHandle{42};
    }
    void postNotify(WindowHandle target) override {
        log.push_back("post " + std::to_string(static_cast<std::uintptr_t>(target)));
    }
    MutexOutcome createInstanceMutex() override {
        log.push_back("mutex");
        return mutex;
    }
};

TEST(StartPanel, NotifiesForSlashLowerRBeforeTheSingleInstanceTest) {
    struct Case {
        std::wstring_view tail;
        bool targetPresent;
        std::vector<std::string> want;
    };
    // A leading '/' is enough to look for the target, but only a lower-case 'r' right after it
    // posts: '/q' logs a find and no post. What follows the 'r' is ignored.
    for (const auto& [tail, targetPresent, want] : {
             Case{L"/r", true, {"find", "post 42", "mutex"}},
             Case{L"/rest of it", true, {"find", "post 42", "mutex"}},
             Case{L"/r", false, {"find", "mutex"}},
             Case{L"/R", true, {"find", "mutex"}},
             Case{L"/q", true, {"find", "mutex"}},
             Case{L"/", true, {"find", "mutex"}},
             Case{L"r", true, {"mutex"}},
             Case{L"-r", true, {"mutex"}},
             Case{L"", true, {"mutex"}},
         }) {
        FakeStartup platform;
        platform.targetPresent = targetPresent;
        EXPECT_TRUE(startPanel(platform, tail)) << std::wstring(tail);
        EXPECT_EQ(platform.log, want) << std::wstring(tail);
    }
}

TEST(StartPanel, OnlyAnExistingMutexEndsTheStart) {
    FakeStartup platform;
    platform.targetPresent = true;
    // The notification is posted before the mutex is tried, so a second instance still delivers it
    // and then ends. A mutex that failed lets the start go on.
    platform.mutex = MutexOutcome::alreadyExists;
    EXPECT_FALSE(startPanel(platform, L"/r"));
    EXPECT_EQ(platform.log, (std::vector<std::string>{"find", "post 42", "mutex"}));
    platform.mutex = MutexOutcome::failed;
    EXPECT_TRUE(startPanel(platform, L""));
}

}  // namespace
