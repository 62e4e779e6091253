// KivStart as a program: copies of it and of a recording stub under the names of the launch list are put
// in a fresh folder; the launcher runs under this test as its debugger, which collects its debug lines,
// reads and closes its error boxes, and takes the time it ended. Texts are compared as the user and the
// debugger see them.
#include <windows.h>

#include <winternl.h>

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
#include "win/testing/message_box.h"
#include "win/testing/start_process.h"

namespace fs = std::filesystem;
using namespace kiv::launcher;
using namespace std::chrono_literals;

namespace {

fs::path buildFolder() {
    return fs::path(kiv::win::modulePath()).parent_path();
}

// A box that a program showed: its caption and its text.
struct Box {
    std::wstring caption;
    std::wstring text;

    friend bool operator==(const Box&, const Box&) = default;
};

// What one run of the launcher showed to its debugger.
struct LauncherRun {
    bool ended = false;
    DWORD exitCode = 0xFFFFFFFF;
    std::vector<std::wstring> debugLines;
    std::vector<Box> boxes;
    std::chrono::steady_clock::duration lifetime{};
    std::uint64_t endedAt = 0;  // the process's exit time, in the stubs' unit (100 ns, system time)
};

std::wstring windowText(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// Records each message box of the process once and closes it with its OK button.
void closeBoxes(DWORD processId, std::vector<HWND>& seen, std::vector<Box>& boxes) {
    for (HWND box : kiv::win::testing::messageBoxesOf(processId)) {
        if (std::find(seen.begin(), seen.end(), box) != seen.end()) continue;
        seen.push_back(box);
        boxes.push_back({windowText(box), kiv::win::testing::messageBoxText(box)});
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
}

std::uint64_t exitTime(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(process, &created, &exited, &kernel, &user);
    return (std::uint64_t{exited.dwHighDateTime} << 32) | exited.dwLowDateTime;
}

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

// How the test starts the launcher: through CreateProcessW, as the system's scheduler does, or through the
// native call that CreateProcessW makes. CreateProcessW resolves the program's path in a buffer of MAX_PATH
// characters (so a launcher in a deeper folder cannot be started through it); the native call takes a path of
// any length.
enum class StartWith { CreateProcess, NativeCall };

// The native call's own records, as its documentation gives them.
struct PsAttribute {
    ULONG_PTR attribute;
    SIZE_T size;
    ULONG_PTR value;
    PSIZE_T returnLength;
};
struct PsAttributeList {
    SIZE_T totalLength;
    PsAttribute attributes[2];
};
constexpr ULONG_PTR kPsAttributeImageName = 0x20005;
constexpr ULONG_PTR kPsAttributeDebugPort = 0x60001;
constexpr ULONG kProcessCreateNoDebugInherit = 0x4;
constexpr ULONG kProcessParametersNormalized = 0x1;

struct NativeString {
    std::wstring text;
    UNICODE_STRING view() {
        return {static_cast<USHORT>(text.size() * sizeof(wchar_t)),
                static_cast<USHORT>((text.size() + 1) * sizeof(wchar_t)), text.data()};
    }
};

// A function of the system's native layer, or nullptr.
template <typename Function>
Function nativeFunction(const char* name) {
    return reinterpret_cast<Function>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Creates the launcher as a debuggee of this thread through the native call; false when it fails.
bool createDebuggeeNatively(const fs::path& program, std::wstring commandLine, const fs::path& currentFolder,
                            const std::wstring& title, PROCESS_INFORMATION& created) {
    using CreateUserProcess = LONG(NTAPI*)(PHANDLE, PHANDLE, ACCESS_MASK, ACCESS_MASK, void*, void*, ULONG,
                                           ULONG, void*, void*, void*);
    using CreateParameters =
        LONG(NTAPI*)(void**, UNICODE_STRING*, UNICODE_STRING*, UNICODE_STRING*, UNICODE_STRING*, void*,
                     UNICODE_STRING*, UNICODE_STRING*, UNICODE_STRING*, UNICODE_STRING*, ULONG);
    using DestroyParameters = LONG(NTAPI*)(void*);
    using ConnectToDebugger = LONG(NTAPI*)();
    using ThreadDebugObject = HANDLE(NTAPI*)();
    auto create = nativeFunction<CreateUserProcess>("NtCreateUserProcess");
    auto parameters = nativeFunction<CreateParameters>("RtlCreateProcessParametersEx");
    auto destroy = nativeFunction<DestroyParameters>("RtlDestroyProcessParameters");
    auto connect = nativeFunction<ConnectToDebugger>("DbgUiConnectToDbg");
    auto debugObject = nativeFunction<ThreadDebugObject>("DbgUiGetThreadDebugObject");
    if (!create || !parameters || !destroy || !connect || !debugObject || connect() != 0) return false;

    NativeString image{program.wstring()}, folder{currentFolder.wstring()}, line{std::move(commandLine)},
        titleText{title}, desktop{L"WinSta0\\Default"}, ntImage{L"\\??\\" + program.wstring()};
    UNICODE_STRING imageView = image.view(), folderView = folder.view(), lineView = line.view(),
                   titleView = titleText.view(), desktopView = desktop.view();
    void* processParameters = nullptr;
    if (parameters(&processParameters, &imageView, nullptr, &folderView, &lineView, nullptr, &titleView,
                   &desktopView, nullptr, nullptr, kProcessParametersNormalized) != 0)
        return false;
    PsAttributeList attributes{
        sizeof attributes,
        {{kPsAttributeImageName, ntImage.text.size() * sizeof(wchar_t),
          reinterpret_cast<ULONG_PTR>(ntImage.text.data()), nullptr},
         {kPsAttributeDebugPort, sizeof(HANDLE), reinterpret_cast<ULONG_PTR>(debugObject()), nullptr}}};
    std::vector<unsigned char> createInfo(0x58);
    *reinterpret_cast<SIZE_T*>(createInfo.data()) = createInfo.size();
    const LONG status =
        create(&created.hProcess, &created.hThread, PROCESS_ALL_ACCESS, THREAD_ALL_ACCESS, nullptr, nullptr,
               kProcessCreateNoDebugInherit, 0, processParameters, createInfo.data(), &attributes);
    destroy(processParameters);
    if (status != 0) return false;
    created.dwProcessId = GetProcessId(created.hProcess);
    return true;
}

// Starts the launcher as a debuggee and follows it to its end, collecting what it writes to the debugger and
// the boxes it shows. arguments follow the program name on its command line.
LauncherRun runLauncher(const fs::path& program, const fs::path& currentFolder,
                        const std::optional<std::wstring>& title, const std::wstring& arguments = L"",
                        StartWith startWith = StartWith::CreateProcess) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    std::wstring titleText = title.value_or(L"");
    if (title) startup.lpTitle = titleText.data();
    PROCESS_INFORMATION created{};
    std::wstring commandLine = arguments.empty() ? L"KivStart.exe" : L"KivStart.exe " + arguments;
    LauncherRun run;
    const auto startedAt = std::chrono::steady_clock::now();
    const bool started =
        startWith == StartWith::CreateProcess
            ? kiv::win::testing::startProcess("KivStart.exe",
                                              [&] {
                                                  return CreateProcessW(
                                                      program.c_str(), commandLine.data(), nullptr, nullptr,
                                                      FALSE, DEBUG_ONLY_THIS_PROCESS, nullptr,
                                                      currentFolder.c_str(), &startup, &created);
                                              })
            : createDebuggeeNatively(program, commandLine, currentFolder, titleText, created);
    if (!started) {
        ADD_FAILURE() << "the launcher could not be started: " << GetLastError();
        return run;
    }
    kiv::win::unique_handle process(created.hProcess);
    kiv::win::unique_handle thread(created.hThread);

    std::wstring output;
    std::vector<HWND> seenBoxes;
    const auto deadline = startedAt + 30s;
    while (!run.ended && std::chrono::steady_clock::now() < deadline) {
        closeBoxes(created.dwProcessId, seenBoxes, run.boxes);
        DEBUG_EVENT event{};
        if (!WaitForDebugEvent(&event, 50)) continue;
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
    WaitForSingleObject(process.get(), 10000);
    run.endedAt = exitTime(process.get());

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

using unique_find = kiv::win::unique_res<HANDLE, &::FindClose, -1>;

// Removes a folder with everything in it, paths longer than MAX_PATH included (which the runtime's own
// filesystem functions leave behind).
void removeTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found{};
    if (unique_find find(FindFirstFileW((folder + L"\\*").c_str(), &found)); find) {
        do {
            const std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                removeTree(folder + L"\\" + name);
            else
                DeleteFileW((folder + L"\\" + name).c_str());
        } while (FindNextFileW(find.get(), &found));
    }
    RemoveDirectoryW(folder.c_str());
}

// A fresh suite folder beside a records folder; all of it goes away with the fixture.
class KivStartTest : public testing::Test {
  protected:
    void SetUp() override {
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        root_ =
            fs::temp_directory_path() / (std::wstring(L"kivstart ") + std::to_wstring(GetCurrentProcessId()) +
                                         L" " + fs::path(info->name()).wstring());
        removeTree(root_.wstring());
        records_ = root_ / L"records";
        fs::create_directories(records_);
        SetEnvironmentVariableW(L"KIV_STUB_RECORDS", records_.c_str());
    }
    void TearDown() override {
        SetEnvironmentVariableW(L"KIV_STUB_RECORDS", nullptr);
        removeTree(root_.wstring());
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

// The programs the user sees started, in their order.
std::vector<std::wstring> listedNames(std::initializer_list<std::wstring_view> leftOut = {}) {
    std::vector<std::wstring> names;
    for (auto name : {L"KivPanel.exe", L"KivTilt.exe", L"KivScroll.exe", L"Optdeck.exe", L"KivResume.exe"})
        if (std::find(leftOut.begin(), leftOut.end(), name) == leftOut.end()) names.emplace_back(name);
    return names;
}

constexpr wchar_t kCreateProcessFailedLine[] = L"create process failed\n";
constexpr wchar_t kFolderFromTitleLine[] = L"get process path (0)\n";
constexpr wchar_t kFolderFromProgramFileLine[] = L"get process path (1)\n";

std::size_t countOf(const std::vector<std::wstring>& lines, std::wstring_view line) {
    return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

// The launcher ends by itself with exit code 0, half a second after the last program was started: no
// sooner (its timer counts from the end of the last start), and not much later. Measured from the last
// program's creation, which the system stamps before its CreateProcess returns, to the launcher's exit:
// under Wine on a machine loaded with other builds and Wine tests, 49 launches ended 512 to 601 ms after
// the last start, so a quarter of a second late is well beyond what the machine adds.
void expectEndedOnTime(const LauncherRun& run, const std::vector<StubRecord>& records) {
    ASSERT_TRUE(run.ended) << "the launcher did not end by itself";
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_FALSE(records.empty());
    const auto lastStart = std::max_element(records.begin(), records.end(), [](auto& a, auto& b) {
                               return a.createdAt < b.createdAt;
                           })->createdAt;
    const auto afterLastStart = std::chrono::microseconds(
        (static_cast<std::int64_t>(run.endedAt) - static_cast<std::int64_t>(lastStart)) / 10);
    EXPECT_GE(afterLastStart, 490ms) << "the launcher ended too soon after the last start";
    EXPECT_LE(afterLastStart, 750ms) << "the launcher stayed too long after the last start";
}

TEST_F(KivStartTest, StartsAllFiveInOrderWithBareNamesInTheirOwnFolder) {
    for (const std::wstring name : {L"KivSuite", L"Kiv Suite (x86) 2"}) {
        const fs::path folder = suiteFolder(name);
        const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, std::nullopt);
        const auto records = awaitRecords(records_, 5);
        expectEndedOnTime(run, records);
        EXPECT_EQ(namesOf(records), listedNames()) << name;
        for (const auto& record : records) {
            EXPECT_EQ(record.programFile, folder / (record.name + L".exe"));
            EXPECT_EQ(record.commandLine, record.name + L".exe");
            EXPECT_EQ(trimmed(record.currentFolder), trimmed(folder));
        }
        EXPECT_EQ(countOf(run.debugLines, kCreateProcessFailedLine), 0u);
        EXPECT_EQ(countOf(run.debugLines, kFolderFromTitleLine) +
                      countOf(run.debugLines, kFolderFromProgramFileLine),
                  5u);
        EXPECT_TRUE(run.boxes.empty());
        fs::remove_all(records_);
        fs::create_directories(records_);
    }
}

TEST_F(KivStartTest, AMissingOutsideProgramIsReportedOnceAndTheRestStart) {
    const fs::path folder = suiteFolder(L"Suite", {L"Optdeck.exe"});
    const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, std::nullopt);
    const auto records = awaitRecords(records_, 4);
    expectEndedOnTime(run, records);
    EXPECT_EQ(namesOf(records), listedNames({L"Optdeck.exe"}));
    EXPECT_EQ(countOf(run.debugLines, kCreateProcessFailedLine), 1u);
    EXPECT_TRUE(run.boxes.empty()) << "a failed start reaches only the debugger";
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

    const auto records = awaitRecords(records_, 4);
    expectEndedOnTime(run, records);
    EXPECT_EQ(namesOf(records), listedNames({L"Optdeck.exe"}));
    EXPECT_EQ(countOf(run.debugLines, kCreateProcessFailedLine), 1u);
}

TEST_F(KivStartTest, ATitleWithoutABackslashTakesTheFolderOfTheProgramFile) {
    const fs::path folder = suiteFolder(L"Suite");
    const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, L"KivStart");
    const auto records = awaitRecords(records_, 5);
    expectEndedOnTime(run, records);
    EXPECT_EQ(namesOf(records), listedNames());
    for (const auto& record : records) EXPECT_EQ(trimmed(record.currentFolder), trimmed(folder));
    EXPECT_EQ(run.debugLines, std::vector<std::wstring>(5, kFolderFromProgramFileLine));
}

TEST_F(KivStartTest, AShortcutElsewhereSetsTheWorkingFolderButTheProgramsComeFromTheLaunchersFolder) {
    const fs::path folder = suiteFolder(L"Suite");
    const fs::path links = root_ / L"Start Menu Links";
    fs::create_directories(links);
    plantStub(links, L"KivPanel.exe");  // never the one that runs
    const LauncherRun run =
        runLauncher(folder / L"KivStart.exe", root_, (links / L"Kiv Start.lnk").wstring());
    const auto records = awaitRecords(records_, 5);
    expectEndedOnTime(run, records);
    EXPECT_EQ(namesOf(records), listedNames());
    for (const auto& record : records) {
        EXPECT_EQ(record.programFile, folder / (record.name + L".exe"));
        EXPECT_EQ(trimmed(record.currentFolder), trimmed(links));
    }
    EXPECT_EQ(run.debugLines, std::vector<std::wstring>(5, kFolderFromTitleLine));
}

TEST_F(KivStartTest, AnOwnPathLongerThanMaxPathIsReadWholeAndNoOtherFolderIsUsed) {
    // Each folder on the way down holds programs of the list too: a path cut short would name one of them.
    fs::path folder = root_ / L"Kiv Suite";
    std::vector<fs::path> onTheWay;
    while (folder.wstring().size() <= 300) {
        fs::create_directories(folder);
        onTheWay.push_back(folder);
        for (const auto& name : listedNames()) plantStub(folder, name);
        folder /= L"a folder with a rather long name";
    }
    fs::create_directories(folder);
    fs::copy_file(buildFolder() / L"KivStart.exe", folder / L"KivStart.exe");
    for (const auto& name : listedNames()) plantStub(folder, name);
    ASSERT_GT((folder / L"KivStart.exe").wstring().size(), 300u);

    // Started through a shortcut kept in a short folder, which is the started programs' working folder. (Wine
    // corrupts its heap when asked to start a program in a working folder longer than MAX_PATH.)
    const LauncherRun run = runLauncher(folder / L"KivStart.exe", root_, (root_ / L"Kiv Start.lnk").wstring(),
                                        L"", StartWith::NativeCall);
    ASSERT_TRUE(run.ended) << "the launcher did not end by itself";
    EXPECT_EQ(run.exitCode, 0u);
    EXPECT_GE(run.lifetime, 490ms);
    // Where the system can start programs from so deep a folder, they are the launcher's own; where it
    // cannot, each start is reported. A program of a folder on the way is never started.
    const auto records = readRecords(records_);
    for (const auto& record : records) EXPECT_EQ(record.programFile, folder / (record.name + L".exe"));
    EXPECT_EQ(records.size() + countOf(run.debugLines, kCreateProcessFailedLine), 5u);
    EXPECT_EQ(countOf(run.debugLines, kFolderFromTitleLine), 5u);
}

// The launcher's own code with a fault put in from outside: kivstart_faults.exe in the launcher's place.
class KivStartFaultTest : public KivStartTest {
  protected:
    LauncherRun runWithFault(const wchar_t* fault) {
        folder_ = suiteFolder(L"Suite");
        fs::copy_file(buildFolder() / L"kivstart_faults.exe", folder_ / L"KivStart.exe",
                      fs::copy_options::overwrite_existing);
        return runLauncher(folder_ / L"KivStart.exe", root_, std::nullopt, fault);
    }
    fs::path folder_;
};

TEST_F(KivStartFaultTest, AWindowThatCannotBeCreatedGivesTheErrorBoxAndExitCodeZero) {
    const LauncherRun run = runWithFault(L"no-window");
    ASSERT_TRUE(run.ended) << "the launcher did not end";
    EXPECT_EQ(run.exitCode, 0u);
    ASSERT_EQ(run.boxes.size(), 1u);
    EXPECT_EQ(run.boxes[0].caption, L"KivStart");
    EXPECT_EQ(run.boxes[0].text.rfind(L"KivStart could not create its window (error 1410: ", 0), 0u)
        << std::string(run.boxes[0].text.begin(), run.boxes[0].text.end());
    EXPECT_TRUE(readRecords(records_).empty()) << "nothing is started without the window";
}

TEST_F(KivStartFaultTest, AnyExceptionEndsInTheErrorBoxAndExitCodeZero) {
    struct Case {
        const wchar_t* fault;
        Box box;
    };
    for (const auto& [fault, box] : {Case{L"throw-int", {L"KivStart", L""}},
                                     Case{L"throw-std", {L"KivStart", L"the third start went wrong"}}}) {
        const LauncherRun run = runWithFault(fault);
        ASSERT_TRUE(run.ended) << "the launcher did not end";
        EXPECT_EQ(run.exitCode, 0u) << "not a crash";
        EXPECT_EQ(run.boxes, std::vector<Box>{box});
        // The two starts before the exception happened; the launcher ended after the box.
        EXPECT_EQ(namesOf(awaitRecords(records_, 2)),
                  listedNames({L"KivScroll.exe", L"Optdeck.exe", L"KivResume.exe"}));
        fs::remove_all(root_ / L"Suite");
        fs::remove_all(records_);
        fs::create_directories(records_);
    }
}

TEST_F(KivStartFaultTest, WithoutATimerTheLauncherStillEndsHalfASecondAfterTheLastStart) {
    const LauncherRun run = runWithFault(L"no-timer");
    const auto records = awaitRecords(records_, 5);
    expectEndedOnTime(run, records);
    EXPECT_EQ(namesOf(records), listedNames());
    EXPECT_TRUE(run.boxes.empty());
}

}  // namespace
