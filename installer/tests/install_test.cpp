// The installed suite from the installation to the removal, in one private Wine prefix, in order: a silent
// install that starts the suite; a logon (wineboot) that starts it through the Run value; settings moved
// through the whole suite, from the panel's slider to a flick's scroll in Notepad; an upgrade while it runs;
// a program that refuses to end, which stops an upgrade before any file changes; the uninstall, which leaves
// the prefix as it was but for the settings, and removes those with /PURGE; an uninstaller run twice and one
// run after the folder was deleted by hand.
//
// tools/install-test builds the two installers (the x86_64 build's product, two versions) and runs this
// program with their paths in KIV_SETUP_OLD and KIV_SETUP_NEW and their versions in KIV_VERSION_OLD and
// KIV_VERSION_NEW. The test installers also carry the engine's replay build (KivScrollReplay.exe) and the
// panel tests' stand-in Nelvix.dll, which records the panel's registration and posts nothing; the notches
// kiv-sim gives for the test's flick at Speed 0 to 7 come in KIV_SIM_NOTCHES, separated by commas.
#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/tests/wine/replay_fixture.h"
#include "win/handles.h"
#include "win/testing/child_process.h"
#include "win/testing/stand_in_window.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace {

using namespace std::chrono_literals;
using kiv::engine::replay::ReplayLog;
using kiv::engine::replay::SharedRecord;
using kiv::win::testing::ChildProcess;
using kiv::win::testing::clickAt;
using kiv::win::testing::runToEnd;
using kiv::win::testing::StandInWindow;
using kiv::win::testing::waitUntil;

// The programs of the suite that keep running, by the window each is found by.
struct SuiteWindow {
    const wchar_t* program;
    const wchar_t* windowClass;
    const wchar_t* title;
};
constexpr SuiteWindow kSuite[] = {
    {L"KivPanel.exe", L"TKivUSBOptdeck", L"Optdeck"},
    {L"KivTilt.exe", L"ORVA_MOU_WHEELSCROLL", L"ORVA_MOU_HW4E31"},
    {L"KivScroll.exe", L"ORVA_MOU_WHEELSCROLL", L"ORVA_MOU_QSC4E31"},
    {L"KivResume.exe", L"conStandyByPWR", L"conStandyByPWR"},
};
// What the installation folder holds: the product and the uninstaller.
const std::set<std::wstring> kInstalledFiles = {
    L"KivExclude.exe", L"KivPanel.exe",  L"KivResume.exe",    L"KivScroll.exe", L"KivScrollReplay.exe",
    L"KivStart.exe",   L"KivTilt.exe",   L"LICENSE.txt",      L"Nelvix.dll",    L"nelvix-list.exe",
    L"tiltprobe.exe",  L"uninstall.exe", L"user-guide.ja.md", L"user-guide.md",
};
constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kiv";
constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr wchar_t kSettingsKey[] = L"Software\\ORVAPC\\Glidekit";
// What the stand-in library records (its whole key is the test's own), and where Notepad keeps its window's
// place and font when it ends.
constexpr wchar_t kStandInKey[] = L"Software\\Kiv";
constexpr wchar_t kStandInRecordKey[] = L"Software\\Kiv\\Tests\\NelvixStub";
constexpr wchar_t kNotepadKey[] = L"Software\\Microsoft\\Notepad";

std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

