// The installed suite from the installation to the removal, in one private Wine prefix, in order: a silent
// install that starts the suite; a logon (wineboot) that starts it through the Run value; settings moved
// through the whole suite, from the panel's slider to a flick's scroll in Notepad; an upgrade while it runs;
// an upgrade that meets a file held open, and one that meets a program that refuses to end, which leave the
// installed version whole and running; an upgrade into another folder, which removes the earlier one, and
// the earlier folder's uninstaller, which leaves the new installation alone; the quiet uninstall command with
// its exit code; the uninstall, which leaves the prefix as it was but for the settings; an install into a
// folder of another program's files and an uninstall with /PURGE; an uninstaller run twice and one run after
// the folder was deleted by hand; two setups at once.
//
// tools/install-test builds the two installers (the x86_64 build's product, two versions) and runs this
// program with their paths in KIV_SETUP_OLD and KIV_SETUP_NEW and their versions in KIV_VERSION_OLD and
// KIV_VERSION_NEW. The test installers also carry the engine's replay build (KivScrollReplay.exe) and the
// panel tests' stand-in Nelvix.dll, which records the panel's registration and posts nothing; the notches
// kiv-sim gives for the test's flick at Speed 0 to 7 come in KIV_SIM_NOTCHES, separated by commas.
#include <windows.h>

#include <commctrl.h>
#include <gtest/gtest.h>
#include <objbase.h>
#include <shobjidl.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <tuple>

#include "installed_suite.h"
#include "win/testing/screenshot.h"

namespace {

using namespace kiv::installer::testing;

// The Start-menu shortcuts as the installer names them in the user's language (its pages follow the UI
// language: Japanese, English otherwise), and the page of the guide that its guide shortcut opens.
struct Shortcuts {
    std::set<std::wstring> names;
    std::wstring guide;
    std::wstring guidePage;
};

Shortcuts shortcutsOfThisUser() {
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE)
        return {{L"Kiv - 高速スクロールを使わないプログラム.lnk", L"Kiv ユーザーガイド.lnk",
                 L"Kiv を起動する.lnk", L"Kiv のアンインストール.lnk"},
                L"Kiv ユーザーガイド.lnk",
                L"user-guide.ja.html"};
    return {{L"Kiv - programs without high-speed scrolling.lnk", L"Kiv user guide.lnk", L"Start Kiv.lnk",
             L"Uninstall Kiv.lnk"},
            L"Kiv user guide.lnk",
            L"user-guide.html"};
}

// What a shortcut opens, as the shell reads it; empty when it cannot be read.
std::wstring shortcutTarget(const std::wstring& shortcut) {
    std::wstring target;
    const HRESULT com = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    IShellLinkW* link = nullptr;
    IPersistFile* file = nullptr;
    wchar_t path[MAX_PATH] = L"";
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link))) &&
        SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
        SUCCEEDED(file->Load(shortcut.c_str(), STGM_READ)) &&
        SUCCEEDED(link->GetPath(path, MAX_PATH, nullptr, SLGP_RAWPATH)))
        target = path;
    if (file) file->Release();
    if (link) link->Release();
    if (SUCCEEDED(com)) CoUninitialize();
    return target;
}

