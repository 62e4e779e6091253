/*
 * Pins the fixed data of the settings window and the help pop-ups: texts, font sizes and a few
 * positions, along with the rounding of design lengths to a dpi. The expected values are written
 * out here a second time, so a change to the layout has to be made in both places. nameOf from the
 * fakes names the failing control or pop-up in the output.
 */
#include "panel/layout.h"

#include <gtest/gtest.h>

#include "fake_panel.h"

using namespace kiv::panel;
using namespace kiv::panel::testing;

namespace {

// At 144 dpi lengths grow by 1.5, so odd ones end in a half: 395 gives 592.5 and becomes 593,
// while -3 gives -4.5 and becomes -5, not -4.
TEST(Scaled, RoundsToTheNearestPixelWithHalvesAwayFromZero) {
    struct Case {
        int design, dpi, want;
    };
    for (auto [design, dpi, want] :
         {Case{395, 96, 395}, Case{395, 144, 593}, Case{313, 144, 470}, Case{17, 144, 26}, Case{16, 120, 20},
          Case{-24, 144, -36}, Case{-3, 144, -5}, Case{1, 144, 2}, Case{0, 144, 0}, Case{395, 192, 790}})
        EXPECT_EQ(scaled(design, dpi), want) << design << " at " << dpi;
}

TEST(SettingsLayout, TheLabelsCarryTheirTextsAndFonts) {
    struct Case {
        Control control;
        std::wstring_view text;
        int font;
    };
    for (auto [control, text, font] : {
             Case{Control::LavVScroll, L"高速スクロール機能", 16},
             Case{Control::LabOFF, L"無効", 16},
             Case{Control::LabON, L"有効", 16},
             Case{Control::set1, L"高速スクロール始動感度", 13},
             Case{Control::set1_1, L"(ホイール)", 13},
             Case{Control::set5, L"低", 13},
             Case{Control::set6, L"高", 13},
             Case{Control::set2, L"スクロール速度", 13},
             Case{Control::set7, L"遅", 13},
             Case{Control::set8, L"速", 13},
             Case{Control::set3, L"高速スクロール停止感度", 13},
             Case{Control::set4, L"(カーソル)", 13},
             Case{Control::set9, L"低", 13},
             Case{Control::set10, L"高", 13},
             Case{Control::LabDefault, L"設定を初期値に戻す", 13},
         }) {
        // The kind is checked as well, so a control that has the right text but is not a label
        // fails.
        EXPECT_EQ(layoutOf(control).kind, ControlKind::label) << nameOf(control);
        EXPECT_EQ(layoutOf(control).text, text) << nameOf(control);
        EXPECT_EQ(layoutOf(control).fontPixels, font) << nameOf(control);
    }
    EXPECT_EQ(layoutOf(Control::LabON).align, TextAlign::right);
    EXPECT_EQ(layoutOf(Control::btnFocus).text, L"focus");
    // The focus sink lies below the client area, where it is never seen.
    EXPECT_GE(layoutOf(Control::btnFocus).bounds.top, kSettingsClient.height);
}

TEST(PopupLayouts, HoldTheHelpTextsExactly) {
    struct Case {
        Popup popup;
        std::wstring_view line1, line2, line3;
    };
    // Spacing and punctuation count: Form6 has a space before its brackets where Form4 has none,
    // and the line of Form3 ends without a full stop. Form3 also shows that unused lines are empty
    // texts.
    for (auto [popup, line1, line2, line3] : {
             Case{Popup::Form3, L"高速スクロール機能の有効／無効を切り替えることができます", L"", L""},
             Case{Popup::Form4, L"高速スクロール機能を動作させるための感度を調整することができます。",
                  L"スライダーを左にするほど感度が低くなります(ホイールを速く回す必要があります)。",
                  L"スライダーを右にするほど感度が高くなります("
                  L"ホイールをゆっくり回しても動作させることができます)。"},
             Case{Popup::Form5, L"高速スクロール時の画面をスクロールする速度を調整することができます。",
                  L"スライダーを左にするほどスクロールが遅くなります。",
                  L"スライダーを右にするほどスクロールが速くなります。"},
             Case{Popup::Form6, L"高速スクロール機能を停止させるための感度を調整することができます。",
                  L"スライダーを左にするほど感度が低くなります (カーソルを大きく移動する必要があります)。",
                  L"スライダーを右にするほど感度が高くなります "
                  L"(カーソルを少し移動しても停止させることができます)。"},
         }) {
        EXPECT_EQ(layoutOf(popup).texts[0], line1) << nameOf(popup);
        EXPECT_EQ(layoutOf(popup).texts[1], line2) << nameOf(popup);
        EXPECT_EQ(layoutOf(popup).texts[2], line3) << nameOf(popup);
    }
    // Samples of the geometry only; the other positions and sizes of the pop-ups are not covered
    // here.
    EXPECT_EQ(layoutOf(Popup::Form6).labels[1], (Point{0, 20}));
    EXPECT_EQ(layoutOf(Popup::Form4).client, (Size{621, 56}));
    EXPECT_EQ(layoutOf(Popup::Form6).close, (Point{586, -3}));
}

}  // namespace
