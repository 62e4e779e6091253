// The relay's decisions: whether it may run, which power events go on to the outside settings program, what
// the cancel command sends, and where its window must stay. The platform is reached only through
// RelayPlatform, so every rule runs on plain data.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace kiv::relay {

// The relay's own window: a copy of the standard dialog class under this name, with this title. Its class
// is also the single-instance key.
inline constexpr std::wstring_view kRelayClass = L"conStandyByPWR";
inline constexpr std::wstring_view kRelayTitle = L"conStandyByPWR";

// The window of the outside settings program; it is a target only when both class and title match.
inline constexpr std::wstring_view kTargetClass = L"TPLX4E08Optdeck";
inline constexpr std::wstring_view kTargetTitle = L"Optdeck";

// Shown when the cancel command finds no target.
inline constexpr std::wstring_view kNotFoundText = L"not find";

inline constexpr std::uint32_t kPowerBroadcast = 0x0218;  // WM_POWERBROADCAST
inline constexpr std::uintptr_t kSuspend = 4;             // PBT_APMSUSPEND
inline constexpr std::uintptr_t kResumeSuspend = 7;       // PBT_APMRESUMESUSPEND
inline constexpr std::uintptr_t kResumeAutomatic = 18;    // PBT_APMRESUMEAUTOMATIC
inline constexpr std::uintptr_t kPowerSettingChange = 0x8013;

// What the cancel command tells the target.
inline constexpr std::uint32_t kCancelMessage = 1570;
inline constexpr std::uintptr_t kCancelCode = 7;

// The dialog's commands.
inline constexpr int kOkCommand = 1;
inline constexpr int kCancelCommand = 2;

// A message to post, with parameters as wide as the platform's.
struct PostedMessage {
    std::uint32_t message = 0;
    std::uintptr_t wParam = 0;
    std::intptr_t lParam = 0;

    friend bool operator==(const PostedMessage&, const PostedMessage&) = default;
};

// The one forwarded message for a power event: the same event code and data, for suspend, resume from
// suspend and automatic resume; nothing for any other event.
std::optional<PostedMessage> forwardedEvent(std::uintptr_t eventCode, std::intptr_t eventData) noexcept;

inline constexpr PostedMessage kCancelNotice{kCancelMessage, kCancelCode, 0};

// The window's place on the screen. The relay's window is kept hidden at the origin with no size.
struct Placement {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool visible = false;

    friend bool operator==(const Placement&, const Placement&) = default;
};
inline constexpr Placement kHiddenPlacement{};

// Whether the window has to be put back: true for every placement other than the hidden one.
bool needsHiding(const Placement& placement) noexcept;

enum class WindowId : std::uintptr_t {};
enum class NotificationId : std::uintptr_t {};

// Everything the relay asks of the system.
class RelayPlatform {
  public:
    virtual ~RelayPlatform() = default;

    // Any window of the relay's class, whatever its title.
    virtual bool relayWindowExists() = 0;
    // Looked up anew every time: by class and title together.
    virtual std::optional<WindowId> findTarget() = 0;
    virtual void post(WindowId target, const PostedMessage& message) = 0;
    // The "not find" box, owned by the relay window; returns when the user closes it.
    virtual void showNotFound() = 0;
    // Suspend and resume notifications for the relay window; nothing when the system refuses.
    virtual std::optional<NotificationId> registerSuspendResume() = 0;
    virtual void unregisterSuspendResume(NotificationId registration) = 0;
};

class PowerRelay {
  public:
    explicit PowerRelay(RelayPlatform& platform) noexcept : platform_(platform) {}
    PowerRelay(const PowerRelay&) = delete;
    PowerRelay& operator=(const PowerRelay&) = delete;

    // One relay per session: false when another relay's window exists.
    bool mayStart();

    // The window exists: registers it for suspend and resume notifications.
    void onInitDialog();
    // Forwards suspend and resume events to the target when it exists; drops everything else.
    void onPowerBroadcast(std::uintptr_t eventCode, std::intptr_t eventData);
    // Tells the target to cancel, or shows "not find". Never ends the relay.
    void onCancelCommand();
    // Releases the notification registration, if one is held.
    void onDestroy();

    bool registered() const noexcept { return registration_.has_value(); }

  private:
    RelayPlatform& platform_;
    std::optional<NotificationId> registration_;
};

}  // namespace kiv::relay
