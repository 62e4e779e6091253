// The options window's "Mice" page on plain data: the attached mice as rows with a check box, and the
// "Mice" list after a box was set.
#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::exclude {

// One attached mouse as the system reports it through raw input.
struct AttachedMouse {
    std::string interfaceName;
    std::u16string productName;  // the HID product string; empty when the device has none
};

struct MouseRow {
    std::string id;        // as the "Mice" list holds it (common::mouseIdOf)
    std::u16string label;  // the product string, else the vendor and product numbers
    bool builtIn = false;  // one of Kiv's own mice: always on, its box cannot be cleared
    bool chosen = false;

    friend bool operator==(const MouseRow&, const MouseRow&) = default;
};

// How a mouse without a product string is named: vendorWord, its number, productWord, its number
// ("Vendor 046D, product C077").
struct NumbersLabel {
    std::u16string_view vendorWord;
    std::u16string_view productWord;
};

// One row per model among the attached mice, in the order the system listed them: a mouse whose name holds
// no id (a device of another bus) has no row, and the parts of one composite mouse are one row.
std::vector<MouseRow> mouseRows(const std::vector<AttachedMouse>& attached,
                                const std::vector<std::string>& stored, const NumbersLabel& numbers);

// The row of the mouse whose interface name a raw report came with; nothing for another device.
std::optional<std::size_t> rowOfDevice(const std::vector<MouseRow>& rows, std::string_view interfaceName);

// Which row is lit for the mouse being touched: a report of a listed mouse lights its row, a report of
// another device puts the light out, and so does a while without any report, so that of three mice the one
// lit is the one in the user's hand now.
class TouchedRow {
  public:
    using Clock = std::chrono::steady_clock;
    // How long a still mouse keeps its row lit.
    static constexpr std::chrono::milliseconds kStill{1500};

    // The rows whose light went out and came on; nothing in either when the look stays.
    struct Change {
        std::optional<std::size_t> off;
        std::optional<std::size_t> on;
        friend bool operator==(const Change&, const Change&) = default;
    };

    // A raw report at now, of the mouse of row (rowOfDevice), or of a device without a row.
    Change onReport(std::optional<std::size_t> row, Clock::time_point now) noexcept;
    // The page's timer: the light goes out once the lit mouse has been still for kStill.
    Change onTimer(Clock::time_point now) noexcept;
    // The rows were shown anew: nothing is lit.
    void clear() noexcept { lit_.reset(); }

    std::optional<std::size_t> lit() const noexcept { return lit_; }

  private:
    std::optional<std::size_t> lit_;
    Clock::time_point lastReport_{};
};

// The list after the box of id was set on or off: the other ids stay as they are and where they are (also
// those of mice not attached now), a chosen id goes to the end, and Kiv's own mice are never written.
std::vector<std::string> withMouse(const std::vector<std::string>& stored, std::string_view id, bool on);

}  // namespace kiv::exclude