std::wstring environment(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

std::wstring installFolder() {
    return knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Kiv";
}
std::wstring startMenuFolder() {
    return knownFolder(FOLDERID_Programs) + L"\\Kiv";
}

std::optional<std::wstring> readString(const wchar_t* key, const wchar_t* name) {
    wchar_t buffer[2048] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

std::optional<DWORD> readDword(const wchar_t* key, const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

bool keyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// Every key and value under HKEY_CURRENT_USER: "key" and "key\name=type:bytes".
void snapshotKey(HKEY key, const std::wstring& path, std::set<std::wstring>& out) {
    out.insert(path);
    for (DWORD i = 0;; ++i) {
        wchar_t name[16384];
        DWORD nameLength = 16384, type = 0, size = 0;
        if (RegEnumValueW(key, i, name, &nameLength, nullptr, &type, nullptr, &size) != ERROR_SUCCESS) break;
        std::vector<BYTE> data(size + 2);
        nameLength = 16384;
        RegEnumValueW(key, i, name, &nameLength, nullptr, &type, data.data(), &size);
        std::wstring text = path + L"\\" + name + L"=" + std::to_wstring(type) + L":";
        for (DWORD b = 0; b < size; ++b)
            text += L"0123456789abcdef"[data[b] >> 4], text += L"0123456789abcdef"[data[b] & 15];
        out.insert(text);
    }
    for (DWORD i = 0;; ++i) {
        wchar_t name[256];
        DWORD nameLength = 256;
        if (RegEnumKeyExW(key, i, name, &nameLength, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) != ERROR_SUCCESS) continue;
        snapshotKey(sub, path + L"\\" + name, out);
        RegCloseKey(sub);
    }
}

// The user's registry, without Wine's own key (Wine notes there what it does itself, such as the mouse
// parameters of a session).
std::set<std::wstring> registrySnapshot() {
    std::set<std::wstring> out, kept;
    snapshotKey(HKEY_CURRENT_USER, L"HKCU", out);
    for (const auto& item : out)
        if (item.rfind(L"HKCU\\Software\\Wine\\", 0) != 0) kept.insert(item);
    return kept;
}

// Every file and folder under root with its size, except those under skip.
void snapshotFolder(const std::wstring& root, const std::wstring& skip, std::set<std::wstring>& out) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((root + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = root + L"\\" + name;
        if (_wcsicmp(path.c_str(), skip.c_str()) == 0) continue;
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out.insert(path + L"\\");
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) snapshotFolder(path, skip, out);
        } else {
            out.insert(path);
        }
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

std::wstring tempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring path = buffer;
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// The user's files: the profile, without the temporary folder (where the installer unpacks its plug-ins).
std::set<std::wstring> fileSnapshot() {
    std::set<std::wstring> out;
    snapshotFolder(knownFolder(FOLDERID_Profile), tempFolder(), out);
    return out;
}

std::string difference(const std::set<std::wstring>& before, const std::set<std::wstring>& after) {
    std::string text;
    for (const auto& item : before)
        if (!after.count(item)) text += "  - " + narrow(item.substr(0, 200)) + "\n";
    for (const auto& item : after)
        if (!before.count(item)) text += "  + " + narrow(item.substr(0, 200)) + "\n";
    return text;
}

std::set<std::wstring> filesIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) names.insert(found.cFileName);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// The files of a folder with their sizes and write times: any change to a file changes this.
std::map<std::wstring, std::wstring> fileStates(const std::wstring& folder) {
    std::map<std::wstring, std::wstring> states;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return states;
    do {
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) continue;
        states[found.cFileName] = std::to_wstring(found.nFileSizeLow) + L"/" +
                                  std::to_wstring(found.ftLastWriteTime.dwHighDateTime) + L"." +
                                  std::to_wstring(found.ftLastWriteTime.dwLowDateTime);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return states;
}

// The top-level windows of a class and title.
std::vector<HWND> windowsOf(const SuiteWindow& program) {
    std::vector<HWND> found;
    for (HWND w = FindWindowExW(nullptr, nullptr, program.windowClass, program.title); w;
         w = FindWindowExW(nullptr, w, program.windowClass, program.title))
        found.push_back(w);
    return found;
}

std::wstring imageOf(DWORD pid) {
    kiv::win::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
    return std::wstring(path, size);
}

// The processes whose program file has the name (any folder).
std::vector<DWORD> processesNamed(const wchar_t* name) {
    std::vector<DWORD> pids;
    kiv::win::unique_handle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more;
         more = Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) pids.push_back(entry.th32ProcessID);
    return pids;
}

// The process of each program of the suite once every one runs exactly once, from the installation folder,
// and has its window; nothing when that does not come about in time.
std::optional<std::map<std::wstring, DWORD>> suiteRunning(std::chrono::milliseconds limit = 30s) {
    std::map<std::wstring, DWORD> pids;
    const std::wstring folder = installFolder();
    const bool up = waitUntil(
        [&] {
            pids.clear();
            for (const auto& program : kSuite) {
                const auto windows = windowsOf(program);
                const auto processes = processesNamed(program.program);
                if (windows.size() != 1 || processes.size() != 1) return false;
                DWORD pid = 0;
                GetWindowThreadProcessId(windows.front(), &pid);
                if (pid != processes.front()) return false;
                if (_wcsicmp(imageOf(pid).c_str(), (folder + L"\\" + program.program).c_str()) != 0)
                    return false;
                pids[program.program] = pid;
            }
            return true;
        },
        limit);
    if (!up) {
        for (const auto& program : kSuite)
            ADD_FAILURE() << narrow(program.program) << ": " << windowsOf(program).size() << " windows, "
                          << processesNamed(program.program).size() << " processes";
        return std::nullopt;
    }
    return pids;
}

bool nothingOfTheSuiteRuns() {
    for (const auto& program : kSuite)
        if (!windowsOf(program).empty() || !processesNamed(program.program).empty()) return false;
    return processesNamed(L"KivStart.exe").empty();
}

// Ends the suite as its own quit switches do.
void endSuite() {
    for (const auto& program : kSuite)
        for (HWND w : windowsOf(program)) PostMessageW(w, WM_QUIT, 0, 0);
    ASSERT_TRUE(waitUntil(nothingOfTheSuiteRuns, 20s)) << "the suite did not end on its quit messages";
}

// The visible icons of Wine's tray: without a desktop tray it shows them in a window of its own, one child
// per icon.
std::vector<HWND> trayIcons() {
    std::vector<HWND> icons;
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    for (HWND icon = tray ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        if (IsWindowVisible(icon)) icons.push_back(icon);
    return icons;
}
int trayIconCount() {
    return static_cast<int>(trayIcons().size());
}
HWND trayIconWindow() {
    const auto icons = trayIcons();
    return icons.size() == 1 ? icons.front() : nullptr;
}

// The window and process that the stand-in library was given by the panel, or nothing.
std::optional<std::pair<std::uintptr_t, DWORD>> standInRegistration() {
    std::uint64_t window = 0;
    DWORD size = sizeof window;
    if (RegGetValueW(HKEY_CURRENT_USER, kStandInRecordKey, L"Window", RRF_RT_REG_QWORD, nullptr, &window,
                     &size) != ERROR_SUCCESS)
        return std::nullopt;
    const auto process = readDword(kStandInRecordKey, L"Process");
    if (!process) return std::nullopt;
    return std::make_pair(static_cast<std::uintptr_t>(window), *process);
}

// The notches kiv-sim gives for the test's flick at a Speed.
std::optional<long> simulatedNotches(DWORD speed) {
    const std::wstring figures = environment(L"KIV_SIM_NOTCHES");
    std::size_t at = 0;
    for (DWORD i = 0; i < speed && at != std::wstring::npos; ++i) {
        at = figures.find(L',', at);
        if (at != std::wstring::npos) ++at;
    }
    if (at == std::wstring::npos || at >= figures.size()) return std::nullopt;
    wchar_t* end = nullptr;
    const long notches = std::wcstol(figures.c_str() + at, &end, 10);
    if (end == figures.c_str() + at || (*end != L',' && *end != L'\0')) return std::nullopt;
    return notches;
}

// The top-level window of a class that a process made.
HWND windowOfProcess(DWORD pid, const wchar_t* windowClass) {
    for (HWND w = FindWindowExW(nullptr, nullptr, windowClass, nullptr); w;
         w = FindWindowExW(nullptr, w, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) return w;
    }
    return nullptr;
}

// Plays a fast flick down into the installed engine's replay build with the cursor over Wine's Notepad,
// which shows a long numbered text from its top: the run's notches, counted in the lines Notepad scrolled,
// are the engine's and within 10% of kiv-sim's figure for the Speed. The installed engine gives way to the
// replay build meanwhile and is not running afterwards.
void flickIntoNotepad(DWORD speed) {
    const auto want = simulatedNotches(speed);
    ASSERT_TRUE(want) << "KIV_SIM_NOTCHES has no figure for Speed " << speed;
    UINT linesPerNotch = 0;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &linesPerNotch, 0));
    ASSERT_GT(linesPerNotch, 0u);
    ASSERT_LT(linesPerNotch, 100u) << "a notch would scroll a page";

    // A text long enough that three runs never reach its end.
    const long lines = *want * 6 * static_cast<long>(linesPerNotch) + 200;
    const std::wstring textPath = tempFolder() + L"\\kiv-install-test-lines.txt";
    {
        std::string text;
        for (long line = 1; line <= lines; ++line) text += "line " + std::to_string(line) + "\r\n";
        kiv::win::unique_handle file(
            CreateFileW(textPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
        ASSERT_TRUE(file) << GetLastError();
        DWORD written = 0;
        ASSERT_TRUE(WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    }
    const bool notepadKeptSettings = keyExists(kNotepadKey);
    ChildProcess notepad =
        ChildProcess::start("C:\\windows\\notepad.exe", std::string(1, '"') + narrow(textPath) + '"');
    ASSERT_TRUE(notepad) << "Notepad did not start";
    HWND window = nullptr, edit = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        window = windowOfProcess(notepad.pid(), L"Notepad");
        edit = window ? FindWindowExW(window, nullptr, L"Edit", nullptr) : nullptr;
        return edit && SendMessageW(edit, EM_GETLINECOUNT, 0, 0) >= lines;
    })) << "Notepad did not show the text";
    SetWindowPos(window, HWND_TOP, 100, 100, 640, 480, SWP_SHOWWINDOW);
    SetForegroundWindow(window);
    RECT editRect{};
    GetWindowRect(edit, &editRect);
    const POINT over{(editRect.left + editRect.right) / 2, (editRect.top + editRect.bottom) / 2};
    SetCursorPos(over.x, over.y);
    ASSERT_TRUE(waitUntil([&] {
        POINT at{};
        return GetCursorPos(&at) && at.x == over.x && at.y == over.y && WindowFromPoint(over) == edit;
    })) << "the cursor is not over Notepad's text";
    ASSERT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), 0);

    // The installed engine gives way to its replay build, installed beside it.
    for (HWND w : windowsOf(kSuite[2])) PostMessageW(w, WM_QUIT, 0, 0);
    ASSERT_TRUE(waitUntil([] {
        return processesNamed(L"KivScroll.exe").empty() && windowsOf(kSuite[2]).empty();
    })) << "the installed engine did not end";
    ChildProcess driver = ChildProcess::start(narrow(installFolder() + L"\\KivScrollReplay.exe"), "");
    ASSERT_TRUE(driver) << "the installed replay build did not start";
    SharedRecord<ReplayLog> log;
    char logName[64];
    kiv::engine::replay::replayLogName(driver.pid(), logName);
    HWND engine = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        const auto found = windowsOf(kSuite[2]);
        engine = found.size() == 1 ? found.front() : nullptr;
        return engine && log.open(logName);
    })) << "the replay build's engine window did not come up";
    ASSERT_TRUE(kiv::engine::testing::waitForSettingsWatcher(engine)) << "the engine does not follow the key";

    // A run whose worker the loaded machine held up for more than two beats makes one large tick that leaves
    // the course kiv-sim models on the beat: such a run is told, not judged, and the wheel flicked again,
    // three times at most. Every run's notches must reach Notepad all the same.
    const auto firstLine = [&] {
        return static_cast<long>(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    };
    constexpr std::int64_t kBeatUs = 8000;
    for (std::uint32_t attempt = 1;; ++attempt) {
        const long linesBefore = firstLine();
        ASSERT_TRUE(kiv::engine::testing::playTrace(engine, kiv::engine::testing::flick(0, -120)));
        ASSERT_TRUE(waitUntil([&] { return log->runsEnded.load() >= attempt; }, 20s))
            << log->runsStarted.load() << " runs started, " << log->runsEnded.load() << " ended";
        ASSERT_EQ(log->runsStarted.load(), attempt) << "one flick, one run";
        const auto& run = log->run[attempt - 1];
        // The run's wheel messages reach Notepad after it ends: its first visible line moves until every
        // one has been handled.
        EXPECT_TRUE(waitUntil(
            [&] { return firstLine() - linesBefore >= run.notches * static_cast<long>(linesPerNotch); },
            10s));
        waitUntil([] { return false; }, 300ms);
        const long scrolledLines = firstLine() - linesBefore;
        EXPECT_EQ(scrolledLines % static_cast<long>(linesPerNotch), 0) << scrolledLines << " lines";
        const long counted = scrolledLines / static_cast<long>(linesPerNotch);
        EXPECT_EQ(counted, run.notches) << "Notepad got every notch of the run and nothing else";
        std::int64_t longestPauseUs = 0, lastTickUs = -1;
        for (std::uint32_t i = 0; i < std::min(log->ticks.load(), ReplayLog::kMaxTicks); ++i) {
            if (log->tick[i].runId != run.runId) continue;
            if (lastTickUs >= 0) longestPauseUs = std::max(longestPauseUs, log->tick[i].atUs - lastTickUs);
            lastTickUs = log->tick[i].atUs;
        }
        std::printf(
            "flick %u at Speed %lu: Notepad scrolled %ld lines, %ld notches; the engine delivered %lld "
            "in %d ticks, the longest pause %lld us; kiv-sim gives %ld\n",
            attempt, speed, scrolledLines, counted, static_cast<long long>(run.notches), run.ticks,
            static_cast<long long>(longestPauseUs), *want);
        std::fflush(stdout);
        if (longestPauseUs > 2 * kBeatUs && attempt < 3) continue;
        EXPECT_LE(longestPauseUs, 2 * kBeatUs) << "the machine held up every run of three";
        EXPECT_NEAR(static_cast<double>(counted), static_cast<double>(*want),
                    0.1 * static_cast<double>(*want));
        break;
    }

    PostMessageW(engine, WM_QUIT, 0, 0);
    EXPECT_EQ(driver.waitExit(10s), 0u) << "the replay build did not end cleanly on its quit message";
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(notepad.waitExit(10s)) << "Notepad did not end";
    // Notepad, not the suite, notes its window's place as it ends.
    if (!notepadKeptSettings) RegDeleteTreeW(HKEY_CURRENT_USER, kNotepadKey);
    DeleteFileW(textPath.c_str());
}

