// What the tests of the installed suite share: the suite's programs and windows, the installation's folders
// and registry entries, snapshots of the user's registry and profile, the installers and the uninstaller,
// and the helpers the test installers carry (the engine's replay build, the stand-in Nelvix.dll).
//
// tools/install-test and tools/soak build the installers (the x86_64 build's product with those helpers)
// and hand their paths to the test programs in KIV_SETUP_OLD and KIV_SETUP_NEW.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>
#include <shlobj.h>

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
#include "win/testing/process_footprint.h"
#include "win/testing/stand_in_window.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace kiv::installer::testing {

using namespace std::chrono_literals;
using kiv::engine::replay::ReplayLog;
using kiv::engine::replay::SharedRecord;
using kiv::win::testing::ChildProcess;
using kiv::win::testing::clickAt;
using kiv::win::testing::processesNamed;
using kiv::win::testing::runToEnd;
using kiv::win::testing::StandInWindow;
using kiv::win::testing::waitUntil;

// The programs of the suite that keep running, by the window each is found by.
struct SuiteWindow {
    const wchar_t* program;
    const wchar_t* windowClass;
    const wchar_t* title;
};
inline constexpr SuiteWindow kSuite[] = {
    {L"KivPanel.exe", L"TKivUSBOptdeck", L"Optdeck"},
    {L"KivTilt.exe", L"ORVA_MOU_WHEELSCROLL", L"ORVA_MOU_HW4E31"},
    {L"KivScroll.exe", L"ORVA_MOU_WHEELSCROLL", L"ORVA_MOU_QSC4E31"},
    {L"KivResume.exe", L"conStandyByPWR", L"conStandyByPWR"},
};
// What the installation folder holds: the product, the test installers' helpers (the replay build; the
// stand-in library under the product's Nelvix.dll) and the uninstaller.
inline const std::set<std::wstring> kInstalledFiles = {
    L"KivExclude.exe",      L"KivPanel.exe",       L"KivResume.exe",     L"KivScroll.exe",
    L"KivScrollReplay.exe", L"KivStart.exe",       L"KivTilt.exe",       L"LICENSE.txt",
    L"Nelvix.dll",          L"nelvix-list.exe",    L"tiltprobe.exe",     L"uninstall.exe",
    L"user-guide.html",     L"user-guide.ja.html", L"KivPanel-help.png", L"KivPanel-settings.png",
    L"flick-speed-0.svg",   L"flick-speed-3.svg",  L"flick-speed-7.svg",
};
inline constexpr wchar_t kUninstallKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Kiv";
inline constexpr wchar_t kRunKey[] = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr wchar_t kSettingsKey[] = L"Software\\ORVAPC\\Glidekit";
// What the stand-in library records (its whole key is the test's own), and where Notepad keeps its window's
// place and font when it ends.
inline constexpr wchar_t kStandInKey[] = L"Software\\Kiv";
inline constexpr wchar_t kStandInRecordKey[] = L"Software\\Kiv\\Tests\\NelvixStub";
inline constexpr wchar_t kNotepadKey[] = L"Software\\Microsoft\\Notepad";

inline std::string narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t c : text) out += c < 128 ? static_cast<char>(c) : '?';
    return out;
}

inline std::wstring environment(const wchar_t* name) {
    wchar_t buffer[1024] = {};
    const DWORD n = GetEnvironmentVariableW(name, buffer, 1024);
    return n > 0 && n < 1024 ? std::wstring(buffer, n) : std::wstring();
}

inline std::wstring knownFolder(REFKNOWNFOLDERID id) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(SHGetKnownFolderPath(id, 0, nullptr, &path))) result = path;
    CoTaskMemFree(path);
    return result;
}

inline std::wstring installFolder() {
    return knownFolder(FOLDERID_LocalAppData) + L"\\Programs\\Kiv";
}
inline std::wstring startMenuFolder() {
    return knownFolder(FOLDERID_Programs) + L"\\Kiv";
}

