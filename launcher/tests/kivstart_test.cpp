// KivStart as a program: copies of it and of a recording stub under the names of the launch list are put
// in a fresh folder; the launcher runs under this test as its debugger, which collects its debug lines.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "launcher/launcher.h"
#include "win/handles.h"
#include "win/module_path.h"

namespace fs = std::filesystem;
using namespace kiv::launcher;
using namespace std::chrono_literals;

namespace {

fs::path buildFolder() {
    return fs::path(kiv::win::modulePath()).parent_path();
}

// What one run of the launcher showed to its debugger.
struct LauncherRun {
    bool ended = false;
    DWORD exitCode = 0xFFFFFFFF;
    std::vector<std::wstring> debugLines;
    std::chrono::steady_clock::duration lifetime{};
};

std::wstring readDebugString(HANDLE process, const OUTPUT_DEBUG_STRING_INFO& info) {
    std::wstring text;
    if (info.fUnicode) {
        text.resize(info.nDebugStringLength);
        ReadProcessMemory(process, info.lpDebugStringData, text.data(), text.size() * sizeof(wchar_t),
                          nullptr);
    } else {
        std::string narrow(info.nDebugStringLength, '\0');
        ReadProcessMemory(process, info.lpDebugStringData, narrow.data(), narrow.size(), nullptr);
        text.assign(narrow.begin(), narrow.end());
    }
    text.resize(std::wcslen(text.c_str()));
    return text;
}

// Starts the launcher as a debuggee and follows it to its end, collecting what it writes to the debugger.
LauncherRun runLauncher(const fs::path& program, const fs::path& currentFolder,
                        const std::optional<std::wstring>& title) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring titleText = title.value_or(L"");
    if (title) startup.lpTitle = titleText.data();
    PROCESS_INFORMATION created{};
    std::wstring commandLine = L"KivStart.exe";
    LauncherRun run;
    const auto startedAt = std::chrono::steady_clock::now();
    if (!CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, DEBUG_ONLY_THIS_PROCESS,
                        nullptr, currentFolder.c_str(), &startup, &created)) {
        ADD_FAILURE() << "the launcher could not be started: " << GetLastError();
        return run;
    }
    kiv::win::unique_handle process(created.hProcess);
    kiv::win::unique_handle thread(created.hThread);

    std::wstring output;
    const auto deadline = startedAt + 30s;
    while (!run.ended && std::chrono::steady_clock::now() < deadline) {
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 100)) continue;
        DWORD status = DBG_CONTINUE;
        switch (event.dwDebugEventCode) {
            case CREATE_PROCESS_DEBUG_EVENT:
                CloseHandle(event.u.CreateProcessInfo.hFile);
                break;
            case LOAD_DLL_DEBUG_EVENT:
                CloseHandle(event.u.LoadDll.hFile);
                break;
            case OUTPUT_DEBUG_STRING_EVENT:
                output += readDebugString(process.get(), event.u.DebugString);
                break;
            case EXCEPTION_DEBUG_EVENT:
                if (event.u.Exception.ExceptionRecord.ExceptionCode != EXCEPTION_BREAKPOINT)
                    status = DBG_EXCEPTION_NOT_HANDLED;
                break;
            case EXIT_PROCESS_DEBUG_EVENT:
                run.ended = true;
                run.lifetime = std::chrono::steady_clock::now() - startedAt;
                run.exitCode = event.u.ExitProcess.dwExitCode;
                break;
            default:
                break;
        }
        ContinueDebugEvent(event.dwProcessId, event.dwThreadId, status);
    }
    if (!run.ended) TerminateProcess(process.get(), 99);
    DebugActiveProcessStop(created.dwProcessId);

    for (std::size_t begin = 0; begin < output.size();) {
        const std::size_t end = output.find(L'\n', begin);
        run.debugLines.push_back(output.substr(begin, end == std::wstring::npos ? end : end + 1 - begin));
        begin = end == std::wstring::npos ? output.size() : end + 1;
    }
    return run;
}

// How a stub of the launch list was started.
struct StubRecord {
    std::wstring name;
    fs::path programFile;
    std::wstring commandLine;
    fs::path currentFolder;
    std::uint64_t createdAt = 0;
};

