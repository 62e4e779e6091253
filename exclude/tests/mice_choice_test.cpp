/*
 * Checks how attached mice become rows of a choice list, how an interface name finds its row,
 * which row is lit while a mouse moves, and how a box edits the stored ids. The rows that
 * mouseRows makes are what rowOfDevice searches, and TouchedRow takes a row number of the same
 * optional kind. Times are handed in by the test, so no case sleeps or reads the real clock.
 */
#include "exclude/mice_choice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::exclude;

namespace {

// The words for a mouse without a name of its own: kWineMouse becomes "Vendor 845E, product 0001".
const NumbersLabel kNumbers{u"Vendor", u"product"};

const AttachedMouse kWineMouse{
    "\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c-56ef-11d1-bc8c-00a0c91405dd}", u""};
// Two interfaces of one model. Both reduce to VID_046D&PID_C52B and must share a row, whose name
// comes from the second because the first has none.
const AttachedMouse kUsbFirst{"\\\\?\\HID#VID_046D&PID_C52B&MI_01&Col01#8&1#{378de44c}", u""};
const AttachedMouse kUsbSecond{"\\\\?\\HID#VID_046D&PID_C52B&MI_00#8&2#{378de44c}", u"USB Receiver"};
// A Bluetooth name spells its numbers with "&" and in lower case; the id expected from it is the
// upper-case VID&0002046D_PID&B023.
const AttachedMouse kBluetooth{
    "\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002046d_PID&b023&Col01#9&2c3d#{378de44c}",
    u"MX Master 3"};
const AttachedMouse kBuiltIn{"\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1#{378de44c}", u"Kiv mouse"};
// Holds neither a VID nor a PID, so it must give no row.
const AttachedMouse kTouchpad{"\\\\?\\ACPI#SYN1B7F#4&2d5e&0#{378de44c}", u"Touchpad"};

TEST(MiceChoice, OneRowPerAttachedModelWithItsNameAndBox) {
    // The second argument holds the checked ids. VID_1532&PID_0084 is not attached and adds no
    // row, while the built-in mouse comes out checked although its id is not in the list.
    const auto rows = mouseRows({kWineMouse, kUsbFirst, kUsbSecond, kBluetooth, kBuiltIn, kTouchpad},
                                {"VID&0002046D_PID&B023", "VID_1532&PID_0084"}, kNumbers);
    const std::vector<MouseRow> want{
        {"VID_845E&PID_0001", u"Vendor 845E, product 0001", false, false},
        {"VID_046D&PID_C52B", u"USB Receiver", false, false},
        {"VID&0002046D_PID&B023", u"MX Master 3", false, true},
        {"VID_0B7C&PID_4E31", u"Kiv mouse", true, true},
    };
    EXPECT_EQ(rows, want);
    EXPECT_EQ(mouseRows({kWineMouse}, {}, {u"ベンダー", u"製品"}).front().label, u"ベンダー 845E, 製品 0001");
    EXPECT_TRUE(mouseRows({}, {"VID_845E&PID_0001"}, kNumbers).empty());
}

// The mouse being touched: its row, by the interface name of its report, in whatever letter case.
TEST(MiceChoice, TheRowOfTheDeviceBeingTouched) {
    const auto rows = mouseRows({kWineMouse, kBluetooth}, {}, kNumbers);
    EXPECT_EQ(rowOfDevice(rows, "\\\\?\\hid#vid_845e&pid_0001#0&0000&0&0#{378de44c}"), 0u);
    EXPECT_EQ(rowOfDevice(rows, kBluetooth.interfaceName), 1u);
    EXPECT_EQ(rowOfDevice(rows, "\\\\?\\HID#VID_046D&PID_C52B#8"), std::nullopt);
    EXPECT_EQ(rowOfDevice(rows, ""), std::nullopt);
}

// The light follows the hand: each step is a report of a row (or of another device) or a timer tick, some
// milliseconds after the start, and the rows the page must paint anew.
TEST(MiceChoice, TheLitRowFollowsTheMouseInHandAndGoesOutWhenItIsStill) {
    using Change = TouchedRow::Change;
    constexpr std::optional<std::size_t> none;
    struct Step {
        const char* what;
        bool report;  // a report, else the timer
        std::optional<std::size_t> row;
        int atMs;
        Change want;
        std::optional<std::size_t> lit;
    };
    // In a Change the first number is the row to put out and the second the row to light. The
    // limit is 1500 ms from the last report: the one at 20 keeps row 0 lit at 1519 (1499 ms), and
    // the one at 1800 lets row 2 go out at 3300 but not at 3299. A repeated report thus restarts
    // the wait although it repaints nothing.
    const Step steps[] = {
        {"nothing lit: the timer changes nothing", false, none, 0, {}, none},
        {"the first mouse moves", true, 0u, 10, {none, 0u}, 0u},
        {"it keeps moving", true, 0u, 20, {}, 0u},
        {"the timer before it was still long", false, none, 1519, {}, 0u},
        {"a second mouse moves", true, 2u, 1600, {0u, 2u}, 2u},
        {"a device without a row", true, none, 1700, {2u, none}, none},
        {"the second mouse again", true, 2u, 1800, {none, 2u}, 2u},
        {"still for a moment less than the while", false, none, 3299, {}, 2u},
        {"still for the whole while", false, none, 3300, {2u, none}, none},
        {"the timer again", false, none, 6000, {}, none},
    };
    TouchedRow touched;
    const auto start = TouchedRow::Clock::time_point{} + std::chrono::hours(1);
    for (const Step& step : steps) {
        const auto at = start + std::chrono::milliseconds(step.atMs);
        const Change change = step.report ? touched.onReport(step.row, at) : touched.onTimer(at);
        EXPECT_EQ(change, step.want) << step.what;
        EXPECT_EQ(touched.lit(), step.lit) << step.what;
    }
    touched.onReport(1u, start);
    // Forgets the lit row without naming one to repaint, so the later timer must not ask for row 1
    // either.
    touched.clear();
    EXPECT_EQ(touched.lit(), none) << "rows shown anew";
    EXPECT_EQ(touched.onTimer(start + std::chrono::seconds(5)), Change{}) << "nothing left to put out";
}

TEST(MiceChoice, ABoxChangesOnlyItsOwnId) {
    using Ids = std::vector<std::string>;
    const Ids stored{"VID_1532&PID_0084", "VID&0002046D_PID&B023"};
    EXPECT_EQ(withMouse(stored, "VID_845E&PID_0001", true),
              (Ids{"VID_1532&PID_0084", "VID&0002046D_PID&B023", "VID_845E&PID_0001"}));
    EXPECT_EQ(withMouse(stored, "VID_1532&PID_0084", false), (Ids{"VID&0002046D_PID&B023"}));
    // Checking an id that is already stored moves it to the end instead of storing it twice.
    EXPECT_EQ(withMouse(stored, "VID_1532&PID_0084", true),
              (Ids{"VID&0002046D_PID&B023", "VID_1532&PID_0084"}));
    EXPECT_EQ(withMouse(stored, "VID_845E&PID_0001", false), stored);
    EXPECT_EQ(withMouse(stored, "VID_0B7C&PID_4E31", true), stored) << "Kiv's own mice are never written";
}

}  // namespace
