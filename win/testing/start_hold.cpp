/*
 * Reports a start's progress through named events and waits for the test's go-ahead; the events
 * are only opened here, so the test has to create them before it starts the program.
 */
#include "start_hold.h"

#include <windows.h>

#include <string>

#include "win/handles.h"

namespace kiv::win::testing {

namespace {

std::string holdName() {
    char name[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(kHoldStartVariable, name, sizeof name);
    // A name too long for the buffer gives the size needed instead, so it counts as no hold.
    return length == 0 || length >= sizeof name ? std::string() : std::string(name, length);
}

void setEvent(const std::string& name) {
    unique_handle event(OpenEventA(EVENT_MODIFY_STATE, FALSE, name.c_str()));
    if (event) SetEvent(event.get());
}

}  // namespace

void noteStartIfAsked() noexcept {
    const std::string name = holdName();
    if (!name.empty()) setEvent(name + ".started");
}

void holdStartIfAsked() noexcept {
    const std::string name = holdName();
    if (name.empty()) return;
    unique_handle go(OpenEventA(SYNCHRONIZE, FALSE, name.c_str()));
    if (!go) return;
    setEvent(name + ".held");
    WaitForSingleObject(go.get(), 30000);
}

}  // namespace kiv::win::testing
