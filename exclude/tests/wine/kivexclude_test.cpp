// KivExclude as the user works it: real clicks (SendInput) on its buttons and list rows, the list checked in
// the real settings key, where the engine reads it; and screenshots of its two dialogs at 96 and 144 DPI,
// saved as PNG files under build/win64/screenshots/.
#include <windows.h>

#include <gtest/gtest.h>

#include <objbase.h>
#include <cstdio>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "exclude/win32/registry_list.h"
#include "win/module_path.h"
#include "win/registry.h"
#include "win/testing/child_process.h"
#include "win/testing/screenshot.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace kiv::win::testing;
using kiv::exclude::win32::readExcludedList;
using kiv::exclude::win32::writeExcludedList;

namespace {

using Names = std::vector<std::u16string>;

constexpr int kList = 1002;
constexpr int kAddRunning = 1003;
constexpr int kRemove = 1004;

bool japanese() {
    return (GetUserDefaultUILanguage() & 0x3FF) == 0x11;
}

std::wstring textOf(HWND window) {
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// A visible top-level window of this test's own process: the program the picker offers as this test's.
class OwnWindow {
  public:
    OwnWindow() {
        window_ = CreateWindowExW(0, L"STATIC", L"KivExclude test window", WS_POPUP | WS_VISIBLE | WS_BORDER,
                                  16, 16, 160, 60, nullptr, nullptr, nullptr, nullptr);
    }
    ~OwnWindow() { DestroyWindow(window_); }
    explicit operator bool() const { return window_ != nullptr; }

  private:
    HWND window_ = nullptr;
};

class KivExcludeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(own_);
        original_ = readExcludedList();
    }
    void TearDown() override {
        if (program_ && program_.running()) {
            PostMessageW(dialog_, WM_CLOSE, 0, 0);
            program_.waitExit(10s);
        }
        writeExcludedList(original_);
    }

    // Starts KivExclude and waits for its dialog.
    void start() {
        program_ = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
        ASSERT_TRUE(program_);
        dialog_ = dialogOf(L"KivExclude");
        ASSERT_NE(dialog_, nullptr) << "KivExclude showed no dialog";
    }
    // A visible window of the given class of the program's process.
    HWND dialogOf(const wchar_t* className) {
        HWND found = nullptr;
        waitUntil([&] {
            for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
                 w = FindWindowExW(nullptr, w, className, nullptr)) {
                DWORD pid = 0;
                GetWindowThreadProcessId(w, &pid);
                if (pid == program_.pid() && IsWindowVisible(w)) return (found = w) != nullptr;
            }
            return false;
        });
        return found;
    }
    HWND picker() { return dialogOf(L"#32770"); }

    static POINT centreOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The middle of a list's row, from its row height and first visible row: no pointer crosses processes.
    static POINT rowOf(HWND list, int index) {
        const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        POINT at{24, (index - top) * height + height / 2};
        ClientToScreen(list, &at);
        return at;
    }
    static LRESULT count(HWND list) { return SendMessageW(list, LB_GETCOUNT, 0, 0); }
    static int selected(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }

    OwnWindow own_;
    Names original_;
    ChildProcess program_;
    HWND dialog_ = nullptr;
};

TEST_F(KivExcludeTest, AddsARunningProgramAndRemovesNamesInTheSettingsKey) {
    ASSERT_TRUE(writeExcludedList({u"mstsc.exe"}));
    start();
    EXPECT_EQ(textOf(dialog_),
              japanese() ? L"高速スクロールを使わないプログラム" : L"Programs without high-speed scrolling");
    const HWND add = GetDlgItem(dialog_, kAddRunning), remove = GetDlgItem(dialog_, kRemove);
    EXPECT_EQ(textOf(add), japanese() ? L"実行中のプログラムを追加…" : L"Add a running program…");
    EXPECT_EQ(textOf(remove), japanese() ? L"削除" : L"Remove");
    const HWND list = GetDlgItem(dialog_, kList);
    ASSERT_EQ(count(list), 1);
    wchar_t first[64] = {};
    SendMessageW(list, LB_GETTEXT, 0, reinterpret_cast<LPARAM>(first));
    EXPECT_STREQ(first, L"mstsc.exe");

    // "Add a running program…": the picker offers this test's program; a click on its row and on "Add".
    clickAt(centreOf(add));
    const HWND pick = picker();
    ASSERT_NE(pick, nullptr) << "no picker";
    EXPECT_EQ(textOf(pick), japanese() ? L"実行中のプログラム" : L"Running programs");
    const HWND programs = GetDlgItem(pick, kList);
    const auto index = static_cast<int>(SendMessageW(programs, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(L"kivexclude_test.exe")));
    ASSERT_GE(index, 0) << count(programs) << " programs offered, none this test's";
    EXPECT_EQ(SendMessageW(programs, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"KivExclude.exe")),
              LB_ERR)
        << "KivExclude offers itself";
    clickAt(rowOf(programs, index));
    ASSERT_TRUE(waitUntil([&] { return selected(programs) == index; }));
    clickAt(centreOf(GetDlgItem(pick, IDOK)));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(pick); })) << "the picker stays";
    ASSERT_TRUE(waitUntil([&] { return readExcludedList() == Names{u"mstsc.exe", u"kivexclude_test.exe"}; }));
    EXPECT_EQ(count(list), 2);
    EXPECT_EQ(selected(list), 1) << "the added name is selected";

    // "Remove" on the first row, then on the one left: the value goes.
    clickAt(rowOf(list, 0));
    ASSERT_TRUE(waitUntil([&] { return selected(list) == 0; }));
    clickAt(centreOf(remove));
    ASSERT_TRUE(waitUntil([&] { return readExcludedList() == Names{u"kivexclude_test.exe"}; }));
    clickAt(rowOf(list, 0));
    clickAt(centreOf(remove));
    ASSERT_TRUE(waitUntil([&] { return count(list) == 0; }));
    auto key = kiv::win::registry::openKey(HKEY_CURRENT_USER, L"Software\\ORVAPC\\Glidekit", KEY_QUERY_VALUE);
    EXPECT_FALSE(key && kiv::win::registry::valueType(key.get(), L"Excluded"))
        << "an empty list leaves no value";
    EXPECT_FALSE(IsWindowEnabled(remove)) << "nothing left to remove";

    // A list that another program writes meanwhile stays: closing writes nothing.
    ASSERT_TRUE(writeExcludedList({u"KIVEXCLUDE_TEST.EXE"}));

    clickAt(centreOf(GetDlgItem(dialog_, IDCANCEL)));
    EXPECT_EQ(program_.waitExit(10s), DWORD{0});
    EXPECT_EQ(readExcludedList(), Names{u"KIVEXCLUDE_TEST.EXE"}) << "closing writes nothing";
}

