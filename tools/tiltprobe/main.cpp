// tiltprobe: tells what the tilt engine would do with a tilt to the right in the window under the cursor, and
// why, without posting anything. The same delivery and the same view of the system as KivTilt's.
#include <windows.h>

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "tilt/tilt_probe.h"
#include "tilt/win32/tilt_window.h"
#include "tilt/win32/win32_window_view.h"

using namespace kiv::tilt;

namespace {

constexpr DWORD kWatchIntervalMs = 500;

bool print(const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stdout) == text.size() && std::fflush(stdout) == 0;
}

// The engine's window and the other mouse program's window, as the engine itself looks them up.
EngineState findEngine() {
    return {FindWindowA(win32::kTiltWindowClass, win32::kTiltWindowTitle) != nullptr,
            FindWindowA(win32::kCoexistingClass, win32::kCoexistingTitle) != nullptr};
}

int writeFailed() {
    std::fputs(kProbeWriteFailed, stderr);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const auto options = parseProbeArguments(arguments);
    if (!options) {
        std::fputs(probeArgumentsError(arguments).c_str(), stderr);
        std::fputs(kProbeUsage, stderr);
        return 2;
    }
    if (options->help) return print(kProbeUsage) ? 0 : writeFailed();

    win32::Win32WindowView view;
    ProbeWatch watch;
    for (bool first = true;; first = false) {
        const ProbeAnswer answer = probeTilt(view, win32::readRepeatCount(), findEngine());
        if (watch.changed(answer) &&
            !print((first ? "" : "\n") + answer.engine + answer.cursor + answer.answer))
            return writeFailed();
        if (!options->watch) return 0;
        Sleep(kWatchIntervalMs);
    }
}
