/*
 * Plays scripted sequences of registrations, enumerations and removals against DevicePresence and
 * compares the answer after each step. A scenario is plain data: apply turns each step into one
 * method call, and the steps of a scenario build on the state the earlier ones left. Interfaces
 * carry a device key, and readiness is judged by key, not by interface. The remaining tests cover
 * the rules underneath: filter matching, the choice of a device key and the comparison of names.
 */
#include "nelvix/device_presence.h"

#include <gtest/gtest.h>

#include <cwctype>
#include <string>
#include <variant>
#include <vector>

using namespace kiv::nelvix;

namespace {

// The two filters share vendor and product and differ in usage page and usage, so a test can match
// either collection of one mouse, or both.
constexpr DeviceFilter kMouse{0x0B7C, 0x4E31, 0x000C, 0x0001};
constexpr DeviceFilter kMouseMain{0x0B7C, 0x4E31, 0x0001, 0x0002};

// Borrows a filter's four fields as the interface's IDs, so the result matches that filter by
// construction.
HidInterface hid(DeviceFilter ids, std::wstring path, std::wstring device) {
    return {ids.vendorId, ids.productId, ids.usagePage, ids.usage, std::move(path), std::move(device)};
}

// Two USB mice of the supported model, each with a mouse collection and a Consumer Control collection, and
// a keyboard of another vendor.
const HidInterface kFirstControl =
    hid(kMouse, L"\\\\?\\hid#vid_0b7c&pid_4e31&mi_01&col02#7&1&0&0001#{hid}", L"A");
// Has the key "A" of kFirstControl but a path of its own: two interfaces, one device.
const HidInterface kFirstMain = hid(kMouseMain, L"\\\\?\\hid#vid_0b7c&pid_4e31&mi_00#7&2&0&0000#{hid}", L"A");
const HidInterface kSecondControl =
    hid(kMouse, L"\\\\?\\hid#vid_0b7c&pid_4e31&mi_01&col02#7&3&0&0001#{hid}", L"B");
constexpr DeviceFilter kKeyboardFilter{0x046D, 0xC31C, 0x0001, 0x0006};
const HidInterface kKeyboard = hid(kKeyboardFilter, L"\\\\?\\hid#vid_046d&pid_c31c#7&4#{hid}", L"K");

using Interfaces = std::vector<HidInterface>;

// Replaces whatever was registered before; the answer speaks only of the new registration.
struct Register {
    std::vector<DeviceFilter> filters;
    Interfaces present;
};
// A complete enumeration, not a difference: an interface missing from the list counts as gone.
struct Update {
    Interfaces present;
};
// The same window again, with other filters.
struct Change {
    // Unlike Register, the answer may include a not-ready, because the window may have been told
    // ready under its old filters.
    std::vector<DeviceFilter> filters;
    Interfaces present;
};
// Carries a path alone, so the device must be found among the interfaces remembered from earlier
// steps.
struct Remove {
    std::wstring path;
};
struct Step {
    std::variant<Register, Update, Remove, Change> event;
    // The order is not-ready, then ready: {0, 1} announces the first device, {1, 0} the end of the
    // last, {0, 0} means nothing to tell.
    PresenceChanges want;
};
struct Scenario {
    const char* name;
    std::vector<Step> steps;
};

std::wstring upper(std::wstring text) {
    for (auto& c : text) c = static_cast<wchar_t>(std::towupper(c));
    return text;
}

// Remove is taken without a check, so a new kind of step needs its own line above; otherwise
// std::get throws std::bad_variant_access.
PresenceChanges apply(DevicePresence& presence, const Step& step) {
    if (auto* r = std::get_if<Register>(&step.event)) return presence.registerFilters(r->filters, r->present);
    if (auto* u = std::get_if<Update>(&step.event)) return presence.update(u->present);
    if (auto* c = std::get_if<Change>(&step.event)) return presence.changeFilters(c->filters, c->present);
    return presence.removed(std::get<Remove>(step.event).path);
}

// An answer depends on whether the set of ready devices passes between empty and not empty, not on
// its size. With A ready, B's arrival takes the set from 1 to 2 and gives {0, 0}; removing B, then
// A, takes it to 1 and then 0, and only the last step gives {1, 0}.
TEST(DevicePresence, ReportsReadyWithTheFirstDeviceAndNotReadyWithTheLastWhateverTheOrder) {
    // In the re-plug case the path changes but the key "A" stays, so the set never empties, and
    // the late removal names a path that is no longer known. The last two scenarios set Change
    // against Register: when no device matches any more after a ready, Change gives {1, 0},
    // Register {0, 0}. Changing to filters that still match gives {0, 1} again each time, even if
    // the window was already told.
    const std::vector<Scenario> cases{
        {"a device present at registration is ready at once",
         {{Register{{kMouse}, {kKeyboard, kFirstControl}}, {0, 1}}}},
        {"no present device matches", {{Register{{kMouse}, {kKeyboard, kFirstMain}}, {0, 0}}}},
        {"nothing present", {{Register{{kMouse}, {}}, {0, 0}}, {Update{{}}, {0, 0}}}},
        {"no filter matches nothing",
         {{Register{{}, {kFirstControl, kFirstMain}}, {0, 0}}, {Remove{kFirstControl.path}, {0, 0}}}},
        {"two matching collections of one device count once; the device leaves with its last one",
         {{Register{{kMouse, kMouseMain}, {kFirstMain, kFirstControl}}, {0, 1}},
          {Remove{kFirstMain.path}, {0, 0}},
          {Remove{kFirstControl.path}, {1, 0}}}},
        {"a filter given twice still counts the device once",
         {{Register{{kMouse, kMouse}, {kFirstControl}}, {0, 1}}, {Remove{kFirstControl.path}, {1, 0}}}},
        {"two mice of the model present at registration: one ready, not-ready only when the last leaves",
         {{Register{{kMouse}, {kFirstControl, kSecondControl}}, {0, 1}},
          {Remove{kSecondControl.path}, {0, 0}},
          {Remove{kFirstControl.path}, {1, 0}}}},
        {"a second mouse arrives and leaves while the first stays, then the first leaves before the second",
         {{Register{{kMouse}, {kFirstControl, kKeyboard}}, {0, 1}},
          {Update{{kFirstControl, kKeyboard, kSecondControl}}, {0, 0}},
          {Remove{kSecondControl.path}, {0, 0}},
          {Update{{kSecondControl, kFirstControl}}, {0, 0}},
          {Remove{kFirstControl.path}, {0, 0}},
          {Remove{kSecondControl.path}, {1, 0}},
          {Update{{kSecondControl, kFirstMain}}, {0, 1}}}},
        {"mice matched by different filters are one answer too",
         {{Register{{kMouse, kMouseMain}, {kSecondControl}}, {0, 1}},
          {Update{{kSecondControl, kFirstMain}}, {0, 0}},
          {Remove{kSecondControl.path}, {0, 0}},
          {Remove{kFirstMain.path}, {1, 0}}}},
        {"a device that arrives later, leaves and comes back is reported every time",
         {{Register{{kMouse}, {kKeyboard}}, {0, 0}},
          {Update{{kKeyboard, kFirstControl}}, {0, 1}},
          {Remove{kFirstControl.path}, {1, 0}},
          {Update{{kFirstControl, kKeyboard}}, {0, 1}}}},
        {"an arrival of another interface leaves a ready device alone",
         {{Register{{kMouse}, {kFirstControl}}, {0, 1}}, {Update{{kFirstControl, kKeyboard}}, {0, 0}}}},
        {"the removal names the interface in another letter case",
         {{Register{{kMouse}, {kFirstControl}}, {0, 1}}, {Remove{upper(kFirstControl.path)}, {1, 0}}}},
        {"a removal of an unknown or already removed interface changes nothing",
         {{Register{{kMouse}, {kFirstControl}}, {0, 1}},
          {Remove{L"\\\\?\\hid#vid_0b7c&pid_4e31#unknown#{hid}"}, {0, 0}},
          {Remove{L""}, {0, 0}},
          {Remove{kFirstControl.path}, {1, 0}},
          {Remove{kFirstControl.path}, {0, 0}}}},
        {"an enumeration that misses a device whose removal comes later",
         {{Register{{kMouse}, {kFirstControl, kKeyboard}}, {0, 1}},
          {Update{{kKeyboard}}, {1, 0}},
          {Remove{kFirstControl.path}, {0, 0}}}},
        {"a device re-plugged faster than its removal arrives keeps its key and stays ready",
         {{Register{{kMouse}, {kFirstControl}}, {0, 1}},
          {Update{{hid(kMouse, L"\\\\?\\hid#vid_0b7c&pid_4e31&mi_01&col02#8&9&0&0001#{hid}", L"A")}}, {0, 0}},
          {Remove{kFirstControl.path}, {0, 0}}}},
        {"one device leaves and another arrives in the same enumeration: still ready, nothing to tell",
         {{Register{{kMouse}, {kFirstControl}}, {0, 1}}, {Update{{kSecondControl}}, {0, 0}}}},
        {"device keys differing only in ASCII case are one device",
         {{Register{{kMouse, kMouseMain}, {kFirstControl, hid(kMouseMain, L"x", L"a")}}, {0, 1}}}},
        {"the same window again: ready while a device matches, not ready once none does after a ready",
         {{Register{{kMouse}, {kKeyboard}}, {0, 0}},
          {Change{{kMouse, kKeyboardFilter}, {kKeyboard}}, {0, 1}},
          {Change{{kMouse, kKeyboardFilter}, {kKeyboard}}, {0, 1}},
          {Change{{kMouse}, {kKeyboard, kFirstControl}}, {0, 1}},
          {Change{{kMouse}, {kKeyboard}}, {1, 0}},
          {Change{{}, {kKeyboard}}, {0, 0}}}},
        {"a new registration reports the present devices again and nothing about the old ones",
         {{Register{{kMouse}, {kFirstControl}}, {0, 1}},
          {Register{{kMouse}, {kFirstControl}}, {0, 1}},
          {Register{{kMouseMain}, {kKeyboard}}, {0, 0}},
          {Update{{kKeyboard, kFirstControl}}, {0, 0}},
          {Update{{kFirstMain}}, {0, 1}}}},
    };
    for (const auto& c : cases) {
        // A fresh object for each scenario, so none depends on its place in the table.
        DevicePresence presence;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            // After a failed step the later ones run on a state the table did not foresee, so read
            // the first failure of a scenario first.
            const auto got = apply(presence, c.steps[i]);
            EXPECT_EQ(got.notReady, c.steps[i].want.notReady) << c.name << ", step " << i;
            EXPECT_EQ(got.ready, c.steps[i].want.ready) << c.name << ", step " << i;
        }
    }
}