// Plays a fast flick down into the installed engine's replay build with the cursor over Wine's Notepad,
// which shows a long numbered text from its top: the run's notches, counted in the lines Notepad scrolled,
// are the engine's and within +10%/-15% of kiv-sim's figure for the Speed. The installed engine gives way to
// the replay build meanwhile and is not running afterwards.
void flickIntoNotepad(DWORD speed) {
    const auto want = simulatedNotches(speed);
    ASSERT_TRUE(want) << "KIV_SIM_NOTCHES has no figure for Speed " << speed;
    const long lines = linesPerNotch();
    ASSERT_GT(lines, 0) << "a notch scrolls no line or a page";
    // A text long enough that three runs never reach its end.
    NotepadText notepad(*want * 6 * lines + 200);
    ASSERT_TRUE(notepad.ok());
    ASSERT_EQ(notepad.firstLine(), 0);
    InstalledReplayEngine engine;
    ASSERT_TRUE(engine.ok());

    // Every run is judged: no more than kiv-sim's notches +10%, nor less than -15% (the flick is played at an
    // ordinary pace), however the machine held it up. Only a flick whose reports the engine could not time
    // apart starts no run, on purpose; the wheel is flicked again then, three times at most.
    const ReplayLog& log = engine.log();
    for (std::uint32_t attempt = 1;; ++attempt) {
        const long linesBefore = notepad.firstLine();
        const std::uint32_t runsBefore = log.runsStarted.load();
        const std::uint32_t untimedBefore = log.untimedBursts.load();
        ASSERT_TRUE(engine.flick());
        ASSERT_TRUE(waitUntil(
            [&] { return log.runsEnded.load() > runsBefore || log.untimedBursts.load() > untimedBefore; },
            20s))
            << log.runsStarted.load() << " runs started, " << log.runsEnded.load() << " ended";
        if (log.runsStarted.load() == runsBefore) {
            std::printf("flick %u at Speed %lu: no run, its reports could not be timed apart\n", attempt,
                        speed);
            ASSERT_LT(attempt, 3u) << "three flicks in a row started no run";
            continue;
        }
        ASSERT_EQ(log.runsStarted.load(), runsBefore + 1) << "one flick, one run";
        const auto& run = log.run[runsBefore];
        // The run's wheel messages reach Notepad after it ends: its first visible line moves until every
        // one has been handled.
        EXPECT_TRUE(waitUntil([&] { return notepad.firstLine() - linesBefore >= run.notches * lines; }, 10s));
        waitUntil([] { return false; }, 300ms);
        const long scrolledLines = notepad.firstLine() - linesBefore;
        EXPECT_EQ(scrolledLines % lines, 0) << scrolledLines << " lines";
        const long counted = scrolledLines / lines;
        EXPECT_EQ(counted, run.notches) << "Notepad got every notch of the run and nothing else";
        std::int64_t longestPauseUs = 0, lastTickUs = -1;
        for (std::uint32_t i = 0; i < std::min(log.ticks.load(), ReplayLog::kMaxTicks); ++i) {
            if (log.tick[i].runId != run.runId) continue;
            if (lastTickUs >= 0) longestPauseUs = std::max(longestPauseUs, log.tick[i].atUs - lastTickUs);
            lastTickUs = log.tick[i].atUs;
        }
        std::printf(
            "flick %u at Speed %lu: Notepad scrolled %ld lines, %ld notches; the engine delivered %lld "
            "in %d ticks, the longest pause %lld us, its reports waited up to %lld us; kiv-sim gives %ld\n",
            attempt, speed, scrolledLines, counted, static_cast<long long>(run.notches), run.ticks,
            static_cast<long long>(longestPauseUs), static_cast<long long>(log.traceLongestWaitUs.load()),
            *want);
        std::fflush(stdout);
        // Against the model of the flick as the driver posted it, which a loaded machine may do later than
        // due.
        const auto model = kiv::engine::testing::modelledFlick(log, kiv::engine::testing::flick(0, -120), 0,
                                                               speed, *readDword(kSettingsKey, L"Stop"));
        ASSERT_TRUE(model) << "the model starts no run for the flick as posted";
        std::printf("the model gives %lld (%lld..%lld) for the flick as posted\n",
                    static_cast<long long>(model->notches), static_cast<long long>(model->fewest),
                    static_cast<long long>(model->most));
        EXPECT_LE(counted, model->most + model->most / 10);
        EXPECT_GE(counted, model->fewest - (model->fewest * 15) / 100);
        break;
    }
    EXPECT_EQ(engine.end(), 0u) << "the replay build did not end cleanly on its quit message";
}

