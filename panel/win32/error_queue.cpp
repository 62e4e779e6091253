#include "panel/win32/error_queue.h"

#include "panel/settings_key.h"
#include "win/error_box.h"

namespace kiv::panel::win32 {

void ErrorQueue::report(std::wstring text) noexcept {
    try {
        pending_.push_back(std::move(text));
        // Wakes the message loop, which shows the box: a handler of a sent message runs inside the wait.
        PostThreadMessageW(GetCurrentThreadId(), WM_NULL, 0, 0);
    } catch (...) {
        // No memory for the text: the error goes unshown, the program runs on.
    }
}

std::wstring ErrorQueue::textOf(const std::exception& error) {
    if (const auto* registry = dynamic_cast<const RegistryError*>(&error)) return registry->text();
    const std::string what = error.what();
    return std::wstring(what.begin(), what.end());
}

void ErrorQueue::showPending() noexcept {
    // A box's own message loop may dispatch handlers that queue more: they are shown by this same loop.
    if (showing_) return;
    showing_ = true;
    while (!pending_.empty()) {
        std::wstring text = std::move(pending_.front());
        pending_.pop_front();
        kiv::win::showErrorBox(nullptr, kProgramTitle, text);
    }
    showing_ = false;
}

}  // namespace kiv::panel::win32