std::vector<std::wstring> splitLines(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t begin = 0;
    for (std::size_t end; (end = text.find(L'\n', begin)) != std::wstring::npos; begin = end + 1)
        lines.push_back(text.substr(begin, end - begin));
    return lines;
}

std::vector<StubRecord> readRecords(const fs::path& folder) {
    std::vector<StubRecord> records;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() != L".txt") continue;
        kiv::win::unique_file file(CreateFileW(entry.path().c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) continue;
        std::wstring text(static_cast<std::size_t>(fs::file_size(entry.path())) / sizeof(wchar_t), L'\0');
        DWORD read = 0;
        ReadFile(file.get(), text.data(), static_cast<DWORD>(text.size() * sizeof(wchar_t)), &read, nullptr);
        const auto lines = splitLines(text);
        if (lines.size() != 4) continue;
        records.push_back(
            {entry.path().stem().wstring(), lines[0], lines[1], lines[2], std::stoull(lines[3])});
    }
    std::sort(records.begin(), records.end(), [](auto& a, auto& b) { return a.createdAt < b.createdAt; });
    return records;
}

// Waits, with a deadline, until count records are complete.
std::vector<StubRecord> awaitRecords(const fs::path& folder, std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    for (;;) {
        auto records = readRecords(folder);
        if (records.size() >= count || std::chrono::steady_clock::now() > deadline) return records;
        Sleep(20);
    }
}

std::wstring trimmed(const fs::path& folder) {
    std::wstring text = folder.wstring();
    while (text.size() > 3 && text.back() == L'\\') text.pop_back();
    return text;
}

// A fresh suite folder beside a records folder; all of it goes away with the fixture.
class KivStartTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ =
            fs::temp_directory_path() / (std::wstring(L"kivstart ") + std::to_wstring(GetCurrentProcessId()) +
                                         L" " + fs::path(info->name()).wstring());
        fs::remove_all(root_);
        records_ = root_ / L"records";
        fs::create_directories(records_);
        SetEnvironmentVariableW(L"KIV_STUB_RECORDS", records_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KIV_STUB_RECORDS", nullptr);
        std::error_code ignored;
        fs::remove_all(root_, ignored);
    }

    // A folder holding the launcher and a stub for each listed name, except the ones left out.
    fs::path suiteFolder(const std::wstring& name, std::initializer_list<std::wstring_view> leftOut = {}) {
        const fs::path folder = root_ / name;
        fs::create_directories(folder);
        fs::copy_file(buildFolder() / L"KivStart.exe", folder / L"KivStart.exe");
        for (auto program : kLaunchList)
            if (std::find(leftOut.begin(), leftOut.end(), program) == leftOut.end())
                plantStub(folder, program);
        return folder;
    }
    static void plantStub(const fs::path& folder, std::wstring_view name) {
        fs::copy_file(buildFolder() / L"launch_stub.exe", folder / name);
    }

    std::vector<std::wstring> namesOf(const std::vector<StubRecord>& records) {
        std::vector<std::wstring> names;
        for (const auto& record : records) names.push_back(record.name + L".exe");
        return names;
    }

    fs::path root_;
    fs::path records_;
};

std::vector<std::wstring> listedNames(std::initializer_list<std::wstring_view> leftOut = {}) {
    std::vector<std::wstring> names;
    for (auto name : kLaunchList)
        if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) names.emplace_back(name);
    return names;
}

