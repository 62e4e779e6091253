#include "device_listing.h"

#include <algorithm>
#include <cstdio>

namespace kiv::nelvix {

namespace {

std::wstring hex4(std::uint32_t value) {
    wchar_t text[16];
    std::swprintf(text, std::size(text), L"%04X", static_cast<unsigned>(value));
    return text;
}

bool isHelp(std::wstring_view argument) {
    return argument == L"--help" || argument == L"-h" || argument == L"/?";
}

bool isMatch(const InterfaceReading& reading, const DeviceFilter& filter) {
    return reading.readable() && matches(filter, reading.hid);
}

}  // namespace

ListCommand parseListArguments(std::span<const std::wstring_view> arguments) {
    if (arguments.empty()) return ListCommand::List;
    if (arguments.size() == 1 && isHelp(arguments[0])) return ListCommand::Help;
    return ListCommand::BadArguments;
}

std::wstring badArgumentsMessage(std::span<const std::wstring_view> arguments) {
    // A help request is understood only alone, so the first argument counts unless it is one.
    const std::size_t wrong = !arguments.empty() && isHelp(arguments[0]) && arguments.size() > 1 ? 1 : 0;
    std::wstring text = L"nelvix-list: unknown argument: ";
    if (wrong < arguments.size()) text += arguments[wrong];
    return text + L'\n' + std::wstring(kListUsage);
}

std::wstring formatListing(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter) {
    std::wstring text = L"HID interfaces that Nelvix sees: ";
    text += interfaces.empty() ? L"none" : std::to_wstring(interfaces.size());
    text += L'\n';
    if (!interfaces.empty()) text += L"  vendor product page usage path\n";
    std::size_t matching = 0;
    for (const auto& reading : interfaces) {
        const bool match = isMatch(reading, filter);
        matching += match ? 1 : 0;
        text += match ? L"* " : L"  ";
        if (reading.readable()) {
            const auto& hid = reading.hid;
            text += hex4(hid.vendorId) + L"   " + hex4(hid.productId) + L"    " + hex4(hid.usagePage) + L" " +
                    hex4(hid.usage) + L"  " + hid.path + L'\n';
        } else {
            text += L"----   ----    ---- ----  " + reading.hid.path + L"  (cannot be read: system error " +
                    std::to_wstring(reading.error) + L")\n";
        }
    }
    text += L"The panel's mouse (vendor " + hex4(filter.vendorId) + L", product " + hex4(filter.productId) +
            L", usage page " + hex4(filter.usagePage) + L", usage " + hex4(filter.usage) + L"): ";
    if (matching == 0)
        text +=
            L"not found, so the panel's tray icon stays hidden.\n"
            L"Next: unplug the mouse and plug it in again, or into another USB port, then run nelvix-list "
            L"again.\nOnce the system reports the mouse, the list shows a line \"* " +
            hex4(filter.vendorId) + L"   " + hex4(filter.productId) + L"    " + hex4(filter.usagePage) +
            L" " + hex4(filter.usage) +
            L"  ...\", and the panel's tray icon\nappears about a second later, while KivPanel runs.\n";
    else
        text += L"found on " + std::to_wstring(matching) + (matching == 1 ? L" interface" : L" interfaces") +
                L", marked *.\n";
    return text;
}

int listingExitStatus(const std::vector<InterfaceReading>& interfaces, const DeviceFilter& filter) {
    return std::any_of(interfaces.begin(), interfaces.end(), [&](auto& r) { return isMatch(r, filter); })
               ? kExitMousePresent
               : kExitMouseAbsent;
}

std::wstring cannotListMessage(std::uint32_t error) {
    return L"nelvix-list: the system's list of HID interfaces cannot be read (system error " +
           std::to_wstring(error) + L")\n";
}

std::wstring writeFailedMessage(std::uint32_t error) {
    return L"nelvix-list: the output cannot be written (system error " + std::to_wstring(error) + L")\n";
}

}  // namespace kiv::nelvix
