// KivExclude's "Mice" page as the user meets it: Wine's virtual mouse listed by the name the system gives it;
// a real click on its box writes the settings key's "Mice" list, which the space bar on its row clears again;
// and real pointer motion from X, which Wine reports as raw input of that mouse, lights its row until the
// mouse is still, as the screen shows it.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <optional>
#include <string>

#include "mice_page.h"
#include "win/testing/child_process.h"
#include "win/testing/list_view.h"
#include "win/testing/mice_value.h"
#include "win/testing/screenshot.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

using namespace std::chrono_literals;
using namespace kiv::win::testing;
using namespace kiv::exclude::testing;

namespace {

// The colour the screen shows at a point, as a COLORREF.
COLORREF screenColourAt(HWND window, POINT at) {
    const Capture capture = captureWindow(window);
    RECT frame{};
    GetWindowRect(window, &frame);
    const int x = at.x - frame.left, y = at.y - frame.top;
    if (x < 0 || y < 0 || x >= capture.width || y >= capture.height) return CLR_INVALID;
    const std::uint32_t bgra = capture.pixels[static_cast<std::size_t>(y) * capture.width + x];
    return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF);
}

// KivExclude started, in front and on its Mice page, reached as the user does: by the arrow keys on the tabs.
class MicePageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        if (!xInputAvailable()) GTEST_SKIP() << "no X display to type on";
        ASSERT_TRUE(writeMiceValue({"VID_1532&PID_0084"}));
        options_ = ChildProcess::start(siblingProgram(program()), "");
        ASSERT_TRUE(options_);
        ASSERT_TRUE(
            waitUntil([&] { return (window_ = visibleWindowOf(options_.pid(), L"KivExclude")) != nullptr; }));
        ASSERT_NE(list_ = openMicePage(window_), nullptr) << "the mice page does not show its list";
        mice_.emplace(list_);
        ASSERT_TRUE(*mice_);
        ASSERT_TRUE(waitUntil([&] { return mice_->count() > 0; })) << "the mice page shows no mouse";
        for (int i = 0; i < mice_->count(); ++i)
            std::printf("a mouse on the page: \"%ls\"\n", mice_->text(i).c_str());
        // The HID product string Wine gives its virtual mouse.
        wine_ = mice_->find(L"Wine HID mouse");
        ASSERT_GE(wine_, 0) << "Wine's virtual mouse is not listed by its name";
    }
    virtual const char* program() const { return "KivExclude.exe"; }

    // Real motion of Wine's mouse in the window's lower left corner, away from the list's rows: small
    // relative moves, there and back, as XTest makes them (Wine reports no raw motion for a warp of the
    // pointer), made again until done.
    template <typename Done>
    bool moveWinesMouseUntil(Done done) {
        RECT client{};
        GetClientRect(window_, &client);
        MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
        if (!movePointerTo({client.left + 20, client.bottom - 8})) return false;
        int moves = 0;
        auto nextMove = std::chrono::steady_clock::now();
        return waitUntil(
            [&] {
                if (std::chrono::steady_clock::now() >= nextMove) {
                    xdotool(moves++ % 2 == 0 ? "mousemove_relative -- 3 0" : "mousemove_relative -- -3 0");
                    nextMove += 200ms;
                }
                return done();
            },
            5s);
    }
    // The colour at the right end of a row, away from its text, as the screen shows it.
    COLORREF rowColour(int item) const {
        const auto row = mice_->rowOnScreen(item);
        return row ? screenColourAt(window_, {row->right - 4, (row->top + row->bottom) / 2}) : CLR_INVALID;
    }
    // The list's row of the keyboard, through the list's own message.
    int focusedRow() const {
        return static_cast<int>(SendMessageW(list_, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_FOCUSED));
    }
    bool listHasKeyboard() const {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        return GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &thread) &&
               thread.hwndFocus == list_;
    }
    // The parts of a row a click aims at: the box left of the text, and the text.
    POINT boxOf(int item) const { return kiv::exclude::testing::boxOf(*mice_, item); }
    POINT nameOf(int item) const {
        const auto label = mice_->rowOnScreen(item, LVIR_LABEL);
        return label ? POINT{(label->left + label->right) / 2, (label->top + label->bottom) / 2}
                     : POINT{-1, -1};
    }

    void TearDown() override {
        if (window_) PostMessageW(window_, WM_CLOSE, 0, 0);
        if (options_) {
            EXPECT_TRUE(options_.waitExit(10s));
        }
        EXPECT_TRUE(writeMiceValue({}));
    }

    ChildProcess options_;
    HWND window_ = nullptr;
    HWND list_ = nullptr;
    std::optional<OtherListView> mice_;
    int wine_ = -1;
};

TEST_F(MicePageTest, AClickOnTheBoxOfWinesMouseWritesTheListAndTheSpaceBarClearsIt) {
    EXPECT_FALSE(mice_->checked(wine_));
    // Nothing attached is on: the page says why nothing scrolls faster.
    const HWND note = controlOf(window_, kMiceNote);
    wchar_t noteText[256]{};
    GetWindowTextW(note, noteText, 256);
    EXPECT_TRUE(IsWindowVisible(note));
    EXPECT_STREQ(
        noteText,
        L"None of the attached mice is on, so nothing scrolls faster or sideways yet: check the mouse you "
        L"use.");

    clickAt(boxOf(wine_));
    EXPECT_TRUE(waitUntil([] {
        return miceValue() == std::wstring(L"VID_1532&PID_0084\0VID_845E&PID_0001\0\0", 37);
    })) << "the click did not add the mouse to the list";
    EXPECT_TRUE(mice_->checked(wine_));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(note); })) << "the note stayed with a mouse on";

    // A click on its name gives the list the keyboard, and the space bar sets the row's box again.
    clickAt(nameOf(wine_));
    ASSERT_TRUE(waitUntil([&] { return listHasKeyboard(); }))
        << "a click on the row leaves the keyboard elsewhere";
    EXPECT_TRUE(mice_->checked(wine_)) << "a click on the name set the box";
    ASSERT_TRUE(xdotool("key space"));
    EXPECT_TRUE(waitUntil([] { return miceValue() == std::wstring(L"VID_1532&PID_0084\0\0", 19); }))
        << "the space bar did not take the mouse off the list";
    EXPECT_FALSE(mice_->checked(wine_));
}

