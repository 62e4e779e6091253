// nelvix-list, the diagnostic shipped beside the library: its arguments, its text in English and Japanese and
// its exit status.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/ui_language.h"
#include "device_presence.h"

namespace kiv::nelvix {

// The filter the panel registers: the supported mouse's Consumer Control collection.
inline constexpr DeviceFilter kPanelMouseFilter{0x0B7C, 0x4E31, 0x000C, 0x0001};

// Every text nelvix-list shows, in one language; the pieces that frame a figure or a name are joined around
// it.
struct ListTexts {
    std::wstring_view usage;
    std::wstring_view unknownArgument;  // then the argument
    std::wstring_view interfacesSeen;   // then the count, or none
    std::wstring_view none;
    std::wstring_view columns;
    std::wstring_view cannotBeRead;  // then the system error and cannotBeReadEnd
    std::wstring_view cannotBeReadEnd;
    std::wstring_view panelMouse;  // then the vendor, product, usage page and usage between the four below
    std::wstring_view panelMouseProduct;
    std::wstring_view panelMouseUsagePage;
    std::wstring_view panelMouseUsage;
    std::wstring_view panelMouseEnd;
    std::wstring_view notFound;  // then the line that the list shows once the mouse is found
    std::wstring_view notFoundEnd;
    std::wstring_view foundOn;  // then the count and one of the two below
    std::wstring_view foundOnOne;
    std::wstring_view foundOnMany;
    std::wstring_view cannotList;   // then the system error and systemErrorEnd
    std::wstring_view cannotWrite;  // then the system error and systemErrorEnd
    std::wstring_view systemErrorEnd;
    // The section on the mice the panel serves (formatServedMice).
    std::wstring_view miceHeading;
    std::wstring_view noMouseAttached;
    std::wstring_view builtIn;  // after an attached mouse's id
    std::wstring_view chosen;
    std::wstring_view notChosen;
    std::wstring_view chosenHeading;  // then noneChosen, or one chosen id a line
    std::wstring_view noneChosen;
    std::wstring_view chosenAbsent;  // after a chosen id
    std::wstring_view noServedMouse;
    std::wstring_view servedMouseAttached;
};

// The texts in the user's language.
const ListTexts& listTexts(UiLanguage language);

enum class ListCommand { List, Help, BadArguments };

// Arguments after the program name. --help (also -h and /?) alone asks for the usage; no argument lists;
// anything else is an error.
ListCommand parseListArguments(std::span<const std::wstring_view> arguments);

// The listing of what an enumeration found, marking the interfaces that match filter.
std::wstring formatListing(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter,
                           UiLanguage language = UiLanguage::English);

inline constexpr int kExitMousePresent = 0;
inline constexpr int kExitMouseAbsent = 1;
inline constexpr int kExitBadArguments = 2;
inline constexpr int kExitCannotList = 3;
inline constexpr int kExitCannotWrite = 4;

int listingExitStatus(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter);

// What goes to the error output: the first argument that is not understood, then the usage.
std::wstring badArgumentsMessage(std::span<const std::wstring_view> arguments,
                                 UiLanguage language = UiLanguage::English);
// The line for a list that cannot be had at all.
std::wstring cannotListMessage(std::uint32_t error, UiLanguage language = UiLanguage::English);
// The line for output that cannot be written.
std::wstring writeFailedMessage(std::uint32_t error, UiLanguage language = UiLanguage::English);

}  // namespace kiv::nelvix
