/*
 * Builds the section in two passes that meet in one list: the first walks the interfaces, keeps
 * the readable mouse collections and gathers each distinct id in attached, the second looks every
 * chosen id up there. Along the way a flag records whether a served mouse was seen, and it picks
 * the closing line. No state outlives a call.
 */
#include "served_mice.h"

#include <algorithm>
#include <optional>

#include "common/listed_mice.h"

namespace kiv::nelvix {

namespace {

constexpr std::uint32_t kGenericDesktop = 0x01;
constexpr std::uint32_t kMouseUsage = 0x02;

std::wstring wide(std::string_view ascii) {
    return std::wstring(ascii.begin(), ascii.end());
}

// An interface path is ASCII; anything else cannot be part of an id.
std::optional<std::string> idOfPath(std::wstring_view path) {
    std::string narrow;
    // A bare cast would turn U+0141 into 'A' (0x41), and a path with foreign characters could then
    // yield an id.
    for (wchar_t c : path) narrow.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return common::mouseIdOf(narrow);
}

bool contains(const std::vector<std::string>& ids, std::string_view id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

std::wstring formatServedMice(const std::vector<InterfaceReading>& interfaces,
                              const std::vector<std::string>& chosenIds, UiLanguage language) {
    const ListTexts& t = listTexts(language);
    std::wstring text(t.miceHeading);
    text += L'\n';
    std::vector<std::string> attached;
    bool served = false;
    for (const auto& reading : interfaces) {
        if (!reading.readable() || reading.hid.usagePage != kGenericDesktop ||
            reading.hid.usage != kMouseUsage)
            continue;
        const auto id = idOfPath(reading.hid.path);
        // Interfaces that give the same id share one line, placed where the first of them was
        // enumerated.
        if (!id || contains(attached, *id)) continue;
        attached.push_back(*id);
        text += L"  " + wide(*id);
        // This test comes first, so an id that is both built in and chosen is labelled built in.
        if (*id == common::kProfiledMouse) {
            text += t.builtIn;
            served = true;
        } else if (contains(chosenIds, *id)) {
            text += t.chosen;
            served = true;
        } else {
            text += t.notChosen;
        }
        text += L'\n';
    }
    // The panel's own mouse shows itself by its Consumer Control collection, whatever its mouse collection.
    served = served || std::any_of(interfaces.begin(), interfaces.end(), [](const InterfaceReading& r) {
                 return r.readable() && matches(kPanelMouseFilter, r.hid);
             });
    if (attached.empty()) text += std::wstring(t.noMouseAttached) + L'\n';

    text += t.chosenHeading;
    if (chosenIds.empty()) text += t.noneChosen;
    text += L'\n';
    for (const std::string& id : chosenIds) {
        text += L"  " + wide(id);
        if (!contains(attached, id)) text += t.chosenAbsent;
        text += L'\n';
    }
    text += served ? t.servedMouseAttached : t.noServedMouse;
    return text;
}

}  // namespace kiv::nelvix