TEST(DevicePresence, KeepsWhatItWasToldAndForgetsItAllWhenCleared) {
    DevicePresence presence;
    presence.registerFilters({kMouse}, {kFirstControl, kSecondControl, kKeyboard});
    // The keyboard is remembered but matches no filter: three interfaces, two ready keys.
    EXPECT_EQ(presence.readyDevices(), (std::vector<std::wstring>{L"A", L"B"}));
    EXPECT_EQ(presence.interfaces().size(), 3u);

    presence.clear();
    EXPECT_TRUE(presence.filters().empty());
    EXPECT_TRUE(presence.interfaces().empty());
    EXPECT_TRUE(presence.readyDevices().empty());
    // Clearing forgot that A was ready, so its removal must not bring a late not-ready.
    EXPECT_EQ(presence.removed(kFirstControl.path), (PresenceChanges{}));
    EXPECT_EQ(presence.update({kFirstControl}), (PresenceChanges{}));  // no filters any more
}

TEST(Matches, NeedsAllFourFields) {
    const HidInterface control = hid(kMouse, L"p", L"d");
    struct Case {
        DeviceFilter filter;
        bool want;
    };
    // Each of the first four refused cases alters one field, so a field left out of the comparison
    // shows up by itself. 0x10B7C would equal 0x0B7C if it were cut to 16 bits.
    for (auto [filter, want] : {
             Case{kMouse, true},
             Case{{0x0B7D, 0x4E31, 0x000C, 0x0001}, false},
             Case{{0x0B7C, 0x4E41, 0x000C, 0x0001}, false},
             Case{{0x0B7C, 0x4E31, 0x0001, 0x0001}, false},
             Case{{0x0B7C, 0x4E31, 0x000C, 0x0002}, false},
             Case{{0x10B7C, 0x4E31, 0x000C, 0x0001}, false},  // the fields are compared whole
             Case{{}, false},
         })
        EXPECT_EQ(matches(filter, control), want) << std::hex << filter.vendorId << " " << filter.productId;
}

