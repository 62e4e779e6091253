/*
 * Cuts the program name off a command line and, from the text that remains, sends the notification
 * before the instance mutex decides whether the panel goes on.
 */
#include "panel/startup.h"

namespace kiv::panel {

namespace {
bool isBlank(wchar_t c) {
    return c == L' ' || c == L'\t';
}
}  // namespace

std::wstring_view commandTail(std::wstring_view commandLine) noexcept {
    std::size_t i = 0;
    if (!commandLine.empty() && commandLine[0] == L'"') {
        const std::size_t close = commandLine.find(L'"', 1);
        i = close == std::wstring_view::npos ? commandLine.size() : close + 1;
    }
    while (i < commandLine.size() && !isBlank(commandLine[i])) ++i;
    while (i < commandLine.size() && isBlank(commandLine[i])) ++i;
    return commandLine.substr(i);
}

bool startPanel(StartupPlatform& platform, std::wstring_view tail) {
    if (!tail.empty() && tail[0] == L'/') {
        const auto target = platform.findNotifyTarget();
        if (target && tail.size() >= 2 && tail[1] == L'r') platform.postNotify(*target);
    }
    // A mutex that could not be created counts as a first instance, so the panel starts anyway.
    return platform.createInstanceMutex() != MutexOutcome::alreadyExists;
}

}  // namespace kiv::panel