std::size_t countOf(const std::vector<std::wstring>& lines, std::wstring_view line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The launcher ends by itself with exit code 0, no sooner than its stop delay after the last start.
void expectEndedOnTime(const LauncherRun& run) {
    ASSERT_TRUE(run.ended) << "the launcher did not end by itself";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_GE(run.lifetime, kStopDelay - 50ms);
}

TEST_F(KivStartTest, StartsAllFiveInOrderWithBareNamesInTheirOwnFolder) {
    for (const std::wstring name : {L"KivSuite", L"Kiv Suite (x86) 2"}) {
        const fs::path folder = suiteFolder(name);
        const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, std::nullopt);
        expectEndedOnTime(run);

        const auto records = awaitRecords(records_, kLaunchList.size());
        EXPECT_EQ(namesOf(records), listedNames()) << name;
        for (const auto& record : records) {
            EXPECT_EQ(record.programFile, folder / (record.name + L".exe"));
            EXPECT_EQ(record.commandLine, record.name + L".exe");
            EXPECT_EQ(trimmed(record.currentFolder), trimmed(folder));
        }
        EXPECT_EQ(countOf(run.debugLines, kCreateProcessFailed), 0u);
        EXPECT_EQ(countOf(run.debugLines, kFolderFromTitle) + countOf(run.debugLines, kFolderFromProgramFile),
                  kLaunchList.size());
        fs::remove_all(records_);
        fs::create_directories(records_);
    }
}

TEST_F(KivStartTest, AMissingOutsideProgramIsReportedOnceAndTheRestStart) {
    const fs::path folder = suiteFolder(L"Suite", {L"Optdeck.exe"});
    const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, std::nullopt);
    expectEndedOnTime(run);
    EXPECT_EQ(namesOf(awaitRecords(records_, 4)), listedNames({L"Optdeck.exe"}));
    EXPECT_EQ(countOf(run.debugLines, kCreateProcessFailed), 1u);
}

TEST_F(KivStartTest, AProgramOfTheSameNameElsewhereIsNeverStartedInsteadOfAMissingOne) {
    // Planted in the launcher's current folder and in a folder on the search path.
    const fs::path folder = suiteFolder(L"Suite", {L"Optdeck.exe"});
    const fs::path current = root_ / L"current";
    const fs::path onPath = root_ / L"on path";
    fs::create_directories(current);
    fs::create_directories(onPath);
    plantStub(current, L"Optdeck.exe");
    plantStub(onPath, L"Optdeck.exe");
    std::wstring path(32767, L'\0');
    path.resize(GetEnvironmentVariableW(L"PATH", path.data(), static_cast<DWORD>(path.size())));
    SetEnvironmentVariableW(L"PATH", (onPath.wstring() + L";" + path).c_str());
    const LauncherRun run = runLauncher(folder / L"KivStart.exe", current, std::nullopt);
    SetEnvironmentVariableW(L"PATH", path.c_str());

    expectEndedOnTime(run);
    EXPECT_EQ(namesOf(awaitRecords(records_, 4)), listedNames({L"Optdeck.exe"}));
    EXPECT_EQ(countOf(run.debugLines, kCreateProcessFailed), 1u);
}

TEST_F(KivStartTest, ATitleWithoutABackslashTakesTheFolderOfTheProgramFile) {
    const fs::path folder = suiteFolder(L"Suite");
    const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, L"KivStart");
    expectEndedOnTime(run);
    const auto records = awaitRecords(records_, kLaunchList.size());
    EXPECT_EQ(namesOf(records), listedNames());
    for (const auto& record : records) EXPECT_EQ(trimmed(record.currentFolder), trimmed(folder));
    EXPECT_EQ(run.debugLines,
              std::vector<std::wstring>(kLaunchList.size(), std::wstring(kFolderFromProgramFile)));
}

TEST_F(KivStartTest, AShortcutElsewhereSetsTheWorkingFolderButTheProgramsComeFromTheLaunchersFolder) {
    const fs::path folder = suiteFolder(L"Suite");
    const fs::path links = root_ / L"Start Menu Links";
    fs::create_directories(links);
    plantStub(links, L"KivPanel.exe");  // never the one that runs
    const LauncherRun run =
        runLauncher(folder / L"KivStart.exe", root_, (links / L"Kiv Start.lnk").wstring());
    expectEndedOnTime(run);
    const auto records = awaitRecords(records_, kLaunchList.size());
    EXPECT_EQ(namesOf(records), listedNames());
    for (const auto& record : records) {
        EXPECT_EQ(record.programFile, folder / (record.name + L".exe"));
        EXPECT_EQ(trimmed(record.currentFolder), trimmed(links));
    }
    EXPECT_EQ(run.debugLines, std::vector<std::wstring>(kLaunchList.size(), std::wstring(kFolderFromTitle)));
}

}  // namespace
