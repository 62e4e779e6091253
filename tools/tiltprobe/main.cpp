// tiltprobe: tells what the tilt engine would do with a tilt to the right in the window under the cursor, and
// why, without posting anything. The same delivery and the same view of the system as KivTilt's. It speaks
// the user's UI language: to a console as UTF-16, to a file or a pipe as UTF-8.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "tilt/tilt_probe.h"
#include "tilt/win32/tilt_window.h"
#include "tilt/win32/win32_window_view.h"
#include "win/console_text.h"

using namespace kiv::tilt;

namespace {

constexpr DWORD kWatchIntervalMs = 500;

bool print(const std::string& text) {
    return kiv::win::writeUtf8Text(STD_OUTPUT_HANDLE, text);
}

// The engine's window and the other mouse program's window, as the engine itself looks them up.
EngineState findEngine() {
    return {FindWindowA(win32::kTiltWindowClass, win32::kTiltWindowTitle) != nullptr,
            FindWindowA(win32::kCoexistingClass, win32::kCoexistingTitle) != nullptr};
}

int writeFailed(const ProbeTexts& texts) {
    kiv::win::writeUtf8Text(STD_ERROR_HANDLE, texts.writeFailed);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    const kiv::UiLanguage language = kiv::win::userUiLanguage();
    const ProbeTexts& texts = probeTexts(language);
    const auto options = parseProbeArguments(arguments);
    if (!options) {
        kiv::win::writeUtf8Text(STD_ERROR_HANDLE, probeArgumentsError(arguments, language) + texts.usage);
        return 2;
    }
    if (options->help) return print(texts.usage) ? 0 : writeFailed(texts);

    win32::Win32WindowView view;
    ProbeWatch watch;
    for (bool first = true;; first = false) {
        const ProbeAnswer answer = probeTilt(view, win32::readRepeatCount(), findEngine(), language);
        if (watch.changed(answer) &&
            !print((first ? "" : "\n") + answer.engine + answer.cursor + answer.answer))
            return writeFailed(texts);
        if (!options->watch) return 0;
        Sleep(kWatchIntervalMs);
    }
}
