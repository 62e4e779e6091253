/*
 * Pins down what nelvix-list says and which status it exits with, for given arguments, interface
 * readings and system errors, without asking the system for devices. The readings are made by two
 * small helpers, one for an interface that could be read and one for a failure. Most texts are
 * compared whole, so spacing, line breaks and word order are part of what is tested. Calls that
 * pass no language expect English.
 */
#include "nelvix/device_listing.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

using namespace kiv::nelvix;

namespace {

// What a user whose mouse is not found tries next, and what the list shows once it is found.
const std::wstring kNextSteps =
    L"Next: unplug the mouse and plug it in again, or into another USB port, then run nelvix-list again.\n"
    L"Once the system reports the mouse, the list shows a line \"* 0B7C   4E31    000C 0001  ...\", and the "
    L"panel's tray icon\n"
    L"appears about a second later, while KivPanel runs.\n";

// The error 0 makes the reading readable. All readings share one device key, which does not matter
// here: the listing counts interfaces, not devices.
InterfaceReading reading(std::uint32_t vendor, std::uint32_t product, std::uint32_t page, std::uint32_t usage,
                         std::wstring path) {
    return {{vendor, product, page, usage, std::move(path), L"device"}, 0};
}

// The IDs keep their defaults, since nothing was read; the path is set because the listing shows
// it even for a failed interface.
InterfaceReading unreadable(std::wstring path, std::uint32_t error) {
    InterfaceReading r;
    r.hid.path = std::move(path);
    r.error = error;
    return r;
}

// Help is accepted only as a single argument in its exact spelling. Case matters, an empty string
// is an argument like any other, and a second help word makes the whole line an error.
TEST(ParseListArguments, HelpAloneOrNothingAndEverythingElseIsAnError) {
    using Args = std::vector<std::wstring_view>;
    struct Case {
        Args arguments;
        ListCommand want;
    };
    for (const auto& [arguments, want] : {
             Case{{}, ListCommand::List},
             Case{{L"--help"}, ListCommand::Help},
             Case{{L"-h"}, ListCommand::Help},
             Case{{L"/?"}, ListCommand::Help},
             Case{{L"--help", L"--help"}, ListCommand::BadArguments},
             Case{{L"--HELP"}, ListCommand::BadArguments},
             Case{{L"--all"}, ListCommand::BadArguments},
             Case{{L""}, ListCommand::BadArguments},
             Case{{L"-"}, ListCommand::BadArguments},
         })
        EXPECT_EQ(parseListArguments(arguments), want) << arguments.size();
}

TEST(FormatListing, MarksTheMatchingInterfacesAndSaysWhetherThePanelsMouseIsThere) {
    // The first two entries have the same vendor and product and differ in usage page and usage,
    // so only the second may get the star. The last one has a small product ID and a lower-case
    // path, to show that IDs are padded (0x00EF prints as 00EF) while paths are printed as they
    // came.
    const std::vector<InterfaceReading> found{
        reading(0x0B7C, 0x4E31, 0x0001, 0x0002, L"\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1&0&0000#{4d1e}"),
        reading(0x0B7C, 0x4E31, 0x000C, 0x0001,
                L"\\\\?\\HID#VID_0B7C&PID_4E31&MI_01&Col02#7&2&0&0001#{4d1e}"),
        unreadable(L"\\\\?\\HID#VID_1234&PID_0001#3&9#{4d1e}", 5),
        reading(0xABCD, 0x00EF, 0xFF00, 0x0001, L"\\\\?\\hid#vid_abcd&pid_00ef#1#{4d1e}"),
    };
    // The heading counts all four interfaces, the unreadable one included, while the last line
    // counts matches only and uses the singular for 1. The next steps are absent, as the mouse was
    // found.
    EXPECT_EQ(
        formatListing(found, kPanelMouseFilter),
        L"HID interfaces that Nelvix sees: 4\n"
        L"  vendor product page usage path\n"
        L"  0B7C   4E31    0001 0002  \\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1&0&0000#{4d1e}\n"
        L"* 0B7C   4E31    000C 0001  \\\\?\\HID#VID_0B7C&PID_4E31&MI_01&Col02#7&2&0&0001#{4d1e}\n"
        L"  ----   ----    ---- ----  \\\\?\\HID#VID_1234&PID_0001#3&9#{4d1e}  (cannot be read: system error "
        L"5)\n"
        L"  ABCD   00EF    FF00 0001  \\\\?\\hid#vid_abcd&pid_00ef#1#{4d1e}\n"
        L"The panel's mouse (vendor 0B7C, product 4E31, usage page 000C, usage 0001): found on 1 interface, "
        L"marked *.\n");
    // The status is 0 when at least one interface matches and 1 when none does, so a script can
    // test for the mouse without reading the text.
    EXPECT_EQ(listingExitStatus(found, kPanelMouseFilter), 0);
}

TEST(FormatListing, NothingFoundOrNothingListed) {
    // A mouse by its usage, but of another vendor: the usage alone must not count as the panel's
    // mouse.
    const std::vector<InterfaceReading> other{reading(0x845E, 0x0001, 0x0001, 0x0002, L"m")};
    EXPECT_EQ(
        formatListing(other, kPanelMouseFilter),
        L"HID interfaces that Nelvix sees: 1\n"
        L"  vendor product page usage path\n"
        L"  845E   0001    0001 0002  m\n"
        L"The panel's mouse (vendor 0B7C, product 4E31, usage page 000C, usage 0001): not found, so the "
        L"panel's tray icon stays hidden.\n" +
            kNextSteps);
    EXPECT_EQ(listingExitStatus(other, kPanelMouseFilter), 1);

    // An empty list reads "none" instead of 0 and drops the column heading, but still ends with
    // the next steps.
    EXPECT_EQ(
        formatListing({}, kPanelMouseFilter),
        L"HID interfaces that Nelvix sees: none\n"
        L"The panel's mouse (vendor 0B7C, product 4E31, usage page 000C, usage 0001): not found, so the "
        L"panel's tray icon stays hidden.\n" +
            kNextSteps);
    EXPECT_EQ(listingExitStatus({}, kPanelMouseFilter), 1);
}

TEST(FormatListing, CountsEveryMatchingInterfaceAndNeverAnUnreadableOne) {
    // An interface that cannot be read has no IDs; zeros must not match a filter of zeros.
    const std::vector<InterfaceReading> found{reading(0, 0, 0, 0, L"a"), reading(0, 0, 0, 0, L"b"),
                                              unreadable(L"c", 2)};
    const std::wstring text = formatListing(found, DeviceFilter{});
    // The search text runs across three lines on purpose: it fixes the order and shows that the
    // unreadable interface starts with two blanks where the others have a star.
    EXPECT_NE(text.find(L"* 0000   0000    0000 0000  a\n* 0000   0000    0000 0000  b\n  ----"),
              std::wstring::npos);
    EXPECT_NE(text.find(L"found on 2 interfaces, marked *.\n"), std::wstring::npos);
    // With the unreadable interface alone there is no match left, so the status must turn to 1.
    EXPECT_EQ(listingExitStatus({unreadable(L"c", 2)}, DeviceFilter{}), 1);
}

TEST(BadArgumentsMessage, NamesTheFirstArgumentNotUnderstoodThenGivesTheUsage) {
    using Args = std::vector<std::wstring_view>;
    struct Case {
        Args arguments;
        std::wstring_view named;
    };
    // A lone help word would be understood, so after a leading one the surplus argument is named:
    // "/?" with "extra" names "extra". If the first argument is unknown it is named itself, even
    // when a help word follows.
    for (const auto& [arguments, named] : {
             Case{{L"--bogus"}, L"--bogus"},
             Case{{L"-x", L"--help"}, L"-x"},
             Case{{L"--help", L"--help"}, L"--help"},
             Case{{L"/?", L"extra"}, L"extra"},
         }) {
        const std::wstring text = badArgumentsMessage(arguments);
        // Only the beginning is compared, because the rest of the usage text follows it.
        EXPECT_TRUE(text.starts_with(L"nelvix-list: unknown argument: " + std::wstring(named) +
                                     L"\nusage: nelvix-list [--help]\n"))
            << text.substr(0, 80);
    }
}

// A Japanese user's nelvix-list: the same columns and figures, the words in Japanese, and the usage says how
// the output is written.
TEST(JapaneseTexts, TheListingTheUsageAndTheErrorsSpeakJapanese) {
    const auto ja = kiv::UiLanguage::Japanese;
    const std::vector<InterfaceReading> found{
        reading(0x0B7C, 0x4E31, 0x000C, 0x0001, L"p"),
        unreadable(L"q", 5),
    };
    // The column heading, the star and the dashes stay the same in both languages; only the
    // sentences around them change.
    EXPECT_EQ(formatListing(found, kPanelMouseFilter, ja),
              L"Nelvix から見える HID インターフェイス: 2\n"
              L"  vendor product page usage path\n"
              L"* 0B7C   4E31    000C 0001  p\n"
              L"  ----   ----    ---- ----  q  (読み取れません: システム エラー 5)\n"
              L"設定パネルのマウス (ベンダー 0B7C、製品 4E31、使用ページ 000C、使用法 0001): 1 "
              L"個のインターフェイスで見つかりました (* の行)。\n");
    EXPECT_EQ(
        formatListing({}, kPanelMouseFilter, ja),
        L"Nelvix から見える HID インターフェイス: なし\n"
        L"設定パネルのマウス (ベンダー 0B7C、製品 4E31、使用ページ 000C、使用法 0001): 見つかりません。"
        L"そのため設定パネルの通知領域のアイコンは表示されません。\n"
        L"次の手順: マウスを抜いて挿し直すか、別の USB ポートに挿してから、もう一度 nelvix-list "
        L"を実行します。\n"
        L"Windows がマウスを認識すると、一覧に \"* 0B7C   4E31    000C 0001  ...\" の行が出て、KivPanel "
        L"が動いていれば\n約 1 秒後に通知領域のアイコンが現れます。\n");
    const std::vector<std::wstring_view> bogus{L"--bogus"};
    const std::wstring bad = badArgumentsMessage(bogus, ja);
    EXPECT_TRUE(bad.starts_with(L"nelvix-list: 不明な引数です: --bogus\n使い方: nelvix-list [--help]\n"))
        << bad.substr(0, 60);
    // Searched for inside the message, which shows that the error carries the full usage and not
    // just its first line.
    EXPECT_NE(bad.find(L"ファイルやパイプには UTF-8 で書きます。\n"), std::wstring::npos);
    EXPECT_EQ(cannotListMessage(8, ja),
              L"nelvix-list: システムの HID インターフェイスの一覧を読めません (システム エラー 8)\n");
    EXPECT_EQ(writeFailedMessage(112, ja), L"nelvix-list: 出力を書き込めません (システム エラー 112)\n");
}

TEST(EnglishTexts, TheUsageSaysHowTheOutputIsWritten) {
    // Looks for one passage only, so other parts of the usage can change without touching this
    // test.
    EXPECT_NE(
        listTexts(kiv::UiLanguage::English)
            .usage.find(L"Output: the user's language (Japanese or English); to a console as it is, to a "
                        L"file or a pipe in\nUTF-8.\n"),
        std::wstring_view::npos);
}

TEST(Messages, NameTheSystemError) {
    // The error number must appear in decimal exactly as passed in, since it is what a user can
    // look up.
    EXPECT_EQ(cannotListMessage(8),
              L"nelvix-list: the system's list of HID interfaces cannot be read (system error 8)\n");
    EXPECT_EQ(writeFailedMessage(112), L"nelvix-list: the output cannot be written (system error 112)\n");
}

}  // namespace