// The row as the user sees it: the colour at the right end of Wine's row, away from its text and the pointer.
TEST_F(MicePageTest, MovingWinesMouseLightsItsRowUntilTheMouseIsStill) {
    const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT), unlit = GetSysColor(COLOR_WINDOW);
    // The pointer came over the window to give it the focus: once still, the row is dark again.
    ASSERT_TRUE(waitUntil([&] { return rowColour(wine_) == unlit; }))
        << "the row stays lit with the mouse still, or never showed unlit: " << std::hex << rowColour(wine_);
    EXPECT_TRUE(moveWinesMouseUntil([&] { return rowColour(wine_) == lit; }))
        << "moving Wine's mouse did not light its row: " << std::hex << rowColour(wine_);
    EXPECT_TRUE(waitUntil([&] { return rowColour(wine_) == unlit; }))
        << "the row stayed lit after the mouse stopped";
}

// KivExcludeManyMice: Kiv's own mouse, one with a very long name, one without a name and nine more before
// Wine's, more than the page has room for.
class ManyMicePageTest : public MicePageTest {
  protected:
    const char* program() const override { return "KivExcludeManyMice.exe"; }
};

TEST_F(ManyMicePageTest, TheListScrollsByWheelAndKeysAndKeepsItsBoxesAndTheLight) {
    ASSERT_EQ(wine_, 12);
    EXPECT_EQ(mice_->text(0), L"Kiv mouse");
    EXPECT_EQ(
        mice_->text(1),
        L"A wireless mouse whose maker gave it a name much longer than any row of the list has room for");
    EXPECT_EQ(mice_->text(2), L"Vendor 1532, product 0084");
    EXPECT_TRUE(mice_->checked(2)) << "a listed mouse";
    EXPECT_LT(mice_->perPage(), mice_->count()) << "the page has room for all";
    const LONG style = GetWindowLongW(list_, GWL_STYLE);
    EXPECT_TRUE(style & WS_VSCROLL) << "no scroll bar";
    // The long name ends in an ellipsis within the row: nothing scrolls sideways.
    EXPECT_FALSE(style & WS_HSCROLL) << "a long name makes the list scroll sideways";
    RECT client{};
    GetClientRect(list_, &client);
    EXPECT_LE(SendMessageW(list_, LVM_GETCOLUMNWIDTH, 0, 0), client.right)
        << "the rows are wider than the list";
    EXPECT_EQ(mice_->topIndex(), 0);

    // Kiv's own mouse stays on: a click on its box leaves it checked and the list as it was. The click on the
    // next row's name comes after it, so once that row has the keyboard the first click was taken.
    EXPECT_TRUE(mice_->checked(0));
    clickAt(boxOf(0));
    clickAt(nameOf(1));
    ASSERT_TRUE(waitUntil([&] { return listHasKeyboard() && focusedRow() == 1; }));
    EXPECT_TRUE(mice_->checked(0)) << "the box of Kiv's own mouse was cleared";
    EXPECT_EQ(miceValue(), std::wstring(L"VID_1532&PID_0084\0\0", 19));

    // Real wheel turns over the list scroll it down.
    RECT list{};
    GetWindowRect(list_, &list);
    ASSERT_TRUE(movePointerTo({(list.left + list.right) / 2, (list.top + list.bottom) / 2}));
    auto nextTurn = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil([&] {
        if (std::chrono::steady_clock::now() >= nextTurn) {
            xdotool("click 5");
            nextTurn += 300ms;
        }
        return mice_->topIndex() > 0;
    })) << "the wheel does not scroll the list";

    // The keyboard: Home and End go to the first and the last row and bring it into view, and the space bar
    // sets the box of Wine's mouse at the end.
    ASSERT_TRUE(xdotool("key Home"));
    EXPECT_TRUE(waitUntil([&] { return focusedRow() == 0 && mice_->topIndex() == 0; }));
    ASSERT_TRUE(xdotool("key End"));
    ASSERT_TRUE(waitUntil([&] {
        return focusedRow() == wine_ && mice_->topIndex() + mice_->perPage() > wine_;
    })) << "End leaves the last row out of view";
    ASSERT_TRUE(xdotool("key space"));
    EXPECT_TRUE(waitUntil([] {
        return miceValue() == std::wstring(L"VID_1532&PID_0084\0VID_845E&PID_0001\0\0", 37);
    })) << "the space bar did not add Wine's mouse";
    EXPECT_TRUE(mice_->checked(wine_));

    // Scrolled into view, Wine's row lights with the motion of its mouse and no other row does.
    const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT), unlit = GetSysColor(COLOR_WINDOW);
    EXPECT_TRUE(moveWinesMouseUntil([&] { return rowColour(wine_) == lit; }))
        << "moving Wine's mouse did not light its row: " << std::hex << rowColour(wine_);
    EXPECT_EQ(rowColour(wine_ - 1), unlit) << "another row is lit too";
    EXPECT_TRUE(waitUntil([&] { return rowColour(wine_) == unlit; }))
        << "the row stayed lit after the mouse stopped";
}

}  // namespace
