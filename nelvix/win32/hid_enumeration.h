// The HID interfaces that the system lists, read the way the library reads them. Shared by the library and
// by nelvix-list, so that the diagnostic shows exactly what the library sees.
#pragma once

#include <windows.h>

#include <optional>
#include <vector>

#include "nelvix/device_presence.h"

namespace kiv::nelvix::win32 {

// The HID device interface class as the system's GUID.
GUID hidInterfaceClass() noexcept;

// Every HID interface that the system lists as present, each with its IDs, usage and device key, or the
// error that kept it from being read. Nothing when the list itself cannot be had; then error, if given,
// holds the system's error code.
std::optional<std::vector<InterfaceReading>> enumerateHidInterfaces(DWORD* error = nullptr);

// The interfaces of a listing that could be read: the ones the library follows.
std::vector<HidInterface> readableInterfaces(std::vector<InterfaceReading> readings);

}  // namespace kiv::nelvix::win32
