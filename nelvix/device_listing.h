// nelvix-list, the diagnostic shipped beside the library: its arguments, its text and its exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "device_presence.h"

namespace kiv::nelvix {

// The filter the panel registers: the supported mouse's Consumer Control collection.
inline constexpr DeviceFilter kPanelMouseFilter{0x0B7C, 0x4E31, 0x000C, 0x0001};

inline constexpr std::wstring_view kListUsage =
    L"usage: nelvix-list [--help]\n"
    L"Lists the HID interfaces that the Nelvix library sees: USB vendor and product IDs, HID usage page and\n"
    L"usage (hexadecimal) and interface path. A * marks those that match the settings panel's mouse.\n"
    L"Exit status: 0 the panel's mouse is present, 1 it is not, 2 bad arguments, 3 the system's list of HID\n"
    L"interfaces cannot be read, 4 the output cannot be written.\n";

enum class ListCommand { List, Help, BadArguments };

// Arguments after the program name. --help (also -h and /?) alone asks for the usage; no argument lists;
// anything else is an error.
ListCommand parseListArguments(std::span<const std::wstring_view> arguments);

// The listing of what an enumeration found, marking the interfaces that match filter.
std::wstring formatListing(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter);

inline constexpr int kExitMousePresent = 0;
inline constexpr int kExitMouseAbsent = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitCannotList = 3;
inline constexpr int kExitCannotWrite = 4;

int listingExitStatus(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter);

// What goes to the error output: the first argument that is not understood, then the usage.
std::wstring badArgumentsMessage(std::span<const std::wstring_view> arguments);
// The line for a list that cannot be had at all.
std::wstring cannotListMessage(std::uint32_t error);
// The line for output that cannot be written.
std::wstring writeFailedMessage(std::uint32_t error);

}  // namespace kiv::nelvix
