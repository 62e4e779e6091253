/*
 * Runs until GetMessageA returns 0 for the quit message or -1 for an error, hence the test for
 * above zero.
 */
#include "message_loop.h"

#include <windows.h>

namespace kiv::win {

int runMessageLoopA() noexcept {
    MSG msg{};
    int got = 0;
    while ((got = GetMessageA(&msg, nullptr, 0, 0)) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return got == 0 ? static_cast<int>(msg.wParam) : 0;
}

}  // namespace kiv::win
