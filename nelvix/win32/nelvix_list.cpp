// nelvix-list: lists the HID interfaces that the library sees and marks those that match the panel's mouse.
// A user whose tray icon never appears runs it to see whether the system reports the mouse at all. It speaks
// the user's UI language.
#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "hid_enumeration.h"
#include "nelvix/device_listing.h"
#include "nelvix/served_mice.h"
#include "win/console_text.h"
#include "win/mice_list.h"

using namespace kiv;
using namespace kiv::nelvix;

namespace {

int report(DWORD stream, std::wstring_view text, int status, UiLanguage language) {
    if (win::writeText(stream, text)) return status;
    win::writeText(STD_ERROR_HANDLE, writeFailedMessage(GetLastError(), language));
    return kExitCannotWrite;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const std::vector<std::wstring_view> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    const UiLanguage language = win::userUiLanguage();
    switch (parseListArguments(arguments)) {
        case ListCommand::Help:
            return report(STD_OUTPUT_HANDLE, listTexts(language).usage, 0, language);
        case ListCommand::BadArguments:
            return report(STD_ERROR_HANDLE, badArgumentsMessage(arguments, language), kExitBadArguments,
                          language);
        case ListCommand::List:
            break;
    }
    DWORD error = 0;
    const auto found = win32::enumerateHidInterfaces(&error);
    if (!found)
        return report(STD_ERROR_HANDLE, cannotListMessage(error, language), kExitCannotList, language);
    const auto chosen = win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
    return report(STD_OUTPUT_HANDLE,
                  formatListing(*found, kPanelMouseFilter, language) +
                      formatServedMice(*found, chosen.value_or(std::vector<std::string>{}), language),
                  listingExitStatus(*found, kPanelMouseFilter), language);
}
