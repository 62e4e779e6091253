// The launcher's decisions: which programs start, in which order, from where, and when the launcher ends.
// The platform is reached only through LauncherPlatform, so the whole start-up runs on plain data.
#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace kiv::launcher {

// The suite's programs and the outside settings program, in start order. Bare file names: no folder, no
// arguments, no quotes.
inline constexpr std::array<std::wstring_view, 5> kLaunchList{
    L"KivPanel.exe", L"KivTilt.exe", L"KivScroll.exe", L"Optdeck.exe", L"KivResume.exe",
};

// The command line a started program sees: its bare file name in a zero-filled buffer.
inline constexpr std::size_t kCommandLineChars = 128;
using CommandLine = std::array<wchar_t, kCommandLineChars>;

// Counted from the end of the last start; then the launcher ends.
inline constexpr std::chrono::milliseconds kStopDelay{500};

inline constexpr std::wstring_view kFolderFromTitle = L"get process path (0)\n";
inline constexpr std::wstring_view kFolderFromProgramFile = L"get process path (1)\n";
inline constexpr std::wstring_view kNoFolder = L"get process path (2) = NULL\n";
inline constexpr std::wstring_view kCreateProcessFailed = L"create process failed\n";

// Everything the launcher asks of the system.
class LauncherPlatform {
  public:
    virtual ~LauncherPlatform() = default;

    // The title of the launcher's start-up information: the path it was started with (its program file or the
    // shortcut that started it); nothing when the system gave none.
    virtual std::optional<std::wstring> startupTitle() = 0;
    // The whole path of the launcher's own program file; empty when it cannot be read whole.
    virtual std::wstring programFilePath() = 0;
    // Creates the process of the program file at applicationPath, with commandLine as the command line it
    // sees and workingDirectory as its current folder; no handles inherited, no wait. True when created.
    virtual bool createProcess(const std::wstring& applicationPath, CommandLine& commandLine,
                               const std::wstring& workingDirectory) = 0;
    virtual void debugOutput(std::wstring_view text) = 0;
    // (Re)starts the one stop timer, so that it fires once after the delay counted from now; false when the
    // system gave no timer.
    virtual bool restartStopTimer(std::chrono::milliseconds delay) = 0;
    // Waits on the launcher's own thread.
    virtual void sleep(std::chrono::milliseconds delay) = 0;
    // Leaves the message loop; the launcher's exit code is 0.
    virtual void terminate() = 0;
};

// The part of path up to and including its last backslash; empty when it holds none.
std::wstring folderOf(std::wstring_view path);

// The bare file name in a zero-filled command-line buffer; nothing when it does not fit with its terminator.
std::optional<CommandLine> commandLineFor(std::wstring_view fileName);

class Launcher {
  public:
    explicit Launcher(LauncherPlatform& platform) noexcept : platform_(platform) {}

    // The working folder for the started programs: the folder of the start-up title when it names one, else
    // the folder of the launcher's program file, else empty. Each case writes its own debug line.
    std::wstring GetProcessPath();

    // Starts one program. It is always created from the launcher's own folder, never looked up elsewhere,
    // so a program missing there cannot be replaced by a file of the same name in another folder. A
    // failure writes one debug line and changes nothing else. Returns 1 in every case.
    int StartProgram(std::wstring_view fileName);

    // Starts the whole launch list in order, then arms the stop timer from the end of the last start. Without
    // a timer the launcher waits the delay out itself and ends: it never stays behind.
    void FormCreate();

    // The stop timer fired: the launcher ends. The started programs go on running.
    void StopTTimer();

  private:
    LauncherPlatform& platform_;
};

}  // namespace kiv::launcher
