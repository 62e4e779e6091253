#include "x_input.h"

#include <string>
#include <vector>

#include "wait.h"

namespace kiv::win::testing {

namespace {

// One move of the X pointer, seen through Wine. A warp of an earlier SetCursorPos may still overtake it (it
// reaches X later, with no sign of when), so a move that has not shown within a moment is made again.
bool moveOnce(POINT to, std::chrono::milliseconds limit) {
    const std::string move = "mousemove " + std::to_string(to.x) + " " + std::to_string(to.y);
    auto nextMove = std::chrono::steady_clock::now();
    return waitUntil(
        [&] {
            if (std::chrono::steady_clock::now() >= nextMove) {
                xdotool(move);
                nextMove += std::chrono::milliseconds(250);
            }
            POINT at{};
            return GetCursorPos(&at) && at.x == to.x && at.y == to.y;
        },
        limit);
}

}  // namespace

void clickAt(POINT at) {
    const int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    auto mouseAt = [&](DWORD buttons) {
        INPUT input{};
        input.type = INPUT_MOUSE;
        input.mi.dx = MulDiv(at.x, 65535, width - 1);
        input.mi.dy = MulDiv(at.y, 65535, height - 1);
        input.mi.dwFlags = buttons | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
        return input;
    };
    SetCursorPos(at.x, at.y);
    INPUT inputs[] = {mouseAt(0), mouseAt(MOUSEEVENTF_LEFTDOWN), mouseAt(MOUSEEVENTF_LEFTUP)};
    SendInput(3, inputs, sizeof(INPUT));
}

bool movePointerTo(POINT to, std::chrono::milliseconds limit) {
    // First beside the point: where Wine already reports the pointer at it, a move there would show nothing.
    return moveOnce({to.x + 1, to.y}, limit) && moveOnce(to, limit);
}

bool focusForXInput(HWND window, std::chrono::milliseconds limit) {
    RECT rect{};
    if (!IsWindow(window) || !GetWindowRect(window, &rect)) return false;
    if (!movePointerTo({(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}, limit)) return false;
    // Last, as a program that starts meanwhile may take the foreground.
    return waitUntil(
        [&] {
            if (GetForegroundWindow() != window) SetForegroundWindow(window);
            return GetForegroundWindow() == window;
        },
        limit);
}

bool xInputAvailable() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

bool xdotool(const std::string& arguments) {
    return startUnixProgram(kXdotool, "xdotool " + arguments);
}

bool startUnixProgram(const std::string& program, const std::string& commandLine) {
    std::vector<char> buffer(commandLine.begin(), commandLine.end());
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
