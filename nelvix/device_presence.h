// Which HID devices are ready for a registered window, and what the window is told when that changes.
// Everything here works on plain data: the interfaces that an enumeration found, the filters of the
// registration, and the interface paths that the system reports gone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::nelvix {

// What one filter asks of a device: the four fields of NelvixDeviceFilter in the public header.
struct DeviceFilter {
    std::uint32_t vendorId = 0;
    std::uint32_t productId = 0;
    std::uint32_t usagePage = 0;
    std::uint32_t usage = 0;

    friend bool operator==(const DeviceFilter&, const DeviceFilter&) = default;
};

// One HID interface (one top-level collection of a device) as the library read it.
struct HidInterface {
    std::uint32_t vendorId = 0;   // USB vendor ID
    std::uint32_t productId = 0;  // USB product ID
    std::uint32_t usagePage = 0;  // of the top-level collection
    std::uint32_t usage = 0;
    // The interface path by which the system names the interface. Arrivals, removals and enumerations do not
    // agree on its letter case, so it is compared without regard to ASCII case.
    std::wstring path;
    // The physical device the interface belongs to (see deviceKeyOf): interfaces with equal keys, compared
    // without regard to ASCII case, are one device.
    std::wstring device;
};

// One interface that an enumeration listed, with what could be read of it. error is the system's error code
// when the interface could not be opened or read (then only path is filled), 0 otherwise.
struct InterfaceReading {
    HidInterface hid;
    std::uint32_t error = 0;

    bool readable() const noexcept { return error == 0; }
};

bool matches(const DeviceFilter& filter, const HidInterface& hid) noexcept;
bool sameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) noexcept;

// The key that groups the interfaces of one physical device. The system's container of the device groups
// all its functions (a composite mouse's several USB interfaces too), but every device built into the
// computer shares the computer's own container, and an empty one means none: then the device that the HID
// collection hangs under groups the collections of one USB interface; without either, each interface is a
// device of its own. The kind of key is part of it, so a container can never equal an instance ID.
std::wstring deviceKeyOf(std::wstring_view containerId, std::wstring_view parentInstanceId,
                         std::wstring_view interfacePath);

// How many not-ready and ready messages a change asks for (each 0 or 1). Not-ready goes first.
struct PresenceChanges {
    std::uint32_t notReady = 0;
    std::uint32_t ready = 0;

    friend bool operator==(const PresenceChanges&, const PresenceChanges&) = default;
};

// The devices that match a registration's filters, and what the window has been told. A device is ready
// while at least one of its present interfaces matches at least one filter. The window gets one answer for
// all of them: ready when the first matching device becomes ready, not-ready only when the last one leaves,
// so that a second mouse of the model, plugged in or pulled out while another stays, changes nothing for it.
class DevicePresence {
  public:
    // A new registration replaces the previous one. The window knows nothing yet, so it is told ready when
    // any matching device is among the interfaces present now.
    PresenceChanges registerFilters(std::vector<DeviceFilter> filters, std::vector<HidInterface> present);

    // The same window registers again: it is told ready when a device that matches the new filters is
    // present, as at any registration, and not ready when none is while it was told ready before.
    PresenceChanges changeFilters(std::vector<DeviceFilter> filters, std::vector<HidInterface> present);

    // A fresh enumeration: the interfaces present now. Interfaces that the enumeration no longer lists are
    // gone, whether or not their removal was reported, and interfaces that came back report their device
    // again.
    PresenceChanges update(std::vector<HidInterface> present);

    // The system reported the interface at path gone. An unknown path changes nothing.
    PresenceChanges removed(std::wstring_view path);

    // The registration ended: no filters, nothing present, nothing ready, nothing reported.
    void clear() noexcept;

    const std::vector<DeviceFilter>& filters() const noexcept { return filters_; }
    const std::vector<HidInterface>& interfaces() const noexcept { return present_; }
    // The keys of the matching devices that are ready, sorted without regard to ASCII case; the window was
    // last told ready exactly when this is not empty.
    const std::vector<std::wstring>& readyDevices() const noexcept { return ready_; }

  private:
    PresenceChanges settle();

    std::vector<DeviceFilter> filters_;
    std::vector<HidInterface> present_;
    std::vector<std::wstring> ready_;
};

}  // namespace kiv::nelvix
