// What ./kiv run shows of the installed suite (tools/suite-run installs the test installer and logs on
// first): the panel told that the mouse is ready (the stand-in Nelvix.dll records the registration) shows its
// tray icon; a click on the icon opens the settings window; a flick played into the engine's replay build
// scrolls Wine's Notepad, against kiv-sim's figure for the Speed in the registry. Screenshots of the settings
// window and of Notepad after the flick go to the folder in KIV_SHOW_SCREENSHOTS. The installed engine runs
// again at the end.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "installed_suite.h"
#include "win/testing/screenshot.h"

namespace {

using namespace kiv::installer::testing;

void save(HWND window, const wchar_t* name) {
    const std::filesystem::path file = std::filesystem::path(environment(L"KIV_SHOW_SCREENSHOTS")) / name;
    EXPECT_TRUE(kiv::win::testing::savePng(kiv::win::testing::captureWindow(window), file)) << narrow(file);
    std::printf("  screenshot %ls\n", file.c_str());
    std::fflush(stdout);
}

TEST(Show, TheInstalledSuiteFromTheTrayIconToAFlickInNotepad) {
    ASSERT_FALSE(environment(L"KIV_SHOW_SCREENSHOTS").empty()) << "KIV_SHOW_SCREENSHOTS is not set";
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    ASSERT_TRUE(suiteRunning()) << "the suite does not run from the installed folder";
    const HWND panel = windowsOf(kSuite[0]).front();
    ASSERT_TRUE(waitUntil([&] {
        const auto registration = standInRegistration();
        return registration && registration->first == reinterpret_cast<std::uintptr_t>(panel);
    })) << "the panel did not register with the library";

    PostMessageW(panel, 0x0600, 0, 0);  // the library's "ready"
    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 1; })) << "the panel showed no tray icon";
    std::printf("== the mouse reported ready: the panel's tray icon is shown\n");
    const HWND icon = trayIconWindow();
    ASSERT_NE(icon, nullptr);
    RECT iconRect{};
    GetWindowRect(icon, &iconRect);
    kiv::win::testing::clickAt({(iconRect.left + iconRect.right) / 2, (iconRect.top + iconRect.bottom) / 2});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(panel) != FALSE; })) << "a click on the icon";
    waitUntil([] { return false; }, 500ms);  // the window paints
    std::printf("== a click on the tray icon opened the settings window\n");
    save(panel, L"installed-KivPanel-settings.png");
    PostMessageW(panel, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(panel); }));

    const DWORD speed = readDword(kSettingsKey, L"Speed").value_or(3);
    const auto want = simulatedNotches(speed);
    ASSERT_TRUE(want) << "KIV_SIM_NOTCHES has no figure for Speed " << speed;
    const long lines = linesPerNotch();
    ASSERT_GT(lines, 0);
    {
        NotepadText notepad(*want * 4 * lines + 200);
        ASSERT_TRUE(notepad.ok());
        InstalledReplayEngine engine;
        ASSERT_TRUE(engine.ok());
        ASSERT_TRUE(engine.flick());
        ASSERT_TRUE(waitUntil([&] { return engine.log().runsEnded.load() >= 1; }, 20s));
        const auto notches = engine.log().run[0].notches;
        waitUntil([&] { return notepad.firstLine() >= notches * lines; }, 10s);
        waitUntil([] { return false; }, 300ms);
        const long counted = notepad.firstLine() / lines;
        std::printf(
            "== a fast flick down into the engine (its replay build) over Notepad, Speed %lu:\n"
            "  Notepad scrolled %ld lines, %ld notches; the engine delivered %lld; kiv-sim gives %ld "
            "(%+.1f%%)\n",
            speed, notepad.firstLine(), counted, static_cast<long long>(notches), *want,
            100.0 * static_cast<double>(counted - *want) / static_cast<double>(*want));
        save(windowOfProcess(notepad.pid(), L"Notepad"), L"installed-Notepad-after-the-flick.png");
        EXPECT_EQ(engine.end(), 0u);
    }
    ASSERT_EQ(runToEnd(narrow(installFolder() + L"\\KivStart.exe"), "", 30s), 0u);
    ASSERT_TRUE(suiteRunning()) << "the installed engine did not come back";
    CoUninitialize();
}

}  // namespace
