/*
 * Checks the report that formatServedMice builds from interface readings, the ids chosen in the
 * options and a language. The readings are constants built by hand, so the tests need no device
 * attached. Except for one check that searches for a single line, whole reports are compared, so a
 * changed space or line break fails them too.
 */
#include "nelvix/served_mice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::nelvix;

namespace {

InterfaceReading reading(std::uint32_t vendor, std::uint32_t product, std::uint32_t page, std::uint32_t usage,
                         std::wstring path) {
    // The name and the trailing 0 are the same for every reading, so only the ids, usage and path
    // can make two reports differ.
    return {{vendor, product, page, usage, std::move(path), L"device"}, 0};
}

const InterfaceReading kWineMouse =
    reading(0x845E, 0x0001, 0x0001, 0x0002,
            L"\\\\?\\hid#vid_845e&pid_0001#0&0000&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");
// Shares the vendor with the mouse above but has the keyboard usage 0x0006, so the expected
// reports leave it out.
const InterfaceReading kWineKeyboard =
    reading(0x845E, 0x0002, 0x0001, 0x0006,
            L"\\\\?\\hid#vid_845e&pid_0002#0&0000&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}");
// The expected id is VID&0002046D_PID&B023: it keeps the path's 0002 prefix, which the number
// 0x046D lacks, and puts the path's lowercase digits in upper case.
const InterfaceReading kBluetoothMouse = reading(
    0x046D, 0xB023, 0x0001, 0x0002,
    L"\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002046d_PID&b023&Col01#9&2c3d&0&0000#{4d1e}");
const InterfaceReading kPanelMouseControl =
    reading(0x0B7C, 0x4E31, 0x000C, 0x0001, L"\\\\?\\HID#VID_0B7C&PID_4E31&MI_01&Col02#7&2&0&0001#{4d1e}");
const InterfaceReading kPanelMouseMain =
    reading(0x0B7C, 0x4E31, 0x0001, 0x0002, L"\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1&0&0000#{4d1e}");

// Compared word for word in both English cases below; the Japanese test spells out its own text.
const std::wstring kNoServedMouse =
    L"No mouse that Kiv serves is attached: neither Kiv's own mouse nor a mouse chosen in Kiv's options.\n"
    L"Kiv scrolls only the mice it serves, so the panel's tray icon stays hidden and nothing scrolls "
    L"faster.\n"
    L"To use Kiv with this mouse, turn it on in Kiv's options window, on the \"Mice\" page (see \"Using Kiv\n"
    L"with another mouse\" in the user guide).\n";

TEST(ServedMice, SaysInWordsWhenNoMouseThatKivServesIsAttached) {
    EXPECT_EQ(formatServedMice({kWineMouse, kWineKeyboard}, {}, kiv::UiLanguage::English),
              L"Mice attached (the ids Kiv's options list them by):\n"
              L"  VID_845E&PID_0001  not chosen\n"
              L"Mice chosen in Kiv's options: none\n" +
                  kNoServedMouse);
    // A chosen id that is not attached is still listed, but does not count as a served mouse.
    EXPECT_EQ(formatServedMice({}, {"VID_1532&PID_0084"}, kiv::UiLanguage::English),
              L"Mice attached (the ids Kiv's options list them by):\n"
              L"  none\n"
              L"Mice chosen in Kiv's options:\n"
              L"  VID_1532&PID_0084  (not attached)\n" +
                  kNoServedMouse);
}

TEST(ServedMice, AChosenMouseOnEitherBusAndKivsOwn) {
    // One served mouse is enough for the last line, though another attached mouse is not chosen
    // and another chosen one is absent.
    EXPECT_EQ(formatServedMice({kWineMouse, kBluetoothMouse, kWineKeyboard},
                               {"VID&0002046D_PID&B023", "VID_1532&PID_0084"}, kiv::UiLanguage::English),
              L"Mice attached (the ids Kiv's options list them by):\n"
              L"  VID_845E&PID_0001  not chosen\n"
              L"  VID&0002046D_PID&B023  chosen in Kiv's options\n"
              L"Mice chosen in Kiv's options:\n"
              L"  VID&0002046D_PID&B023\n"
              L"  VID_1532&PID_0084  (not attached)\n"
              L"A mouse that Kiv serves is attached.\n");
    // Two interfaces with the same ids, 0B7C and 4E31, give one row, and the empty choice does not
    // stop this mouse from being served.
    EXPECT_EQ(formatServedMice({kPanelMouseMain, kPanelMouseControl}, {}, kiv::UiLanguage::English),
              L"Mice attached (the ids Kiv's options list them by):\n"
              L"  VID_0B7C&PID_4E31  Kiv's own mouse\n"
              L"Mice chosen in Kiv's options: none\n"
              L"A mouse that Kiv serves is attached.\n");
    // Kiv's own mouse is known by its Consumer Control collection even where its mouse collection is not
    // listed.
    EXPECT_NE(formatServedMice({kPanelMouseControl}, {}, kiv::UiLanguage::English)
                  .find(L"A mouse that Kiv serves is attached.\n"),
              std::wstring::npos);
}

TEST(ServedMice, InJapanese) {
    // Adjacent literals join, so the report breaks only at \n; the id stays untranslated.
    EXPECT_EQ(
        formatServedMice({kWineMouse}, {}, kiv::UiLanguage::Japanese),
        L"接続中のマウス (Kiv のオプションが示す ID):\n"
        L"  VID_845E&PID_0001  未選択\n"
        L"Kiv のオプションで選んだマウス: なし\n"
        L"Kiv が対応するマウスが接続されていません。Kiv 専用のマウスも、Kiv "
        L"のオプションで選んだマウスもありません。\n"
        L"Kiv は対応するマウスだけをスクロールするため、設定パネルの通知領域のアイコンは表示されず、"
        L"高速スクロールも働きません。\n"
        L"このマウスで Kiv を使うには、Kiv のオプション ウィンドウの「マウス」ページでオンにしてください\n"
        L"(ユーザー ガイドの「ほかのマウスで Kiv を使う」を参照)。\n");
}

}  // namespace
