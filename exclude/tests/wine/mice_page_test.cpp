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

#include "win/registry.h"
#include "win/testing/child_process.h"
#include "win/testing/list_view.h"
#include "win/testing/mice_value.h"
#include "win/testing/screenshot.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

using namespace std::chrono_literals;
using namespace kiv::win::testing;

namespace {

constexpr int kMiceList = 1204;
constexpr int kMiceNote = 1203;

HWND visibleWindowOf(DWORD pid, const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

// EnumChildWindows' search for a control by its number, at any depth.
struct ControlSearch {
    int id;
    HWND found;
};
BOOL CALLBACK findControl(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}
HWND controlOf(HWND window, int id) {
    ControlSearch search{id, nullptr};
    EnumChildWindows(window, &findControl, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The "Mice" value's raw data, as UTF-16 units; nothing when it is absent.
std::optional<std::wstring> miceValue() {
    const auto key =
        kiv::win::registry::openKey(HKEY_CURRENT_USER, L"Software\\ORVAPC\\Glidekit", KEY_QUERY_VALUE);
    if (!key) return std::nullopt;
    DWORD type = 0, size = 0;
    if (RegQueryValueExW(key.get(), L"Mice", nullptr, &type, nullptr, &size) != ERROR_SUCCESS ||
        type != REG_MULTI_SZ)
        return std::nullopt;
    std::wstring data(size / sizeof(wchar_t), L'\0');
    if (RegQueryValueExW(key.get(), L"Mice", nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) !=
        ERROR_SUCCESS)
        return std::nullopt;
    return data;
}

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
        options_ = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
        ASSERT_TRUE(options_);
        ASSERT_TRUE(
            waitUntil([&] { return (window_ = visibleWindowOf(options_.pid(), L"KivExclude")) != nullptr; }));
        ASSERT_TRUE(focusForXInput(window_));
        // The window opens with the focus on its tabs: the third is "Mice".
        ASSERT_TRUE(xdotool("key --delay 50 Right Right"));
        ASSERT_TRUE(waitUntil([&] {
            return IsWindowVisible(list_ = controlOf(window_, kMiceList)) != FALSE;
        })) << "the mice page does not show its list";
        mice_.emplace(list_);
        ASSERT_TRUE(*mice_);
        ASSERT_TRUE(waitUntil([&] { return mice_->count() > 0; })) << "the mice page shows no mouse";
        for (int i = 0; i < mice_->count(); ++i)
            std::printf("a mouse on the page: \"%ls\"\n", mice_->text(i).c_str());
        // The HID product string Wine gives its virtual mouse.
        wine_ = mice_->find(L"Wine HID mouse");
        ASSERT_GE(wine_, 0) << "Wine's virtual mouse is not listed by its name";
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

    // The box lies left of the row's text.
    const auto row = mice_->rowOnScreen(wine_), label = mice_->rowOnScreen(wine_, LVIR_LABEL);
    ASSERT_TRUE(row && label);
    clickAt({(row->left + label->left) / 2, (row->top + row->bottom) / 2});
    EXPECT_TRUE(waitUntil([] {
        return miceValue() == std::wstring(L"VID_1532&PID_0084\0VID_845E&PID_0001\0\0", 37);
    })) << "the click did not add the mouse to the list";
    EXPECT_TRUE(mice_->checked(wine_));
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(note); })) << "the note stayed with a mouse on";

    // A click on its name gives the list the keyboard, and the space bar sets the row's box again.
    clickAt({(label->left + label->right) / 2, (label->top + label->bottom) / 2});
    ASSERT_TRUE(waitUntil([&] {
        GUITHREADINFO thread{};
        thread.cbSize = sizeof thread;
        return GetGUIThreadInfo(GetWindowThreadProcessId(window_, nullptr), &thread) &&
               thread.hwndFocus == list_;
    })) << "a click on the row leaves the keyboard elsewhere";
    EXPECT_TRUE(mice_->checked(wine_)) << "a click on the name set the box";
    ASSERT_TRUE(xdotool("key space"));
    EXPECT_TRUE(waitUntil([] { return miceValue() == std::wstring(L"VID_1532&PID_0084\0\0", 19); }))
        << "the space bar did not take the mouse off the list";
    EXPECT_FALSE(mice_->checked(wine_));
}

// The row as the user sees it: the colour at the right end of Wine's row, away from its text and the pointer.
TEST_F(MicePageTest, MovingWinesMouseLightsItsRowUntilTheMouseIsStill) {
    const auto row = mice_->rowOnScreen(wine_);
    ASSERT_TRUE(row);
    const POINT sample{row->right - 4, (row->top + row->bottom) / 2};
    const COLORREF lit = GetSysColor(COLOR_HIGHLIGHT), unlit = GetSysColor(COLOR_WINDOW);
    // The pointer came over the window to give it the focus: once still, the row is dark again.
    ASSERT_TRUE(waitUntil([&] { return screenColourAt(window_, sample) == unlit; }))
        << "the row stays lit with the mouse still, or never showed unlit: " << std::hex
        << screenColourAt(window_, sample);

    // Real motion in the window's lower left corner, away from the row: small relative moves, there and back,
    // as XTest makes them (Wine reports no raw motion for a warp of the pointer), made again until the row
    // shows them.
    RECT client{};
    GetClientRect(window_, &client);
    MapWindowPoints(window_, nullptr, reinterpret_cast<POINT*>(&client), 2);
    ASSERT_TRUE(movePointerTo({client.left + 20, client.bottom - 8}));
    int moves = 0;
    auto nextMove = std::chrono::steady_clock::now();
    EXPECT_TRUE(waitUntil(
        [&] {
            if (std::chrono::steady_clock::now() >= nextMove) {
                xdotool(moves++ % 2 == 0 ? "mousemove_relative -- 3 0" : "mousemove_relative -- -3 0");
                nextMove += 200ms;
            }
            return screenColourAt(window_, sample) == lit;
        },
        5s))
        << "moving Wine's mouse did not light its row: " << std::hex << screenColourAt(window_, sample);
    EXPECT_TRUE(waitUntil([&] { return screenColourAt(window_, sample) == unlit; }))
        << "the row stayed lit after the mouse stopped";
}

}  // namespace