TEST_F(KivExcludeTest, ASecondStartShowsTheFirstAndEnds) {
    start();
    ChildProcess second = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
    EXPECT_EQ(second.waitExit(10s), DWORD{0});
    EXPECT_TRUE(program_.running());
}

class ScreenshotTest : public KivExcludeTest, public ::testing::WithParamInterface<unsigned> {
  protected:
    void SetUp() override {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        KivExcludeTest::SetUp();
    }
    void TearDown() override {
        KivExcludeTest::TearDown();
        CoUninitialize();
    }
};

TEST_P(ScreenshotTest, TheListAndThePickerAtTheirSizes) {
    const unsigned dpi = GetParam();
    const fs::path folder = screenshotFolder();
    fs::create_directories(folder);
    ASSERT_TRUE(writeExcludedList({u"mstsc.exe", u"acad.exe", u"vlc.exe"}));
    {
        DisplaySettings display(dpi);
        start();
    }
    waitUntil([] { return false; }, 500ms);
    const std::wstring suffix = std::to_wstring(dpi) + L"dpi.png";
    const Capture list = captureWindow(dialog_);
    EXPECT_TRUE(savePng(list, folder / (L"KivExclude-list-" + suffix)));
    EXPECT_GT(list.colours({0, 0, list.width, list.height}), 8u) << "a blank or flat image";
    // Each text fits its control in the dialog's font (in Japanese too, with the lane's stand-in faces).
    for (const auto& misfit : textsThatDoNotFit(dialog_, L"MS Shell Dlg 2", 9))
        ADD_FAILURE() << "the list window: " << misfit;

    // The dialog is laid out in dialog units of its font, which grows with the DPI.
    static int widthAt96 = 0;
    if (dpi == 96) widthAt96 = list.width;
    if (dpi == 144 && widthAt96 > 0) {
        EXPECT_NEAR(list.width, widthAt96 * 3 / 2, widthAt96 / 10);
    }

    clickAt(centreOf(GetDlgItem(dialog_, kAddRunning)));
    const HWND pick = picker();
    ASSERT_NE(pick, nullptr);
    waitUntil([] { return false; }, 500ms);
    const HWND programs = GetDlgItem(pick, kList);
    EXPECT_GE(SendMessageW(programs, LB_GETITEMHEIGHT, 0, 0), MulDiv(16, static_cast<int>(dpi), 96))
        << "a row lower than its icon";
    const Capture picked = captureWindow(pick);
    EXPECT_TRUE(savePng(picked, folder / (L"KivExclude-picker-" + suffix)));
    EXPECT_GT(picked.colours({0, 0, picked.width, picked.height}), 16u) << "no icons, no text";
    for (const auto& misfit : textsThatDoNotFit(pick, L"MS Shell Dlg 2", 9))
        ADD_FAILURE() << "the picker: " << misfit;
    clickAt(centreOf(GetDlgItem(pick, IDCANCEL)));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(pick); }));
    EXPECT_EQ(readExcludedList(), (Names{u"mstsc.exe", u"acad.exe", u"vlc.exe"})) << "cancel adds nothing";
}

INSTANTIATE_TEST_SUITE_P(Dpi, ScreenshotTest, ::testing::Values(96u, 144u));

}  // namespace