TEST(Install, FromTheInstallThroughTheUpgradeToTheUninstallNothingIsLeft) {
    ASSERT_FALSE(setupOld().empty()) << "KIV_SETUP_OLD is not set";
    ASSERT_FALSE(setupNew().empty()) << "KIV_SETUP_NEW is not set";
    const std::wstring oldVersion = environment(L"KIV_VERSION_OLD");
    const std::wstring newVersion = environment(L"KIV_VERSION_NEW");
    ASSERT_NE(oldVersion, newVersion);
    ASSERT_TRUE(nothingOfTheSuiteRuns()) << "the prefix runs the suite before the test";
    ASSERT_FALSE(keyExists(kStandInKey)) << "the prefix is not fresh";
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    const auto registryBefore = registrySnapshot();
    const auto filesBefore = fileSnapshot();
    const std::wstring folder = installFolder();

    // 1. A silent install: the files, the Run value, the uninstall entry, the shortcuts, and the suite runs
    //    from the installed folder, each program once.
    ASSERT_EQ(runToEnd(setupOld(), "/S", 120s), 0u);
    EXPECT_EQ(filesIn(folder), kInstalledFiles);
    EXPECT_EQ(readString(kRunKey, L"Kiv"), L"\"" + folder + L"\\KivStart.exe\"");
    const std::pair<const wchar_t*, std::wstring> entry[] = {
        {L"DisplayName", L"Kiv"},
        {L"DisplayVersion", oldVersion},
        {L"Publisher", L"Kiv"},
        {L"DisplayIcon", L"\"" + folder + L"\\KivPanel.exe\",0"},
        {L"InstallLocation", folder},
        {L"UninstallString", L"\"" + folder + L"\\uninstall.exe\""},
        {L"QuietUninstallString", L"\"" + folder + L"\\uninstall.exe\" /S _?=" + folder},
    };
    for (const auto& [name, value] : entry) EXPECT_EQ(readString(kUninstallKey, name), value) << narrow(name);
    EXPECT_EQ(readDword(kUninstallKey, L"NoModify"), 1u);
    EXPECT_EQ(readDword(kUninstallKey, L"NoRepair"), 1u);
    EXPECT_EQ(readDword(kUninstallKey, L"EstimatedSize"), kilobytesOf(folder));
    const Shortcuts shortcuts = shortcutsOfThisUser();
    EXPECT_EQ(filesIn(startMenuFolder()), shortcuts.names);
    // The guide opens as a page in the user's browser, its pictures beside it.
    EXPECT_EQ(_wcsicmp(shortcutTarget(startMenuFolder() + L"\\" + shortcuts.guide).c_str(),
                       (folder + L"\\" + shortcuts.guidePage).c_str()),
              0)
        << narrow(shortcutTarget(startMenuFolder() + L"\\" + shortcuts.guide));
    ASSERT_TRUE(suiteRunning()) << "after the install";
    // The setup has ended: whatever it started is there by now.
    EXPECT_EQ(processesNamed(L"KivExclude.exe").size(), 0u) << "the silent install opened the options window";

    // 2. Logon: with everything ended, wineboot starts the Run value's KivStart.exe, which starts the suite.
    endSuite();
    ASSERT_EQ(runToEnd("C:\\windows\\system32\\wineboot.exe", "", 120s), 0u);
    const auto loggedOn = suiteRunning();
    ASSERT_TRUE(loggedOn) << "after the logon";

    // 3. Settings through the whole suite: the installed panel registered with the library (the stand-in
    //    records it), told that the mouse is ready, shows its tray icon and writes its defaults; a click on
    //    the icon opens its window, a click in a slider's channel moves the slider and the registry; a flick
    //    played into the engine's replay build scrolls Notepad by the notches kiv-sim gives for the new
    //    setting.
    const HWND panel = windowsOf(kSuite[0]).front();
    ASSERT_TRUE(waitUntil([&] {
        return standInRegistration() ==
               std::make_pair(reinterpret_cast<std::uintptr_t>(panel), loggedOn->at(kSuite[0].program));
    })) << "the installed panel did not register its window with the installed library";
    PostMessageW(panel, 0x0600, 0, 0);  // the library's "ready"
    ASSERT_TRUE(waitUntil([] { return trayIconCount() == 1; })) << "the panel showed no tray icon";
    ASSERT_TRUE(waitUntil([] { return readDword(kSettingsKey, L"Stop").has_value(); }))
        << "the panel wrote no settings";
    EXPECT_EQ(settings(), (std::map<std::wstring, std::optional<DWORD>>{
                              {L"Enabled", 1u}, {L"Threshold", 0u}, {L"Speed", 3u}, {L"Stop", 4u}}));
    const HWND icon = trayIconWindow();
    ASSERT_NE(icon, nullptr);
    RECT iconRect{};
    GetWindowRect(icon, &iconRect);
    clickAt({(iconRect.left + iconRect.right) / 2, (iconRect.top + iconRect.bottom) / 2});
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(panel) != FALSE; })) << "a click on the icon";
    // The middle slider's channel right of its thumb (the window's 96-DPI design): one page, Speed 3 to 4.
    POINT speedChannel{195 + 170, 156 + 25};
    ClientToScreen(panel, &speedChannel);
    clickAt(speedChannel);
    ASSERT_TRUE(waitUntil([] { return readDword(kSettingsKey, L"Speed") == 4u; }))
        << "Speed is " << readDword(kSettingsKey, L"Speed").value_or(99);
    PostMessageW(panel, WM_CLOSE, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindowVisible(panel); }));
    const auto settingsBefore = settings();
    {
        SCOPED_TRACE("the flick into Notepad");
        flickIntoNotepad(*readDword(kSettingsKey, L"Speed"));
    }
    if (HasFatalFailure()) return;
    // The installed launcher brings the installed engine back in place of the replay build.
    ASSERT_EQ(runToEnd(narrow(folder + L"\\KivStart.exe"), "", 30s), 0u);
    const auto beforeUpgrade = suiteRunning();
    ASSERT_TRUE(beforeUpgrade) << "after the flick";

    // 4. The upgrade while the suite runs with the panel's tray icon shown and the list of programs without
    //    high-speed scrolling open: every program ends (the icon goes with the panel; the list keeps nothing
    //    unsaved, it writes each change at once) and the suite starts again once, the entry has the new
    //    version, the settings stay as they were.
    //    A file of the installation made read-only is still the suite's own, and is replaced.
    ChildProcess editor = ChildProcess::start(narrow(folder + L"\\KivExclude.exe"), "");
    ASSERT_TRUE(editor);
    ASSERT_TRUE(waitUntil([] { return FindWindowW(L"KivExclude", nullptr) != nullptr; }))
        << "KivExclude showed no window";
    ASSERT_TRUE(SetFileAttributesW((folder + L"\\KivTilt.exe").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_EQ(runToEnd(setupNew(), "/S", 120s), 0u) << narrow(setupLog());
    EXPECT_EQ(editor.waitExit(1s), 0u) << "KivExclude still runs after the upgrade";
    const auto upgraded = suiteRunning();
    ASSERT_TRUE(upgraded) << "after the upgrade";
    for (const auto& program : kSuite)
        EXPECT_NE(upgraded->at(program.program), beforeUpgrade->at(program.program))
            << narrow(program.program) << " was not started anew";
    EXPECT_EQ(trayIconCount(), 0) << "the old panel's tray icon stayed";
    EXPECT_EQ(readString(kUninstallKey, L"DisplayVersion"), newVersion);
    EXPECT_EQ(settings(), settingsBefore);
    EXPECT_EQ(filesIn(folder), kInstalledFiles);
    EXPECT_EQ(foldersIn(folder), std::set<std::wstring>{}) << "the setup left a work folder";

    // 5. A file of the installation held open by another program (here the test): the upgrade cannot swap
    //    it, puts back every file it had swapped, says which, ends with exit code 4, and the installed
    //    version runs again, whole.
    {
        const auto filesKept = fileStates(folder);
        HeldFile held(folder + L"\\LICENSE.txt");
        ASSERT_TRUE(held.held()) << GetLastError();
        EXPECT_EQ(runToEnd(setupOld(), "/S", 120s), 4u) << narrow(setupLog());
        held.release();
        EXPECT_NE(setupLog().find(L"\\LICENSE.txt could not be written; nothing was changed"),
                  std::wstring::npos)
            << narrow(setupLog());
        EXPECT_EQ(fileStates(folder), filesKept);
        EXPECT_EQ(foldersIn(folder), std::set<std::wstring>{}) << "the setup left a work folder";
        EXPECT_EQ(readString(kUninstallKey, L"DisplayVersion"), newVersion);
        EXPECT_TRUE(suiteRunning()) << "after the upgrade that could not write a file";
    }

    // 6. A program that does not end on the quit message (a window of KivScroll's class and title in this
    //    process, which takes no message meanwhile): the upgrade stops with exit code 3, says which, changes
    //    no file, and the installed suite runs again.
    {
        for (HWND w : windowsOf(kSuite[2])) PostMessageW(w, WM_QUIT, 0, 0);
        ASSERT_TRUE(waitUntil([] { return processesNamed(L"KivScroll.exe").empty(); }));
        StandInWindow stubborn("ORVA_MOU_WHEELSCROLL", "ORVA_MOU_QSC4E31");
        ASSERT_NE(stubborn.hwnd(), nullptr);
        const auto filesKept = fileStates(folder);
        const auto started = GetTickCount64();
        EXPECT_EQ(runToEnd(setupOld(), "/S", 120s), 3u);
        EXPECT_GE(GetTickCount64() - started, 4500u) << "the installer did not wait 5 s";
        EXPECT_TRUE(StandInWindow::quitArrived()) << "the installer posted no quit message";
        EXPECT_EQ(fileStates(folder), filesKept);
        EXPECT_EQ(readString(kUninstallKey, L"DisplayVersion"), newVersion);
        EXPECT_NE(setupLog().find(L"KivScroll did not end within 5 s; nothing was changed"),
                  std::wstring::npos)
            << narrow(setupLog());
        // The programs it had ended come back from the installation, one of each.
        for (const auto& program : {kSuite[0], kSuite[1], kSuite[3]})
            EXPECT_TRUE(waitUntil(
                [&] {
                    const auto windows = windowsOf(program);
                    DWORD pid = 0;
                    if (windows.size() == 1) GetWindowThreadProcessId(windows.front(), &pid);
                    return windows.size() == 1 && processesNamed(program.program).size() == 1 &&
                           _wcsicmp(imageOf(pid).c_str(), (folder + L"\\" + program.program).c_str()) == 0;
                },
                20s))
                << narrow(program.program) << " did not come back";
    }
    // Without the stand-in, the launcher makes the installed suite whole again.
    ASSERT_EQ(runToEnd(narrow(folder + L"\\KivStart.exe"), "", 30s), 0u);
    ASSERT_TRUE(suiteRunning()) << "after the refused upgrade";

    // 7. An upgrade into another folder (a name with a blank) while a file of the earlier folder is held
    // open:
    //    the suite runs from the new folder, the Run value, the entry and the shortcuts name it, and the
    //    earlier folder keeps only the file that could not go and its uninstaller. That uninstaller, run once
    //    the file is free, removes its folder and leaves the new installation as it is.
    const std::wstring moved = knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Kiv moved";
    {
        HeldFile held(folder + L"\\LICENSE.txt");
        ASSERT_TRUE(held.held()) << GetLastError();
        ASSERT_EQ(runToEnd(setupNew(), "/S /D=" + narrow(moved), 120s), 0u) << narrow(setupLog());
        held.release();
    }
    EXPECT_EQ(filesIn(moved), kInstalledFiles);
    ASSERT_TRUE(suiteRunning(30s, moved)) << "after the move";
    EXPECT_EQ(readString(kRunKey, L"Kiv"), L"\"" + moved + L"\\KivStart.exe\"");
    EXPECT_EQ(readString(kUninstallKey, L"InstallLocation"), moved);
    EXPECT_EQ(filesIn(folder), (std::set<std::wstring>{L"LICENSE.txt", L"uninstall.exe"}));
    EXPECT_NE(setupLog().find(L"the earlier folder " + folder + L" was kept: " + folder +
                              L"\\LICENSE.txt could not be removed"),
              std::wstring::npos)
        << narrow(setupLog());
    {
        const auto movedEntries = std::make_tuple(readString(kRunKey, L"Kiv"), filesIn(startMenuFolder()),
                                                  readString(kUninstallKey, L"UninstallString"));
        Uninstaller earlier(folder);
        ASSERT_TRUE(earlier.copied());
        EXPECT_EQ(earlier.run("/S"), 0u) << narrow(setupLog());
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES) << "the earlier folder stayed";
        EXPECT_EQ(std::make_tuple(readString(kRunKey, L"Kiv"), filesIn(startMenuFolder()),
                                  readString(kUninstallKey, L"UninstallString")),
                  movedEntries);
        EXPECT_TRUE(suiteRunning(30s, moved)) << "the earlier folder's uninstaller ended the moved suite";
    }

    // 8. The quiet uninstall command as the entry gives it, run as a management tool runs it, reports the
    //    uninstaller's exit code: 3 while a program does not end (nothing removed, the rest runs again).
    const std::wstring quiet = readString(kUninstallKey, L"QuietUninstallString").value_or(L"");
    {
        for (HWND w : windowsOf(kSuite[2])) PostMessageW(w, WM_QUIT, 0, 0);
        ASSERT_TRUE(waitUntil([] { return processesNamed(L"KivScroll.exe").empty(); }));
        StandInWindow stubborn("ORVA_MOU_WHEELSCROLL", "ORVA_MOU_QSC4E31");
        ASSERT_NE(stubborn.hwnd(), nullptr);
        const auto filesKept = fileStates(moved);
        EXPECT_EQ(runCommandLine(quiet), 3u) << narrow(quiet);
        EXPECT_EQ(fileStates(moved), filesKept);
        EXPECT_TRUE(keyExists(kUninstallKey));
    }
    ASSERT_EQ(runToEnd(narrow(moved + L"\\KivStart.exe"), "", 30s), 0u);
    ASSERT_TRUE(suiteRunning(30s, moved)) << "after the refused uninstall";

    // 9. The uninstall by the same command: exit code 0 once it is done; nothing runs, nothing of the suite
    //    is left but the settings. Another program lists the parent folder the install made until the
    //    command's own folder has gone (a file window, or this test's own look at the files): the parent
    //    goes all the same once it is let go.
    {
        Uninstaller uninstaller(moved);
        ASSERT_TRUE(uninstaller.copied());
        HeldFolder listed(knownFolder(FOLDERID_LocalAppData) + L"\\Programs");
        ASSERT_TRUE(listed.held()) << GetLastError();
        ASSERT_EQ(runCommandLine(quiet), 0u) << narrow(setupLog());
        // The command's own uninstall.exe goes once it has ended, then its folder, then the parent.
        EXPECT_TRUE(
            waitUntil([&] { return GetFileAttributesW(moved.c_str()) == INVALID_FILE_ATTRIBUTES; }, 10s))
            << "the folder stayed";
        listed.release();
        EXPECT_TRUE(nothingOfTheSuiteRuns());
        EXPECT_FALSE(keyExists(kUninstallKey));
        EXPECT_FALSE(readString(kRunKey, L"Kiv").has_value());
        EXPECT_EQ(GetFileAttributesW(startMenuFolder().c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(settings(), settingsBefore) << "the settings went without /PURGE";
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        EXPECT_TRUE(waitUntil([&] { return difference(filesBefore, fileSnapshot()).empty(); }, 10s))
            << difference(filesBefore, fileSnapshot());

        // Run again: nothing to remove, which it says, and a clean end.
        EXPECT_EQ(uninstaller.run("/S"), 0u);
        EXPECT_NE(setupLog().find(L"nothing to remove"), std::wstring::npos);
    }

    // 10. A folder that holds another program's files: the suite goes into a folder Kiv of its own there, the
    //     entry counts the suite's files only, and the uninstall (with /PURGE: the settings go too) leaves
    //     the other program's files as they were; the registry is as before the install.
    {
        const std::wstring shared = knownFolder(FOLDERID_Profile) + L"\\Shared";
        const std::wstring own = shared + L"\\Kiv";
        ASSERT_TRUE(CreateDirectoryW(shared.c_str(), nullptr)) << GetLastError();
        const std::pair<const wchar_t*, std::string> others[] = {
            {L"uninstall.exe", "another program's uninstaller"},
            {L"LICENSE.txt", "another program's licence"}};
        for (const auto& [name, bytes] : others) ASSERT_TRUE(writeFileBytes(shared + L"\\" + name, bytes));
        ASSERT_EQ(runToEnd(setupOld(), "/S /NOSTART /D=" + narrow(shared), 120s), 0u) << narrow(setupLog());
        EXPECT_TRUE(nothingOfTheSuiteRuns()) << "/NOSTART started the suite";
        EXPECT_EQ(filesIn(own), kInstalledFiles);
        EXPECT_EQ(readString(kUninstallKey, L"InstallLocation"), own);
        EXPECT_EQ(readDword(kUninstallKey, L"EstimatedSize"), kilobytesOf(own));
        writeSettings(1, 5, 2, 6);
        {
            Uninstaller uninstaller(own);
            ASSERT_TRUE(uninstaller.copied());
            ASSERT_EQ(uninstaller.run("/S /PURGE"), 0u);
        }
        EXPECT_EQ(GetFileAttributesW(own.c_str()), INVALID_FILE_ATTRIBUTES);
        for (const auto& [name, bytes] : others) {
            EXPECT_EQ(fileBytes(shared + L"\\" + name), bytes) << narrow(name);
            DeleteFileW((shared + L"\\" + name).c_str());
        }
        EXPECT_TRUE(RemoveDirectoryW(shared.c_str())) << "the shared folder holds more: " << GetLastError();
    }
    EXPECT_FALSE(keyExists(kSettingsKey));
    EXPECT_FALSE(keyExists(L"Software\\ORVAPC"));
    RegDeleteTreeW(HKEY_CURRENT_USER, kStandInKey);  // the stand-in library's record, not the suite's
    EXPECT_EQ(difference(registryBefore, registrySnapshot()), "");
    EXPECT_EQ(difference(filesBefore, fileSnapshot()), "");

    // The folder deleted by hand: the uninstaller removes what is left and says so.
    ASSERT_EQ(runToEnd(setupOld(), "/S /NOSTART", 120s), 0u);
    {
        Uninstaller uninstaller;
        ASSERT_TRUE(uninstaller.copied());
        for (const auto& name : filesIn(folder))
            EXPECT_TRUE(DeleteFileW((folder + L"\\" + name).c_str()))
                << narrow(name) << ": " << GetLastError();
        ASSERT_TRUE(RemoveDirectoryW(folder.c_str())) << GetLastError();
        ASSERT_EQ(uninstaller.run("/S"), 0u);
        EXPECT_NE(setupLog().find(L"was already gone; the entries were removed"), std::wstring::npos);
    }
    EXPECT_EQ(difference(registryBefore, registrySnapshot()), "");
    EXPECT_EQ(difference(filesBefore, fileSnapshot()), "");

    // Two setups at once: while another one runs (the test holds its lock "Local\\Kiv.Setup" as a setup
    // does), both wait; let go, they run one after the other, each to its end, and one whole version is
    // installed.
    {
        kiv::win::unique_handle lock(CreateMutexW(nullptr, TRUE, L"Local\\Kiv.Setup"));
        ASSERT_TRUE(lock);
        ChildProcess first = ChildProcess::start(setupOld(), "/S /NOSTART");
        ChildProcess second = ChildProcess::start(setupNew(), "/S /NOSTART");
        ASSERT_TRUE(first && second);
        EXPECT_FALSE(first.waitExit(3s)) << "a setup ran while another held the lock";
        EXPECT_TRUE(second.running()) << "a setup ran while another held the lock";
        ReleaseMutex(lock.get());
        EXPECT_EQ(first.waitExit(120s), 0u) << narrow(setupLog());
        EXPECT_EQ(second.waitExit(120s), 0u) << narrow(setupLog());
        EXPECT_EQ(filesIn(folder), kInstalledFiles);
        EXPECT_EQ(foldersIn(folder), std::set<std::wstring>{});
        const auto version = readString(kUninstallKey, L"DisplayVersion").value_or(L"");
        EXPECT_TRUE(version == oldVersion || version == newVersion) << narrow(version);
        Uninstaller uninstaller;
        ASSERT_TRUE(uninstaller.copied());
        ASSERT_EQ(uninstaller.run("/S"), 0u);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
    EXPECT_EQ(difference(registryBefore, registrySnapshot()), "");
    EXPECT_EQ(difference(filesBefore, fileSnapshot()), "");
}

// The setup's first page as the user meets it, in the user's language: the folder page's texts, in Japanese
// with the suite's spelling 「フォルダー」 (never NSIS's 「フォルダ」), each text fitting its control in its
// own font; its picture goes beside the other screenshots. The setup is ended on that page: nothing is
// written.
// The visible window of a setup's process (NSIS's pages are dialogs), or nothing within 30 s.
HWND pagesOf(const ChildProcess& setup) {
    HWND page = nullptr;
    waitUntil(
        [&] {
            for (HWND w = FindWindowExW(nullptr, nullptr, L"#32770", nullptr); w;
                 w = FindWindowExW(nullptr, w, L"#32770", nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == setup.pid() && IsWindowVisible(w)) return (page = w) != nullptr;
            }
            return false;
        },
        30s);
    return page;
}

// The texts a page shows, one line per control.
std::wstring textsOf(HWND page) {
    std::wstring texts;
    EnumChildWindows(
        page,
        [](HWND control, LPARAM all) -> BOOL {
            wchar_t text[1024] = L"";
            if (IsWindowVisible(control) && GetWindowTextW(control, text, 1024) > 0)
                *reinterpret_cast<std::wstring*>(all) += std::wstring(text) + L"\n";
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&texts));
    return texts;
}

TEST(SetupPages, TheFolderPageSpeaksTheUsersLanguageAndItsTextsFit) {
    ASSERT_FALSE(setupNew().empty()) << "KIV_SETUP_NEW is not set";
    ChildProcess setup = ChildProcess::start(setupNew(), "");
    ASSERT_TRUE(setup);
    const HWND page = pagesOf(setup);
    ASSERT_NE(page, nullptr) << "the setup showed no window";
    // The page's controls come up with the window; its texts are set before it shows.
    waitUntil([] { return false; }, 500ms);
    const std::wstring texts = textsOf(page);
    if (PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE) {
        for (const wchar_t* want : {L"インストール先のフォルダー",
                                    L"Kiv をインストールするフォルダーを選択してください。", L"参照"})
            EXPECT_NE(texts.find(want), std::wstring::npos) << narrow(want) << " is not on the page:\n"
                                                            << narrow(texts);
        for (std::size_t at = texts.find(L"フォルダ"); at != std::wstring::npos;
             at = texts.find(L"フォルダ", at + 1))
            EXPECT_EQ(texts.substr(at, 5), L"フォルダー") << narrow(texts.substr(at > 10 ? at - 10 : 0, 30));
    } else {
        for (const wchar_t* want : {L"Destination Folder", L"Choose the folder in which to install Kiv."})
            EXPECT_NE(texts.find(want), std::wstring::npos) << narrow(want) << " is not on the page:\n"
                                                            << narrow(texts);
    }
    // NSIS's dialog font: its Japanese pages ask for "ＭＳ Ｐゴシック" at 9 points, its English ones for
    // "MS Shell Dlg" at 8.
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    for (const auto& misfit : kiv::win::testing::textsThatDoNotFit(
             page, japanese ? L"ＭＳ Ｐゴシック" : L"MS Shell Dlg", japanese ? 9 : 8))
        ADD_FAILURE() << misfit;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto folder = kiv::win::testing::screenshotFolder();
    std::filesystem::create_directories(folder);
    EXPECT_TRUE(kiv::win::testing::savePng(kiv::win::testing::captureWindow(page),
                                           folder / L"setup-folder-page.png"));
    CoUninitialize();
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = L"";
    GetWindowTextW(window, text, 512);
    return text;
}

// The processes of a name that a process started.
std::vector<DWORD> childrenNamed(DWORD parent, const wchar_t* name) {
    std::vector<DWORD> children;
    kiv::win::unique_handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (entry.th32ParentProcessID == parent && _wcsicmp(entry.szExeFile, name) == 0)
            children.push_back(entry.th32ProcessID);
    return children;
}

// A visible control of a page by its text, as the user reads it; nothing when there is none.
HWND controlWithText(HWND page, const std::wstring& text) {
    struct Search {
        const std::wstring& text;
        HWND found;
    } search{text, nullptr};
    EnumChildWindows(
        page,
        [](HWND control, LPARAM param) -> BOOL {
            auto* wanted = reinterpret_cast<Search*>(param);
            wchar_t shown[256] = L"";
            GetWindowTextW(control, shown, 256);
            if (!IsWindowVisible(control) || wanted->text != shown) return TRUE;
            wanted->found = control;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

POINT boxOf(HWND checkBox) {
    RECT rect{};
    GetWindowRect(checkBox, &rect);
    return {rect.left + 6, (rect.top + rect.bottom) / 2};
}

// The setup with its pages, clicked through as a user does (real clicks, SendInput): "Install" on the folder
// page, then on the last page the two boxes as wanted and "Finish". The last page's boxes are ticked as it
// comes; a box that is not wanted is clicked clear. Ends when the setup has ended, with its exit code.
struct LastPage {
    bool startKiv;
    bool chooseMice;
};
std::optional<DWORD> installByThePages(ChildProcess& setup, LastPage want) {
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    const HWND window = pagesOf(setup);
    EXPECT_NE(window, nullptr) << "the setup showed no window";
    if (!window) return std::nullopt;
    const HWND next = GetDlgItem(window, IDOK);
    EXPECT_TRUE(waitUntil([&] { return IsWindowVisible(next) && IsWindowEnabled(next); }));
    RECT rect{};
    GetWindowRect(next, &rect);
    clickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    HWND startBox = nullptr, miceBox = nullptr;
    const bool finishPage = waitUntil(
        [&] {
            startBox = controlWithText(window, japanese ? L"Kiv を起動する" : L"Start Kiv");
            miceBox = controlWithText(
                window, japanese ? L"Kiv を使うマウスを選ぶ" : L"Choose which mice Kiv works with");
            return startBox && miceBox;
        },
        120s);
    EXPECT_TRUE(finishPage) << "no last page with its two boxes:\n" << narrow(textsOf(window));
    if (!finishPage) return std::nullopt;
    // Its texts fit their room in the page's font, and its picture goes beside the folder page's.
    for (const auto& misfit : kiv::win::testing::textsThatDoNotFit(
             window, japanese ? L"ＭＳ Ｐゴシック" : L"MS Shell Dlg", japanese ? 9 : 8))
        ADD_FAILURE() << misfit;
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    const auto pictures = kiv::win::testing::screenshotFolder();
    std::filesystem::create_directories(pictures);
    EXPECT_TRUE(kiv::win::testing::savePng(kiv::win::testing::captureWindow(window),
                                           pictures / L"setup-finish-page.png"));
    CoUninitialize();
    EXPECT_EQ(SendMessageW(startBox, BM_GETCHECK, 0, 0), BST_CHECKED) << "\"Start Kiv\" comes ticked";
    EXPECT_EQ(SendMessageW(miceBox, BM_GETCHECK, 0, 0), BST_CHECKED) << "the mice's box comes ticked";
    for (const auto& [box, ticked] :
         {std::pair{startBox, want.startKiv}, std::pair{miceBox, want.chooseMice}}) {
        if (ticked) continue;
        clickAt(boxOf(box));
        EXPECT_TRUE(waitUntil([&] { return SendMessageW(box, BM_GETCHECK, 0, 0) == BST_UNCHECKED; }))
            << "a click did not clear a box";
    }
    EXPECT_EQ(textOf(next), japanese ? L"完了(&F)" : L"&Finish");
    GetWindowRect(next, &rect);
    clickAt({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2});
    return setup.waitExit(60s);
}

// The setup's last page offers to open the options window on its Mice page: ticked, the setup starts
// KivExclude from the installed folder, whose window shows the Mice page; cleared, it starts nothing of it.
// Each box does only its own: "Start Kiv" cleared starts no program of the suite, ticked it starts them.
TEST(SetupPages, TheLastPagesBoxOpensTheMicePageOnlyWhenTicked) {
    ASSERT_FALSE(setupNew().empty()) << "KIV_SETUP_NEW is not set";
    ASSERT_TRUE(nothingOfTheSuiteRuns()) << "the suite runs before the test";
    const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
    const std::wstring folder = installFolder();
    {
        ChildProcess setup = ChildProcess::start(setupNew(), "");
        ASSERT_TRUE(setup);
        ASSERT_EQ(installByThePages(setup, {.startKiv = false, .chooseMice = true}), 0u)
            << narrow(setupLog());
        const std::vector<DWORD> started = childrenNamed(setup.pid(), L"KivExclude.exe");
        ASSERT_EQ(started.size(), 1u) << "the setup did not start KivExclude once";
        EXPECT_EQ(_wcsicmp(imageOf(started.front()).c_str(), (folder + L"\\KivExclude.exe").c_str()), 0)
            << narrow(imageOf(started.front()));
        HWND options = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            options = windowOfProcess(started.front(), L"KivExclude");
            return options && IsWindowVisible(options);
        })) << "KivExclude showed no window";
        EXPECT_EQ(textOf(options), japanese ? L"Kiv のオプション" : L"Kiv options");
        // The third tab, and the page as the user reads it.
        EXPECT_EQ(SendMessageW(GetDlgItem(options, 1000), TCM_GETCURSEL, 0, 0), 2);
        const std::wstring intro =
            japanese
                ? L"高速スクロールと横スクロールを使うマウスにチェックを付けます。Kiv 専用のマウスは常にオン"
                  L"です。いま動かしているマウスの行が強調表示されます。"
                : L"Check the mice that get high-speed and horizontal scrolling. Kiv's own mice are always "
                  L"on. The mouse you are moving now is highlighted.";
        EXPECT_TRUE(waitUntil([&] { return controlWithText(options, intro) != nullptr; }))
            << "the window does not show the mice:\n"
            << narrow(textsOf(options));
        EXPECT_TRUE(nothingOfTheSuiteRuns()) << "\"Start Kiv\" was cleared";
        PostMessageW(options, WM_CLOSE, 0, 0);
        EXPECT_TRUE(waitUntil([] { return processesNamed(L"KivExclude.exe").empty(); }));
    }
    {
        ChildProcess setup = ChildProcess::start(setupNew(), "");
        ASSERT_TRUE(setup);
        ASSERT_EQ(installByThePages(setup, {.startKiv = true, .chooseMice = false}), 0u)
            << narrow(setupLog());
        // The setup has ended: whatever it started is there by now.
        EXPECT_EQ(processesNamed(L"KivExclude.exe").size(), 0u)
            << "the cleared box opened the options window";
        EXPECT_TRUE(suiteRunning()) << "\"Start Kiv\" was ticked";
    }
    Uninstaller uninstaller;
    ASSERT_TRUE(uninstaller.copied());
    ASSERT_EQ(uninstaller.run("/S"), 0u);
    EXPECT_TRUE(nothingOfTheSuiteRuns());
}

// The uninstaller's components page: the size of the installation it frees, not 0.0 KB. Its first page's
// Next goes there; the uninstaller is ended on it, then removes the suite silently.
TEST(SetupPages, TheUninstallersComponentsPageGivesTheSizeItFrees) {
    ASSERT_EQ(runToEnd(setupNew(), "/S /NOSTART", 120s), 0u);
    {
        Uninstaller uninstaller;
        ASSERT_TRUE(uninstaller.copied());
        ChildProcess pages = uninstaller.start("");
        ASSERT_TRUE(pages);
        const HWND page = pagesOf(pages);
        ASSERT_NE(page, nullptr) << "the uninstaller showed no window";
        waitUntil([] { return false; }, 500ms);
        PostMessageW(page, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(page, IDOK)));
        const bool japanese = PRIMARYLANGID(GetUserDefaultUILanguage()) == LANG_JAPANESE;
        const std::wstring label = japanese ? L"必要容量: " : L"Space required: ";
        std::wstring size;
        EXPECT_TRUE(waitUntil([&] {
            const std::wstring texts = textsOf(page);
            const auto at = texts.find(label);
            if (at == std::wstring::npos) return false;
            size = texts.substr(at + label.size(), texts.find(L'\n', at) - at - label.size());
            return true;
        })) << "no components page:\n"
            << narrow(textsOf(page));
        // The installed files are some megabytes.
        EXPECT_NE(size.find(L" MB"), std::wstring::npos) << narrow(size);
        EXPECT_NE(size.substr(0, 2), L"0.") << narrow(size);
    }
    Uninstaller uninstaller;
    ASSERT_TRUE(uninstaller.copied());
    ASSERT_EQ(uninstaller.run("/S"), 0u);
    ASSERT_TRUE(
        waitUntil([] { return GetFileAttributesW(installFolder().c_str()) == INVALID_FILE_ATTRIBUTES; }));
}

}  // namespace
