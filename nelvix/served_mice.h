// nelvix-list's section on the mice the panel serves besides its own: the mice the user chose in Kiv's
// options (the settings key's "Mice" value), which of them the system reports attached, the id of every
// attached mouse as the options window lists it (USB and Bluetooth alike), and, when no served mouse is
// attached at all, why the tray icon stays hidden, in words.
//
// Its texts stand in nelvix-list's table (listTexts), in English and in Japanese.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "device_listing.h"

namespace kiv::nelvix {

// The section, from what the enumeration found and the ids of the "Mice" list. A mouse is an interface of
// the generic desktop page with the usage mouse (0x01, 0x02); its id comes from its interface path.
std::wstring formatServedMice(const std::vector<InterfaceReading>& interfaces,
                              const std::vector<std::string>& chosenIds, UiLanguage language);

}  // namespace kiv::nelvix
