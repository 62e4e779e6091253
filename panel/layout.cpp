/*
 * Holds the 96-DPI design of the settings window and its help pop-ups as constant tables, and
 * scales lengths to other resolutions. The lookups index the tables by enumeration value, and a
 * compile-time check keeps rows and enumerations in step. Callers get spans and references into
 * static data, so there is nothing to free and the results stay valid for the whole run.
 */
#include "panel/layout.h"

namespace kiv::panel {

namespace {

using C = Control;
using K = ControlKind;

// Row order is also painting order, so LabDefault must follow Imdef to lie on top of it. imOFF and
// imON occupy nearly the same spot because the form shows one of them at a time. btnFocus starts
// at y 383, below the 313-pixel client area, and so is out of sight.
constexpr std::array<ControlLayout, kControlCount> kSettingsLayout{{
    {C::Shape1, K::frame, {0, 0, 395, 313}},
    {C::ImTitleBar, K::image, {3, 3, 389, 32}},
    {C::ImTitle, K::image, {7, 4, 194, 25}},
    {C::Imclose, K::image, {362, 5, 27, 26}},
    {C::LavVScroll, K::label, {8, 42, 144, 21}, L"高速スクロール機能", 16},
    {C::Image1, K::image, {165, 42, 20, 20}},
    {C::LabOFF, K::label, {200, 42, 32, 21}, L"無効", 16, TextAlign::right},
    {C::imOFF, K::image, {243, 38, 32, 32}},
    {C::imON, K::image, {244, 37, 32, 32}},
    {C::LabON, K::label, {286, 42, 32, 21}, L"有効", 16, TextAlign::right},
    {C::set1, K::label, {15, 96, 143, 17}, L"高速スクロール始動感度", 13},
    {C::set1_1, K::label, {15, 113, 62, 17}, L"(ホイール)", 13},
    {C::Image2, K::image, {165, 94, 20, 20}},
    {C::set5, K::label, {200, 96, 13, 17}, L"低", 13},
    {C::set6, K::label, {357, 96, 13, 17}, L"高", 13},
    {C::bar1, K::slider, {195, 106, 180, 35}},
    {C::set2, K::label, {15, 146, 91, 17}, L"スクロール速度", 13},
    {C::Image3, K::image, {165, 144, 20, 20}},
    {C::set7, K::label, {200, 146, 13, 17}, L"遅", 13},
    {C::set8, K::label, {357, 146, 13, 17}, L"速", 13},
    {C::bar2, K::slider, {195, 156, 180, 35}},
    {C::set3, K::label, {15, 197, 143, 17}, L"高速スクロール停止感度", 13},
    {C::set4, K::label, {15, 215, 62, 17}, L"(カーソル)", 13},
    {C::Image4, K::image, {165, 195, 20, 20}},
    {C::set9, K::label, {200, 197, 13, 17}, L"低", 13},
    {C::set10, K::label, {357, 197, 13, 17}, L"高", 13},
    {C::bar3, K::slider, {195, 207, 180, 35}},
    {C::Imdef, K::image, {198, 256, 175, 40}},
    {C::LabDefault, K::label, {229, 268, 117, 17}, L"設定を初期値に戻す", 13},
    {C::btnFocus, K::button, {8, 383, 75, 25}, L"focus"},
}};

// The close picture sits 26 pixels left of the client's right edge (409 - 26 = 383, 621 - 26 =
// 595), so a new width needs a new close position. The background offsets are zero or negative and
// shift the large white picture, which still covers the client.
constexpr std::array<PopupLayout, kPopupCount> kPopupLayouts{{
    {Popup::Form3,
     L"Form3",
     {409, 24},
     {0, -24},
     {383, -2},
     {{{1, 0}, {1, 20}, {1, 40}}},
     {L"高速スクロール機能の有効／無効を切り替えることができます", L"", L""}},
    {Popup::Form4,
     L"Form4",
     {621, 56},
     {-32, -24},
     {595, -4},
     {{{1, 0}, {1, 20}, {1, 40}}},
     {L"高速スクロール機能を動作させるための感度を調整することができます。",
      L"スライダーを左にするほど感度が低くなります(ホイールを速く回す必要があります)。",
      L"スライダーを右にするほど感度が高くなります(ホイールをゆっくり回しても動作させることができます)。"}},
    {Popup::Form5,
     L"Form5",
     {475, 56},
     {-16, -32},
     {449, -3},
     {{{1, 0}, {1, 20}, {1, 40}}},
     {L"高速スクロール時の画面をスクロールする速度を調整することができます。",
      L"スライダーを左にするほどスクロールが遅くなります。",
      L"スライダーを右にするほどスクロールが速くなります。"}},
    {Popup::Form6,
     L"Form6",
     {612, 58},
     {-24, -32},
     {586, -3},
     {{{1, 0}, {0, 20}, {1, 40}}},
     {L"高速スクロール機能を停止させるための感度を調整することができます。",
      L"スライダーを左にするほど感度が低くなります (カーソルを大きく移動する必要があります)。",
      L"スライダーを右にするほど感度が高くなります (カーソルを少し移動しても停止させることができます)。"}},
}};

// The tables are indexed by their enumerations.
constexpr bool tablesInOrder() {
    // A forgotten row is caught too: it leaves a zeroed last element, whose control is 0 and not
    // its index.
    for (int i = 0; i < kControlCount; ++i)
        if (static_cast<int>(kSettingsLayout[i].control) != i) return false;
    for (int i = 0; i < kPopupCount; ++i)
        if (static_cast<int>(kPopupLayouts[i].popup) != i) return false;
    return true;
}
static_assert(tablesInOrder());

}  // namespace

int scaled(int designPixels, int dpi) noexcept {
    // Widened before multiplying so that the product cannot overflow an int.
    const long long product = static_cast<long long>(designPixels) * dpi;
    const long long half = kLayoutDpi / 2;
    // Division truncates toward zero, so the half is added to the magnitude and the sign put back:
    // -3 at 144 DPI is -432, then (432 + 48) / 96 = 5, giving -5.
    return static_cast<int>(product >= 0 ? (product + half) / kLayoutDpi : -((-product + half) / kLayoutDpi));
}

// Each field is rounded on its own, so edges can differ by a pixel from a scaled sum: left 3 and
// width 3 at 144 DPI give 5 + 5 = 10, while 6 scales to 9.
Rect scaled(const Rect& design, int dpi) noexcept {
    return {scaled(design.left, dpi), scaled(design.top, dpi), scaled(design.width, dpi),
            scaled(design.height, dpi)};
}

std::span<const ControlLayout, kControlCount> settingsLayout() noexcept {
    return kSettingsLayout;
}

const ControlLayout& layoutOf(Control control) noexcept {
    // There is no range check; the argument must be one of the enumerators.
    return kSettingsLayout[static_cast<std::size_t>(control)];
}

std::span<const PopupLayout, kPopupCount> popupLayouts() noexcept {
    return kPopupLayouts;
}

const PopupLayout& layoutOf(Popup popup) noexcept {
    return kPopupLayouts[static_cast<std::size_t>(popup)];
}

}  // namespace kiv::panel
