#include "x_input.h"

#include <string>
#include <vector>

namespace kiv::win::testing {

namespace {

template <typename Done>
bool pollUntil(Done done, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        Sleep(5);
    }
    return true;
}

}  // namespace

bool focusForXInput(HWND window, std::chrono::milliseconds limit) {
    RECT rect{};
    if (!IsWindow(window) || !GetWindowRect(window, &rect)) return false;
    // The pointer is moved by X itself, and its arrival read back from Wine, which only learns of it from an
    // event of its own window: SetCursorPos moves the X pointer as well, but later, with no sign of when. The
    // step beside the centre makes the last move one that Wine has to report.
    const POINT centre{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // A warp of an earlier SetCursorPos may still overtake a move, so a move that has not shown within a
    // moment is made again.
    for (const POINT to : {POINT{centre.x + 1, centre.y}, centre}) {
        const std::string move = "mousemove " + std::to_string(to.x) + " " + std::to_string(to.y);
        auto nextMove = std::chrono::steady_clock::now();
        if (!pollUntil(
                [&] {
                    POINT at{};
                    if (GetCursorPos(&at) && at.x == to.x && at.y == to.y) return true;
                    if (std::chrono::steady_clock::now() >= nextMove) {
                        xdotool(move);
                        nextMove += std::chrono::milliseconds(250);
                    }
                    return false;
                },
                limit))
            return false;
    }
    // Last, as a program that starts meanwhile may take the foreground.
    return pollUntil(
        [&] {
            if (GetForegroundWindow() != window) SetForegroundWindow(window);
            return GetForegroundWindow() == window;
        },
        limit);
}

bool xdotool(const std::string& arguments) {
    // The Unix program through the drive that Wine maps to the root of the Unix file system.
    const std::string program = "Z:\\usr\\bin\\xdotool";
    std::string line = "xdotool " + arguments;
    std::vector<char> buffer(line.begin(), line.end());
    buffer.push_back('\0');
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION info{};
    if (!CreateProcessA(program.c_str(), buffer.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &info))
        return false;
    if (info.hThread) CloseHandle(info.hThread);
    if (info.hProcess) CloseHandle(info.hProcess);
    return true;
}

}  // namespace kiv::win::testing
