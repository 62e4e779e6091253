// A settings key, controls and pop-ups in memory that write every request to one log, in order.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "panel/device_events.h"
#include "panel/layout.h"
#include "panel/settings_form.h"

namespace kiv::panel::testing {

// The enumerator's value is the index into the table, so the names must stand in the order of
// Control, and a new control needs its name at the same place.
inline std::wstring nameOf(Control control) {
    static const wchar_t* const names[] = {
        L"Shape1", L"ImTitleBar", L"ImTitle", L"Imclose", L"LavVScroll", L"Image1",  L"LabOFF", L"imOFF",
        L"imON",   L"LabON",      L"set1",    L"set1_1",  L"Image2",     L"set5",    L"set6",   L"bar1",
        L"set2",   L"Image3",     L"set7",    L"set8",    L"bar2",       L"set3",    L"set4",   L"Image4",
        L"set9",   L"set10",      L"bar3",    L"Imdef",   L"LabDefault", L"btnFocus"};
    return names[static_cast<int>(control)];
}

// Log lines name a pop-up by its title from the layout, not by its enumerator.
inline std::wstring nameOf(Popup popup) {
    return std::wstring(layoutOf(popup).title);
}

inline std::wstring nameOf(Artwork picture) {
    switch (picture) {
        case Artwork::helpEnabled:
            return L"Imenable";
        case Artwork::helpDisabled:
            return L"Imdisable";
        case Artwork::resetReleased:
            return L"Imdef_release";
        case Artwork::resetPressed:
            return L"Imdef_press";
    }
    return L"?";
}

// A stored value: a number of type REG_DWORD, or something of another type.
struct StoredValue {
    // The defaults let a test write {2} for a stored number; {0, false} makes a value that
    // readInteger reports as wrongType.
    std::uint32_t number = 0;
    bool dword = true;
};

// Tests fill values and set the failure switches directly, then read back the log. The
// expectations on isOpen make a test fail when the code under test opens the key twice, or reads
// or writes while it is closed.
class FakeKey : public SettingsKey {
  public:
    std::map<std::wstring, StoredValue> values;
    bool openFails = false;
    std::set<std::wstring> failingWrites;
    std::vector<std::wstring>& log;
    int openCount = 0;
    bool isOpen = false;

    explicit FakeKey(std::vector<std::wstring>& sharedLog) : log(sharedLog) {}

    bool open() override {
        EXPECT_FALSE(isOpen) << "the key was opened twice";
        log.push_back(L"open");
        // Counted before the outcome is known, so a failed open counts as well.
        ++openCount;
        isOpen = !openFails;
        return isOpen;
    }
    void close() override {
        log.push_back(L"close");
        isOpen = false;
    }
    bool valueExists(std::wstring_view name) override {
        EXPECT_TRUE(isOpen);
        // Unlike reads and writes, this query leaves no line in the log.
        return values.contains(std::wstring(name));
    }
    IntegerRead readInteger(std::wstring_view name) override {
        EXPECT_TRUE(isOpen);
        log.push_back(L"read " + std::wstring(name));
        const auto found = values.find(std::wstring(name));
        if (found == values.end()) return {ReadStatus::missing, 0};
        if (!found->second.dword) return {ReadStatus::wrongType, 0};
        return {ReadStatus::ok, found->second.number};
    }
    // The attempt is logged before it can fail, so writes() lists failed writes too. A failed
    // write keeps the old value; a successful one also turns a value of another type into a
    // number.
    bool writeInteger(std::wstring_view name, std::uint32_t value) override {
        EXPECT_TRUE(isOpen);
        log.push_back(L"write " + std::wstring(name) + L"=" + std::to_wstring(value));
        if (failingWrites.contains(std::wstring(name))) return false;
        values[std::wstring(name)] = {value, true};
        return true;
    }

    // Picks the write lines out of the shared log in their order, so a test can check what was
    // stored without the window's lines in between.
    std::vector<std::wstring> writes() const {
        std::vector<std::wstring> only;
        for (const auto& line : log)
            if (line.starts_with(L"write ")) only.push_back(line);
        return only;
    }
};

// The controls and the pop-ups, with the state a user would see.
class FakeWindow : public SettingsView, public PopupView {
  public:
    std::vector<std::wstring>& log;
    // Only these two controls have a known state at the start. Looking up another one with []
    // before it was set adds it as hidden.
    std::map<Control, bool> visible{{Control::imON, true}, {Control::imOFF, false}};
    // Holds the exceptions only: a control that was never disabled counts as enabled, and a slider
    // not in thumbless has its thumb.
    std::set<Control> disabled;
    std::set<Control> thumbless;
    std::map<Control, Artwork> pictures;
    std::map<Control, int> sliders{{Control::bar1, 0}, {Control::bar2, 3}, {Control::bar3, 4}};
    std::map<Popup, std::optional<Point>> popups;  // shown at a place, or hidden

    explicit FakeWindow(std::vector<std::wstring>& sharedLog) : log(sharedLog) {}

    void setControlVisible(Control control, bool shown) override {
        log.push_back((shown ? L"show " : L"hide ") + nameOf(control));
        visible[control] = shown;
    }
    void setControlEnabled(Control control, bool enabled) override {
        log.push_back((enabled ? L"enable " : L"disable ") + nameOf(control));
        if (enabled)
            disabled.erase(control);
        else
            disabled.insert(control);
    }
    void setThumbVisible(Control slider, bool shown) override {
        log.push_back((shown ? L"thumb on " : L"thumb off ") + nameOf(slider));
        if (shown)
            thumbless.erase(slider);
        else
            thumbless.insert(slider);
    }
    void setPicture(Control image, Artwork picture) override {
        log.push_back(L"picture " + nameOf(image) + L"=" + nameOf(picture));
        pictures[image] = picture;
    }
    // Stores the position as given, without a range check, so a wrong position stays visible to
    // the test.
    void setSliderPosition(Control slider, int position) override {
        log.push_back(L"slider " + nameOf(slider) + L"=" + std::to_wstring(position));
        sliders[slider] = position;
    }
    // A pop-up not yet in the map is added without a place, which reads as hidden; openPopupSet
    // skips such entries for the same reason.
    bool popupVisible(Popup popup) override { return popups[popup].has_value(); }
    void showPopup(Popup popup, Point at) override {
        log.push_back(L"show " + nameOf(popup));
        popups[popup] = at;
    }
    void hidePopup(Popup popup) override {
        log.push_back(L"hide " + nameOf(popup));
        popups[popup].reset();
    }
    // Sets the starting state behind the log's back, so a test that compares the whole log sees
    // only what the code under test did.
    void openPopups(std::initializer_list<Popup> open) {
        for (Popup popup : open) popups[popup] = Point{};
    }
    std::set<Popup> openPopupSet() {
        std::set<Popup> open;
        for (auto& [popup, at] : popups)
            if (at) open.insert(popup);
        return open;
    }
};

}  // namespace kiv::panel::testing
