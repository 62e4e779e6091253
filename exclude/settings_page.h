// The options window's "Settings" page: high-speed scrolling's switch and its three sliders as standard
// controls, for the keyboard and screen readers. It writes the same values as the panel's window, at the
// moment a control changes, and shows what the key holds each time it comes into view.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace kiv::exclude {

enum class Slider : std::uint8_t { threshold, speed, stop };
inline constexpr Slider kSliders[] = {Slider::threshold, Slider::speed, Slider::stop};

// The value a slider writes.
std::wstring_view valueOf(Slider slider) noexcept;

// The settings key as the page reaches it.
class SettingsStore {
  public:
    virtual ~SettingsStore() = default;
    virtual bool exists(std::wstring_view name) = 0;
    // A value stored as REG_DWORD; nothing for a missing value or another type.
    virtual std::optional<std::uint32_t> read(std::wstring_view name) = 0;
    // Stores the value as REG_DWORD, creating the key when it is missing; false when the system refuses.
    virtual bool write(std::wstring_view name, std::uint32_t value) = 0;
};

struct ShownSettings {
    bool on = true;
    std::array<int, 3> positions{0, 3, 4};

    int position(Slider slider) const noexcept { return positions[static_cast<std::size_t>(slider)]; }
    friend bool operator==(const ShownSettings&, const ShownSettings&) = default;
};

class SettingsPage {
  public:
    explicit SettingsPage(SettingsStore& store) noexcept : store_(store) {}

    // Reads the key into what the page shows. On first use (no Enabled value) writes the system's defaults
    // as the panel's window does. A slider value that is missing or of another type shows its default and
    // is not written. false when a write of the defaults was refused.
    bool load();
    // The switch: writes Enabled 1 or 0. false when the system refused (the page shows the new state).
    bool switchTo(bool on);
    // A slider moved to a position: clamped, written when it differs from what the page showed.
    bool moveSlider(Slider slider, int position);
    // The reset: the sliders back to their defaults (stop, speed, then start sensitivity, as the panel's
    // reset button), each written only when it changes. Enabled is left alone.
    bool reset();

    const ShownSettings& shown() const noexcept { return shown_; }

  private:
    SettingsStore& store_;
    ShownSettings shown_;
};

}  // namespace kiv::exclude