std::string setupOld() {
    return narrow(environment(L"KIV_SETUP_OLD"));
}
std::string setupNew() {
    return narrow(environment(L"KIV_SETUP_NEW"));
}

// The installed uninstaller, copied out of the installation so that it can remove it, and run there as
// Windows runs it (NSIS's _?= names the installation); its exit code.
class Uninstaller {
  public:
    Uninstaller() {
        folder_ = tempFolder() + L"\\kiv-uninstall-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        copied_ = CopyFileW((installFolder() + L"\\uninstall.exe").c_str(), program().c_str(), FALSE) != 0;
    }
    ~Uninstaller() {
        DeleteFileW(program().c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    bool copied() const { return copied_; }
    std::optional<DWORD> run(const std::string& options) const {
        return runToEnd(narrow(program()), options + " _?=" + narrow(installFolder()), 60s);
    }

  private:
    std::wstring program() const { return folder_ + L"\\uninstall.exe"; }
    std::wstring folder_;
    bool copied_ = false;
};

// The last lines of the installer's log.
std::wstring setupLog() {
    const std::wstring path = tempFolder() + L"\\Kiv-setup.log";
    kiv::win::unique_handle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                             nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::wstring text(GetFileSize(file.get(), nullptr) / 2 + 1, L'\0');
    DWORD read = 0;
    ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * 2), &read, nullptr);
    text.resize(read / 2);
    return text;
}