// The word in front of each key names its source, so a container, a parent and an interface with
// the same text cannot become one device.
TEST(DeviceKeyOf, PrefersAContainerOfItsOwnThenTheParentThenTheInterface) {
    struct Case {
        std::wstring_view container, parent, path, want;
    };
    // Three container values count as none: empty, all zeros, and the one ending in
    // ffff-ffffffffffff, in either letter case. Windows gives that last one to parts built into
    // the computer, so using it as a key would merge, for example, a laptop's keyboard and
    // touchpad into one device.
    for (auto [container, parent, path, want] : {
             Case{L"{8d3a2c71-1b2e-11ef-9e4a-806e6f6e6963}", L"USB\\VID_0B7C&PID_4E31&MI_01\\6&1&0&1", L"p",
                  L"container {8d3a2c71-1b2e-11ef-9e4a-806e6f6e6963}"},
             Case{L"{00000000-0000-0000-ffff-ffffffffffff}", L"ACPI\\PNP0303\\4&1", L"p",
                  L"parent ACPI\\PNP0303\\4&1"},
             Case{L"{00000000-0000-0000-0000-000000000000}", L"USB\\X\\1", L"p", L"parent USB\\X\\1"},
             Case{L"", L"USB\\X\\1", L"p", L"parent USB\\X\\1"},
             Case{L"", L"", L"\\\\?\\hid#vid_845e&pid_0001#0&0000&0&0#{guid}",
                  L"interface \\\\?\\hid#vid_845e&pid_0001#0&0000&0&0#{guid}"},
             Case{L"{00000000-0000-0000-FFFF-FFFFFFFFFFFF}", L"", L"p", L"interface p"},
         })
        EXPECT_EQ(deviceKeyOf(container, parent, path), want);
}

TEST(SameIgnoringAsciiCase, FoldsOnlyAsciiLetters) {
    EXPECT_TRUE(sameIgnoringAsciiCase(L"\\\\?\\HID#VID_0B7C", L"\\\\?\\hid#vid_0b7c"));
    // A common beginning is not enough; the lengths must agree too.
    EXPECT_FALSE(sameIgnoringAsciiCase(L"abc", L"abcd"));
    // These two letters lie 0x20 apart, just as 'a' and 'A' do, so folding by that bit alone would
    // wrongly make them equal.
    EXPECT_FALSE(sameIgnoringAsciiCase(L"\u00e9", L"\u00c9"));
    // 0x5B and 0x7B are also 0x20 apart, so the fold has to check the range A to Z first.
    EXPECT_FALSE(sameIgnoringAsciiCase(L"[", L"{"));  // neighbours of the letters in the code table
    EXPECT_TRUE(sameIgnoringAsciiCase(L"", L""));
}

}  // namespace