inline std::optional<std::wstring> readString(const wchar_t* key, const wchar_t* name) {
    wchar_t buffer[2048] = {};
    DWORD size = sizeof buffer;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_SZ, nullptr, buffer, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return std::wstring(buffer);
}

inline std::optional<DWORD> readDword(const wchar_t* key, const wchar_t* name) {
    DWORD value = 0, size = sizeof value;
    if (RegGetValueW(HKEY_CURRENT_USER, key, name, RRF_RT_REG_DWORD, nullptr, &value, &size) != ERROR_SUCCESS)
        return std::nullopt;
    return value;
}

inline bool keyExists(const wchar_t* key) {
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return false;
    RegCloseKey(opened);
    return true;
}

// Every key and value under HKEY_CURRENT_USER: "key" and "key\name=type:bytes".
inline void snapshotKey(HKEY key, const std::wstring& path, std::set<std::wstring>& out) {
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
inline std::set<std::wstring> registrySnapshot() {
    std::set<std::wstring> out, kept;
    snapshotKey(HKEY_CURRENT_USER, L"HKCU", out);
    for (const auto& item : out)
        if (item.rfind(L"HKCU\\Software\\Wine\\", 0) != 0) kept.insert(item);
    return kept;
}

// Every file and folder under root with its size, except those under skip.
inline void snapshotFolder(const std::wstring& root, const std::wstring& skip, std::set<std::wstring>& out) {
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

inline std::wstring tempFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, buffer);
    std::wstring path = buffer;
    if (!path.empty() && path.back() == L'\\') path.pop_back();
    return path;
}

// The user's files: the profile, without the temporary folder (where the installer unpacks its plug-ins).
inline std::set<std::wstring> fileSnapshot() {
    std::set<std::wstring> out;
    snapshotFolder(knownFolder(FOLDERID_Profile), tempFolder(), out);
    return out;
}

inline std::string difference(const std::set<std::wstring>& before, const std::set<std::wstring>& after) {
    std::string text;
    for (const auto& item : before)
        if (!after.count(item)) text += "  - " + narrow(item.substr(0, 200)) + "\n";
    for (const auto& item : after)
        if (!before.count(item)) text += "  + " + narrow(item.substr(0, 200)) + "\n";
    return text;
}

