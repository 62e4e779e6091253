/*
 * Runs the launch list through the platform, one program after another, and then ends the
 * launcher. FormCreate drives it, and each StartProgram call works out the working folder afresh,
 * so its debug line appears once per program. A failed start does not stop the list.
 */
#include "launcher.h"

#include <algorithm>

namespace kiv::launcher {

std::wstring folderOf(std::wstring_view path) {
    // The backslash is kept so that a file name can be appended directly: "C:\Kiv\KivStart.exe"
    // gives "C:\Kiv\".
    const auto last = path.rfind(L'\\');
    if (last == std::wstring_view::npos) return {};
    return std::wstring(path.substr(0, last + 1));
}

std::optional<CommandLine> commandLineFor(std::wstring_view fileName) {
    // A name of 127 characters still fits; 128 would leave no room for the terminating zero.
    if (fileName.size() >= kCommandLineChars) return std::nullopt;
    CommandLine line{};
    std::copy(fileName.begin(), fileName.end(), line.begin());
    return line;
}

std::wstring Launcher::GetProcessPath() {
    if (auto title = platform_.startupTitle()) {
        if (auto folder = folderOf(*title); !folder.empty()) {
            platform_.debugOutput(kFolderFromTitle);
            return folder;
        }
    }
    if (auto folder = folderOf(platform_.programFilePath()); !folder.empty()) {
        platform_.debugOutput(kFolderFromProgramFile);
        return folder;
    }
    platform_.debugOutput(kNoFolder);
    return {};
}

int Launcher::StartProgram(std::wstring_view fileName) {
    const std::wstring workingDirectory = GetProcessPath();
    // The program file is taken from the launcher's own folder whatever the working folder is: a shortcut
    // kept elsewhere changes where the programs run, not which files run.
    const std::wstring ownFolder = folderOf(platform_.programFilePath());
    auto commandLine = commandLineFor(fileName);
    bool created = false;
    // With an empty folder the path would shrink to a bare name, so no start is attempted.
    if (!ownFolder.empty() && commandLine)
        created = platform_.createProcess(ownFolder + std::wstring(fileName), *commandLine, workingDirectory);
    if (!created) platform_.debugOutput(kCreateProcessFailed);
    return 1;
}

void Launcher::FormCreate() {
    for (auto fileName : kLaunchList) StartProgram(fileName);
    // With the timer armed, control must return to the message loop for it to fire.
    if (platform_.restartStopTimer(kStopDelay)) return;
    platform_.sleep(kStopDelay);
    StopTTimer();
}

void Launcher::StopTTimer() {
    platform_.terminate();
}

}  // namespace kiv::launcher