void writeSettings(DWORD enabled, DWORD threshold, DWORD speed, DWORD stop) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    const std::pair<const wchar_t*, DWORD> values[] = {
        {L"Enabled", enabled}, {L"Threshold", threshold}, {L"Speed", speed}, {L"Stop", stop}};
    for (const auto& [name, value] : values)
        RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(key);
}

std::map<std::wstring, std::optional<DWORD>> settings() {
    std::map<std::wstring, std::optional<DWORD>> values;
    for (const wchar_t* name : {L"Enabled", L"Threshold", L"Speed", L"Stop"})
        values[name] = readDword(kSettingsKey, name);
    return values;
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
        {L"QuietUninstallString", L"\"" + folder + L"\\uninstall.exe\" /S"},
    };
    for (const auto& [name, value] : entry) EXPECT_EQ(readString(kUninstallKey, name), value) << narrow(name);
    EXPECT_EQ(readDword(kUninstallKey, L"NoModify"), 1u);
    EXPECT_EQ(readDword(kUninstallKey, L"NoRepair"), 1u);
    const auto size = readDword(kUninstallKey, L"EstimatedSize");
    ASSERT_TRUE(size.has_value());
    EXPECT_GT(*size, 500u) << "kilobytes";
    EXPECT_LT(*size, 20000u) << "kilobytes";
    EXPECT_EQ(filesIn(startMenuFolder()),
              (std::set<std::wstring>{L"Kiv - programs without high-speed scrolling.lnk",
                                      L"Kiv user guide.lnk", L"Start Kiv.lnk", L"Uninstall Kiv.lnk"}));
    ASSERT_TRUE(suiteRunning()) << "after the install";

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

    // 4. The upgrade while the suite runs with the panel's tray icon shown: every program ends (the icon goes
    //    with the panel) and starts again once, the entry has the new version, the settings stay as they
    //    were.
    ASSERT_EQ(runToEnd(setupNew(), "/S", 120s), 0u);
    const auto upgraded = suiteRunning();
    ASSERT_TRUE(upgraded) << "after the upgrade";
    for (const auto& program : kSuite)
        EXPECT_NE(upgraded->at(program.program), beforeUpgrade->at(program.program))
            << narrow(program.program) << " was not started anew";
    EXPECT_EQ(trayIconCount(), 0) << "the old panel's tray icon stayed";
    EXPECT_EQ(readString(kUninstallKey, L"DisplayVersion"), newVersion);
    EXPECT_EQ(settings(), settingsBefore);
    EXPECT_EQ(filesIn(folder), kInstalledFiles);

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

    // 5. The uninstall: nothing runs, nothing of the suite is left but the settings.
    {
        Uninstaller uninstaller;
        ASSERT_TRUE(uninstaller.copied());
        ASSERT_EQ(uninstaller.run("/S"), 0u);
        EXPECT_TRUE(waitUntil(nothingOfTheSuiteRuns, 5s));
        EXPECT_FALSE(keyExists(kUninstallKey));
        EXPECT_FALSE(readString(kRunKey, L"Kiv").has_value());
        EXPECT_EQ(GetFileAttributesW(folder.c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(GetFileAttributesW(startMenuFolder().c_str()), INVALID_FILE_ATTRIBUTES);
        EXPECT_EQ(settings(), settingsBefore) << "the settings went without /PURGE";
        RegDeleteTreeW(HKEY_CURRENT_USER, kSettingsKey);
        EXPECT_EQ(difference(filesBefore, fileSnapshot()), "");

        // Run again: nothing to remove, which it says, and a clean end.
        EXPECT_EQ(uninstaller.run("/S"), 0u);
        EXPECT_NE(setupLog().find(L"nothing to remove"), std::wstring::npos);
    }

    // With /PURGE the settings go too, and the registry is as before the install.
    ASSERT_EQ(runToEnd(setupOld(), "/S /NOSTART", 120s), 0u);
    EXPECT_TRUE(nothingOfTheSuiteRuns()) << "/NOSTART started the suite";
    writeSettings(1, 5, 2, 6);
    {
        Uninstaller uninstaller;
        ASSERT_TRUE(uninstaller.copied());
        ASSERT_EQ(uninstaller.run("/S /PURGE"), 0u);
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
}

}  // namespace
