// Which mice the hyper-scroll engine serves: the one it has a profile for, and the ones the user listed in
// the "Mice" value, which scroll with that profile's coefficients. A device's answer is kept, so the match
// is made once per device and list, not once per report.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "device_profiles.h"

namespace kiv::engine {

// The engine's copy of the list, replaced whole by the settings watcher; the UI thread looks at it only
// when it meets a device it has no answer for, or after the list changed.
class ListedMice {
  public:
    void replace(std::vector<std::string> ids) noexcept;
    // Changes with every replace(): answers kept from before it no longer hold.
    std::uint32_t generation() const noexcept { return generation_.load(std::memory_order_acquire); }
    // Whether an upper-cased interface name names a listed mouse.
    bool serves(std::string_view upperCasedName) const noexcept;
    std::vector<std::string> ids() const;

  private:
    // Held only to swap the list or to compare with it.
    mutable std::mutex mutex_;
    std::vector<std::string> ids_;
    std::atomic<std::uint32_t> generation_{0};
};

struct MouseMatch {
    const DeviceProfile* profile = nullptr;  // nullptr: a device the engine does not serve
    // A listed mouse: its wheel units add up within a burst, since a high-resolution wheel reports less
    // than a notch at a time.
    bool listed = false;
};

// The UI thread's matcher: the profile table first, then the listed mice, with the answers for the last few
// devices kept.
class MouseMatcher {
  public:
    MouseMatcher(const ProfileTable& profiles, const DeviceProfile& listedProfile, const ListedMice& listed)
        : profiles_(profiles), listedProfile_(listedProfile), listed_(listed) {}

    // Upper-cases interfaceName in place. Out of memory for a new device's kept name, it throws
    // std::bad_alloc and has changed nothing the engine uses.
    MouseMatch match(std::string& interfaceName);

  private:
    // Enough for the mice one person moves at a time; a fifth device takes the place of the oldest.
    static constexpr std::size_t kKept = 4;
    struct Kept {
        std::string name;  // upper-cased; empty: no answer kept here
        std::uint32_t generation = 0;
        MouseMatch match;
    };

    const ProfileTable& profiles_;
    const DeviceProfile& listedProfile_;
    const ListedMice& listed_;
    std::array<Kept, kKept> kept_{};
    std::size_t next_ = 0;
};

}  // namespace kiv::engine
