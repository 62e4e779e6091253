// KivExclude's "Mice" page as the user meets it: Wine's virtual mouse listed by the name the system gives it,
// and a real click on its box writes the settings key's "Mice" list, which a second click clears again.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "win/registry.h"
#include "win/testing/child_process.h"
#include "win/testing/mice_value.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

using namespace std::chrono_literals;
using namespace kiv::win::testing;

namespace {

constexpr int kFirstMouseBox = 1300;

HWND visibleWindowOf(DWORD pid, const wchar_t* className) {
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) return w;
    }
    return nullptr;
}

struct Box {
    HWND window;
    std::wstring text;
};
BOOL CALLBACK collectBox(HWND child, LPARAM param) {
    if (GetDlgCtrlID(child) < kFirstMouseBox || !IsWindowVisible(child)) return TRUE;
    wchar_t text[256]{};
    GetWindowTextW(child, text, 256);
    reinterpret_cast<std::vector<Box>*>(param)->push_back({child, text});
    return TRUE;
}
std::vector<Box> mouseBoxes(HWND window) {
    std::vector<Box> boxes;
    EnumChildWindows(window, &collectBox, reinterpret_cast<LPARAM>(&boxes));
    return boxes;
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

TEST(MicePage, ListsWinesMouseByNameAndAClickOnItsBoxWritesTheList) {
    if (!xInputAvailable()) GTEST_SKIP() << "no X display to type on";
    ASSERT_TRUE(writeMiceValue({"VID_1532&PID_0084"}));
    auto options = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
    ASSERT_TRUE(options);
    HWND window = nullptr;
    ASSERT_TRUE(
        waitUntil([&] { return (window = visibleWindowOf(options.pid(), L"KivExclude")) != nullptr; }));
    ASSERT_TRUE(focusForXInput(window));
    // The window opens with the focus on its tabs: the third is "Mice".
    ASSERT_TRUE(xdotool("key --delay 50 Right Right"));
    std::vector<Box> boxes;
    ASSERT_TRUE(waitUntil([&] { return !(boxes = mouseBoxes(window)).empty(); }))
        << "the mice page shows no mouse";
    for (const Box& box : boxes) std::printf("a mouse on the page: \"%ls\"\n", box.text.c_str());
    // The HID product string Wine gives its virtual mouse.
    const auto wine =
        std::find_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.text == L"Wine HID mouse"; });
    ASSERT_NE(wine, boxes.end()) << "Wine's virtual mouse is not listed by its name";
    EXPECT_EQ(SendMessageW(wine->window, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // Nothing attached is on: the page says why nothing scrolls faster.
    const HWND note = GetDlgItem(GetParent(wine->window), 1203);
    wchar_t noteText[256]{};
    GetWindowTextW(note, noteText, 256);
    EXPECT_TRUE(IsWindowVisible(note));
    EXPECT_STREQ(
        noteText,
        L"None of the attached mice is on, so nothing scrolls faster or sideways yet: check the mouse you "
        L"use.");

    RECT rect{};
    GetWindowRect(wine->window, &rect);
    const POINT box{rect.left + 6, (rect.top + rect.bottom) / 2};
    clickAt(box);
    EXPECT_TRUE(waitUntil([] {
        return miceValue() == std::wstring(L"VID_1532&PID_0084\0VID_845E&PID_0001\0\0", 37);
    })) << "the click did not add the mouse to the list";
    EXPECT_EQ(SendMessageW(wine->window, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_TRUE(waitUntil([&] { return !IsWindowVisible(note); })) << "the note stayed with a mouse on";
    clickAt(box);
    EXPECT_TRUE(waitUntil([] { return miceValue() == std::wstring(L"VID_1532&PID_0084\0\0", 19); }))
        << "the second click did not take the mouse off the list";

    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_TRUE(options.waitExit(10s));
    EXPECT_TRUE(writeMiceValue({}));
}

}  // namespace
