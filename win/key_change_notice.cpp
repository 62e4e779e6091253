/*
 * A registry change signals an event, a thread-pool wait sees it and posts the window its message.
 * Each registry request reports one change, so the receiver must call rearm to hear of the next,
 * while the wait itself stays registered.
 */
#include "key_change_notice.h"

#include "registry.h"

namespace kiv::win {

namespace {

constexpr DWORD kNotifyFilter = REG_NOTIFY_CHANGE_LAST_SET | REG_NOTIFY_CHANGE_NAME;

}  // namespace

KeyChangeNotice::~KeyChangeNotice() {
    // INVALID_HANDLE_VALUE makes this block until running callbacks end; the event is a member and
    // closes only afterwards.
    if (wait_) UnregisterWaitEx(wait_, INVALID_HANDLE_VALUE);
}

bool KeyChangeNotice::start(const wchar_t* path, HWND window, UINT message) noexcept {
    key_ = registry::openKey(HKEY_CURRENT_USER, path, KEY_NOTIFY);
    if (!key_) key_ = registry::createKey(HKEY_CURRENT_USER, path, KEY_NOTIFY);
    // Auto-reset: each signal releases the wait once and clears itself.
    changed_.reset(CreateEventW(nullptr, FALSE, FALSE, nullptr));
    if (!key_ || !changed_) return false;
    // Filled in before the wait is registered, as the callback may run on a pool thread at once.
    window_ = window;
    message_ = message;
    if (!rearm()) return false;
    if (!RegisterWaitForSingleObject(&wait_, changed_.get(), &KeyChangeNotice::onSignal, this, INFINITE,
                                     WT_EXECUTEDEFAULT)) {
        wait_ = nullptr;
        return false;
    }
    return true;
}

bool KeyChangeNotice::rearm() noexcept {
    return key_ &&
           RegNotifyChangeKeyValue(key_.get(), FALSE, kNotifyFilter, changed_.get(), TRUE) == ERROR_SUCCESS;
}

void CALLBACK KeyChangeNotice::onSignal(void* self, BOOLEAN) noexcept {
    // Posted, never sent: the thread pool never waits for the window's thread.
    const auto* notice = static_cast<const KeyChangeNotice*>(self);
    PostMessageW(notice->window_, notice->message_, 0, 0);
}

}  // namespace kiv::win