inline std::set<std::wstring> filesIn(const std::wstring& folder) {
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
inline std::map<std::wstring, std::wstring> fileStates(const std::wstring& folder) {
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
inline std::vector<HWND> windowsOf(const SuiteWindow& program) {
    std::vector<HWND> found;
    for (HWND w = FindWindowExW(nullptr, nullptr, program.windowClass, program.title); w;
         w = FindWindowExW(nullptr, w, program.windowClass, program.title))
        found.push_back(w);
    return found;
}

inline std::wstring imageOf(DWORD pid) {
    kiv::win::unique_handle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!process || !QueryFullProcessImageNameW(process.get(), 0, path, &size)) return {};
    return std::wstring(path, size);
}

// The process of each program of the suite once every one runs exactly once, from the installation folder,
// and has its window; nothing when that does not come about in time.
inline std::optional<std::map<std::wstring, DWORD>> suiteRunning(
    std::chrono::milliseconds limit = 30s, const std::wstring& folder = installFolder()) {
    std::map<std::wstring, DWORD> pids;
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

inline bool nothingOfTheSuiteRuns() {
    for (const auto& program : kSuite)
        if (!windowsOf(program).empty() || !processesNamed(program.program).empty()) return false;
    return processesNamed(L"KivStart.exe").empty();
}

// Ends the suite as its own quit switches do.
inline void endSuite() {
    for (const auto& program : kSuite)
        for (HWND w : windowsOf(program)) PostMessageW(w, WM_QUIT, 0, 0);
    ASSERT_TRUE(waitUntil(nothingOfTheSuiteRuns, 20s)) << "the suite did not end on its quit messages";
}

// The visible icons of Wine's tray: without a desktop tray it shows them in a window of its own, one child
// per icon.
inline std::vector<HWND> trayIcons() {
    std::vector<HWND> icons;
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    for (HWND icon = tray ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        if (IsWindowVisible(icon)) icons.push_back(icon);
    return icons;
}
inline int trayIconCount() {
    return static_cast<int>(trayIcons().size());
}
inline HWND trayIconWindow() {
    const auto icons = trayIcons();
    return icons.size() == 1 ? icons.front() : nullptr;
}

// The window and process that the stand-in library was given by the panel, or nothing.
inline std::optional<std::pair<std::uintptr_t, DWORD>> standInRegistration() {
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
inline std::optional<long> simulatedNotches(DWORD speed) {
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
inline HWND windowOfProcess(DWORD pid, const wchar_t* windowClass) {
    for (HWND w = FindWindowExW(nullptr, nullptr, windowClass, nullptr); w;
         w = FindWindowExW(nullptr, w, windowClass, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid) return w;
    }
    return nullptr;
}

// Wine's Notepad showing a long numbered text from its top, its window at a known place and the cursor over
// its text, where the engine's notches go; it closes as it goes away (Notepad's own key, where it notes its
// window's place as it ends, is removed unless it was there before).
class NotepadText {
  public:
    // Empty (ok() false, with a failure added) when Notepad or the cursor did not come about.
    explicit NotepadText(long lines) {
        path_ = tempFolder() + L"\\kiv-test-lines-" + std::to_wstring(GetCurrentProcessId()) + L".txt";
        std::string text;
        for (long line = 1; line <= lines; ++line) {
            text += "line ";
            text += std::to_string(line);
            text += "\r\n";
        }
        {
            kiv::win::unique_file file(
                CreateFileW(path_.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            DWORD written = 0;
            if (!file ||
                !WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
                ADD_FAILURE() << "the text for Notepad could not be written: " << GetLastError();
                return;
            }
        }
        keyWasThere_ = keyExists(kNotepadKey);
        std::string quoted = narrow(path_);
        quoted.insert(quoted.begin(), '"');
        quoted.push_back('"');
        notepad_ = ChildProcess::start("C:\\windows\\notepad.exe", quoted);
        if (!notepad_ || !waitUntil([&] {
                window_ = windowOfProcess(notepad_.pid(), L"Notepad");
                edit_ = window_ ? FindWindowExW(window_, nullptr, L"Edit", nullptr) : nullptr;
                return edit_ && SendMessageW(edit_, EM_GETLINECOUNT, 0, 0) >= lines;
            })) {
            ADD_FAILURE() << "Notepad did not show the text";
            edit_ = nullptr;
            return;
        }
        SetWindowPos(window_, HWND_TOP, 100, 100, 640, 480, SWP_SHOWWINDOW);
        SetForegroundWindow(window_);
        RECT editRect{};
        GetWindowRect(edit_, &editRect);
        const POINT over{(editRect.left + editRect.right) / 2, (editRect.top + editRect.bottom) / 2};
        SetCursorPos(over.x, over.y);
        if (!waitUntil([&] {
                POINT at{};
                return GetCursorPos(&at) && at.x == over.x && at.y == over.y &&
                       WindowFromPoint(over) == edit_;
            })) {
            ADD_FAILURE() << "the cursor is not over Notepad's text";
            edit_ = nullptr;
        }
    }
    ~NotepadText() {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (notepad_ && !notepad_.waitExit(10s)) ADD_FAILURE() << "Notepad did not end";
        if (!keyWasThere_) RegDeleteTreeW(HKEY_CURRENT_USER, kNotepadKey);
        DeleteFileW(path_.c_str());
    }
    NotepadText(const NotepadText&) = delete;
    NotepadText& operator=(const NotepadText&) = delete;

    bool ok() const { return edit_ != nullptr; }
    long firstLine() const { return static_cast<long>(SendMessageW(edit_, EM_GETFIRSTVISIBLELINE, 0, 0)); }
    DWORD pid() const { return notepad_.pid(); }

  private:
    std::wstring path_;
    bool keyWasThere_ = true;
    ChildProcess notepad_;
    HWND window_ = nullptr;
    HWND edit_ = nullptr;
};

// The installed engine's replay build (the test installers carry it), in place of the installed engine,
// which it ends first. It ends on the engine's quit message as it goes away, if still running.
class InstalledReplayEngine {
  public:
    InstalledReplayEngine() {
        for (HWND w : windowsOf(kSuite[2])) PostMessageW(w, WM_QUIT, 0, 0);
        if (!waitUntil(
                [] { return processesNamed(L"KivScroll.exe").empty() && windowsOf(kSuite[2]).empty(); })) {
            ADD_FAILURE() << "the installed engine did not end";
            return;
        }
        driver_ = ChildProcess::start(narrow(installFolder() + L"\\KivScrollReplay.exe"), "");
        char logName[64];
        kiv::engine::replay::replayLogName(driver_.pid(), logName);
        if (!driver_ || !waitUntil([&] {
                const auto found = windowsOf(kSuite[2]);
                window_ = found.size() == 1 ? found.front() : nullptr;
                return window_ && log_.open(logName);
            })) {
            ADD_FAILURE() << "the installed replay build's engine window did not come up";
            window_ = nullptr;
            return;
        }
        if (!kiv::engine::testing::waitForSettingsWatcher(window_)) {
            ADD_FAILURE() << "the replay build's engine does not follow the settings key";
            window_ = nullptr;
        }
    }
    ~InstalledReplayEngine() {
        if (driver_.running()) end();
    }
    InstalledReplayEngine(const InstalledReplayEngine&) = delete;
    InstalledReplayEngine& operator=(const InstalledReplayEngine&) = delete;

    bool ok() const { return window_ != nullptr; }
    HWND window() const { return window_; }
    DWORD pid() const { return driver_.pid(); }
    const ReplayLog& log() const { return *log_.get(); }
    // A fast flick of three notches, 8 ms apart; down unless up.
    bool flick(bool up = false) {
        return kiv::engine::testing::playTrace(window_, kiv::engine::testing::flick(0, up ? 120 : -120));
    }
    std::optional<LRESULT> query(kiv::engine::replay::Query what) {
        return kiv::engine::testing::queryDriver(window_, what);
    }
    // Ends it by the engine's quit message; its exit code, nothing when it did not end in time.
    std::optional<DWORD> end() {
        PostMessageW(window_, WM_QUIT, 0, 0);
        return driver_.waitExit(10s);
    }

  private:
    ChildProcess driver_;
    SharedRecord<ReplayLog> log_;
    HWND window_ = nullptr;
};

// The lines a notch scrolls (the system's setting); 0 when it is not a small number of lines.
inline long linesPerNotch() {
    UINT lines = 0;
    if (!SystemParametersInfoW(SPI_GETWHEELSCROLLLINES, 0, &lines, 0) || lines == 0 || lines >= 100) return 0;
    return static_cast<long>(lines);
}

inline std::string setupOld() {
    return narrow(environment(L"KIV_SETUP_OLD"));
}
inline std::string setupNew() {
    return narrow(environment(L"KIV_SETUP_NEW"));
}

// The installed uninstaller, copied out of the installation so that it can remove it, and run there as
// Windows runs it (NSIS's _?= names the installation); its exit code.
class Uninstaller {
  public:
    explicit Uninstaller(const std::wstring& installation = installFolder()) : installation_(installation) {
        folder_ = tempFolder() + L"\\kiv-uninstall-" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(folder_.c_str(), nullptr);
        copied_ = CopyFileW((installation_ + L"\\uninstall.exe").c_str(), program().c_str(), FALSE) != 0;
    }
    ~Uninstaller() {
        DeleteFileW(program().c_str());
        RemoveDirectoryW(folder_.c_str());
    }
    bool copied() const { return copied_; }
    std::optional<DWORD> run(const std::string& options) const {
        return runToEnd(narrow(program()), options + " _?=" + narrow(installation_), 60s);
    }
    // The same, started with its pages, for a test that drives them.
    ChildProcess start(const std::string& options) const {
        return ChildProcess::start(narrow(program()), options + " _?=" + narrow(installFolder()));
    }

  private:
    std::wstring program() const { return folder_ + L"\\uninstall.exe"; }
    std::wstring installation_;
    std::wstring folder_;
    bool copied_ = false;
};

// The last lines of the installer's log.
inline std::wstring setupLog() {
    const std::wstring path = tempFolder() + L"\\Kiv-setup.log";
    kiv::win::unique_file file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::wstring text(GetFileSize(file.get(), nullptr) / 2 + 1, L'\0');
    DWORD read = 0;
    ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * 2), &read, nullptr);
    text.resize(read / 2);
    return text;
}

// Runs a command line as the system would (a quoted program, then its arguments); its exit code.
inline std::optional<DWORD> runCommandLine(const std::wstring& line, std::chrono::milliseconds limit = 60s) {
    if (line.size() < 2 || line[0] != L'"') return std::nullopt;
    const std::size_t end = line.find(L'"', 1);
    if (end == std::wstring::npos) return std::nullopt;
    const std::size_t rest = line.find_first_not_of(L' ', end + 1);
    return runToEnd(narrow(line.substr(1, end - 1)),
                    rest == std::wstring::npos ? "" : narrow(line.substr(rest)), limit);
}

// The bytes of a file, empty when it cannot be read.
inline std::string fileBytes(const std::wstring& path) {
    kiv::win::unique_file file(
        CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return {};
    std::string bytes(GetFileSize(file.get(), nullptr), '\0');
    DWORD read = 0;
    ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    bytes.resize(read);
    return bytes;
}

inline bool writeFileBytes(const std::wstring& path, const std::string& bytes) {
    kiv::win::unique_file file(
        CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    DWORD written = 0;
    return file && WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

// The folders inside a folder (the setup leaves none in the installation).
inline std::set<std::wstring> foldersIn(const std::wstring& folder) {
    std::set<std::wstring> names;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        const std::wstring name = found.cFileName;
        if ((found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && name != L"." && name != L"..")
            names.insert(name);
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return names;
}

// The size the uninstall entry gives for the files of a folder: kilobytes, rounded up.
inline DWORD kilobytesOf(const std::wstring& folder) {
    std::uint64_t bytes = 0;
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return 0;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) bytes += found.nFileSizeLow;
    } while (FindNextFileW(find, &found));
    FindClose(find);
    return static_cast<DWORD>((bytes + 1023) / 1024);
}

// A file held open by this process without sharing, as a program that keeps it open would: it can be neither
// written, renamed nor removed meanwhile.
class HeldFile {
  public:
    explicit HeldFile(const std::wstring& path)
        : file_(CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)) {}
    bool held() const { return static_cast<bool>(file_); }
    void release() { file_.reset(); }

  private:
    kiv::win::unique_file file_;
};

// A folder open in another program that lists it, as a file window or a scanner does (FindFirstFile opens it
// so): no one can remove it meanwhile.
class HeldFolder {
  public:
    explicit HeldFolder(const std::wstring& path)
        : folder_(CreateFileW(path.c_str(), FILE_LIST_DIRECTORY, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    bool held() const { return static_cast<bool>(folder_); }
    void release() { folder_.reset(); }

  private:
    kiv::win::unique_file folder_;
};

inline void writeSettings(DWORD enabled, DWORD threshold, DWORD speed, DWORD stop) {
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

inline std::map<std::wstring, std::optional<DWORD>> settings() {
    std::map<std::wstring, std::optional<DWORD>> values;
    for (const wchar_t* name : {L"Enabled", L"Threshold", L"Speed", L"Stop"})
        values[name] = readDword(kSettingsKey, name);
    return values;
}

}  // namespace kiv::installer::testing
