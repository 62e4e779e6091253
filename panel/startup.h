// The panel's start: the "/r" notification to the outside program, then the single-instance rule.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kiv::panel {

// The outside program's window that "/r" notifies, and the message it gets (wParam 0, lParam 0).
inline constexpr std::wstring_view kNotifyClass = L"TUSBOptdeck";
inline constexpr std::wstring_view kNotifyTitle = L"Optdeck";
inline constexpr std::uint32_t kNotifyMessage = 0x0511;

// Held by the first instance until its process ends; a name without namespace, so the rule holds per session.
inline constexpr std::wstring_view kInstanceMutex = L"ORVAPCVelocroll20250205";

// The text after the program name and the blanks and tabs that follow it, as the system's command line holds
// it (a quoted program name ends at its closing quote).
std::wstring_view commandTail(std::wstring_view commandLine) noexcept;

enum class WindowHandle : std::uintptr_t {};
enum class MutexOutcome : std::uint8_t { created, alreadyExists, failed };

class StartupPlatform {
  public:
    virtual ~StartupPlatform() = default;
    virtual std::optional<WindowHandle> findNotifyTarget() = 0;
    virtual void postNotify(WindowHandle target) = 0;
    // Creates the instance mutex, not owned; a first instance keeps it for the life of the process.
    virtual MutexOutcome createInstanceMutex() = 0;
};

// Runs the notification and the single-instance test; true when this is the first instance and the panel
// goes on. A second instance has notified already (with "/r") and ends with exit code 0.
bool startPanel(StartupPlatform& platform, std::wstring_view tail);

}  // namespace kiv::panel
