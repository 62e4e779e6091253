// What the options window (KivExclude) says, in Japanese and in English.
#pragma once

#include <cstdint>
#include <string_view>

namespace kiv::exclude {

struct ExcludeTexts {
    std::u16string_view title;
    std::u16string_view close;
    // The programs page.
    std::u16string_view programsTab;
    std::u16string_view intro;
    std::u16string_view addRunning;
    std::u16string_view remove;
    std::u16string_view pickerTitle;
    std::u16string_view pickerIntro;
    std::u16string_view pickerAdd;
    std::u16string_view cancel;
    std::u16string_view noPrograms;  // the picker's list when no other program shows a window
    std::u16string_view listFull;
    std::u16string_view notSaved;
    std::u16string_view listUnreadable;  // the stored list could not be read: the page leaves it alone
    // The settings page.
    std::u16string_view settingsTab;
    std::u16string_view switchLabel;
    std::u16string_view thresholdLabel;
    std::u16string_view speedLabel;
    std::u16string_view stopLabel;
    std::u16string_view low;
    std::u16string_view high;
    std::u16string_view slow;
    std::u16string_view fast;
    std::u16string_view reset;
    std::u16string_view settingNotSaved;
    // The mice page.
    std::u16string_view miceTab;
    std::u16string_view miceIntro;
    std::u16string_view noMice;  // no mouse reported through raw input
    std::u16string_view vendor;  // a mouse without a product string: "Vendor 046D, product C077"
    std::u16string_view product;
    std::u16string_view miceNotSaved;
    std::u16string_view noServedMouse;  // no attached mouse is on: why nothing scrolls faster yet
    // The command line's boxes: a refused argument is quoted between a reason's two parts, then the usage.
    std::u16string_view unknownArgument;
    std::u16string_view unknownArgumentEnd;
    std::u16string_view extraArgument;
    std::u16string_view extraArgumentEnd;
    std::u16string_view usage;
};

// Japanese for a user interface language whose primary language is Japanese (LANG_JAPANESE, 0x11); English
// for every other.
const ExcludeTexts& textsFor(std::uint16_t languageId) noexcept;

}  // namespace kiv::exclude
