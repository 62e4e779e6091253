// KivExclude as the user works it: real clicks (SendInput) on its buttons and list rows, the list checked in
// the real settings key, where the engine reads it, as bytes; two starts at once; and screenshots of its
// three pages and its picker at 96 and 144 DPI, saved as PNG files under build/win64/screenshots/.
#include <windows.h>

#include <gtest/gtest.h>

#include <commctrl.h>
#include <objbase.h>
#include <cstdio>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "win/module_path.h"
#include "win/registry.h"
#include "win/testing/child_process.h"
#include "win/testing/list_view.h"
#include "win/testing/message_box.h"
#include "win/testing/screenshot.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace std::string_literals;
using namespace kiv::win::testing;

namespace {

using Names = std::vector<std::u16string>;

constexpr wchar_t kKey[] = L"Software\\ORVAPC\\Glidekit";
// The numbers of the program's own controls. The tests reach the controls of another process by
// them, so they must agree with its dialogs.
constexpr int kTabs = 1000;
constexpr int kIntro = 1001;
// The picker's list carries this number too. control() finds the one on the page, GetDlgItem on
// the picker's window the other.
constexpr int kList = 1002;
constexpr int kAddRunning = 1003;
constexpr int kRemove = 1004;
constexpr int kListStatus = 1005;
constexpr int kSwitch = 1101;
constexpr int kMiceIntro = 1201;

bool japanese() {
    // The low ten bits of a language id are the primary language, and 0x11 is Japanese: 0x0411 &
    // 0x3FF gives 0x11. The expected texts are chosen by this.
    return (GetUserDefaultUILanguage() & 0x3FF) == 0x11;
}

std::wstring textOf(HWND window) {
    // Holds 511 characters and a terminator. A longer text is cut, so a text compared in full has
    // to be shorter.
    wchar_t text[512] = {};
    GetWindowTextW(window, text, 512);
    return text;
}

// The "Excluded" value as stored: its type and its data as UTF-16 units (an odd byte dropped); nothing when
// it is absent.
struct StoredValue {
    DWORD type = 0;
    std::u16string data;
    friend bool operator==(const StoredValue&, const StoredValue&) = default;
};
std::optional<StoredValue> storedValue() {
    auto key = kiv::win::registry::openKey(HKEY_CURRENT_USER, kKey, KEY_QUERY_VALUE);
    // Asks twice: first for type and size alone, then for the data. A value that has grown between
    // the two calls makes the second fail and counts as absent.
    DWORD type = 0, size = 0;
    if (!key || RegQueryValueExW(key.get(), L"Excluded", nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return std::nullopt;
    std::vector<BYTE> bytes(size);
    if (RegQueryValueExW(key.get(), L"Excluded", nullptr, &type, bytes.data(), &size) != ERROR_SUCCESS)
        return std::nullopt;
    StoredValue value{type, {}};
    // Low byte first: 6D 00 becomes 0x006D, "m". No zero is trimmed, so the terminators are part
    // of what the tests compare.
    for (DWORD i = 0; i + 1 < size; i += 2)
        value.data.push_back(static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8));
    return value;
}
std::optional<std::u16string> storedList() {
    const auto value = storedValue();
    // A value of another type gives nothing, just like an absent one. Use storedValue() where the
    // two must be told apart.
    if (!value || value->type != REG_MULTI_SZ) return std::nullopt;
    return value->data;
}
// Writes the value as another program would; nothing deletes it.
void storeValue(std::optional<StoredValue> value) {
    // Creates the key if it is not there yet, so a test can run before the program has ever stored
    // anything. A failed ASSERT leaves this function alone; the calling test goes on.
    auto key = kiv::win::registry::createKey(HKEY_CURRENT_USER, kKey, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    if (!value) {
        RegDeleteValueW(key.get(), L"Excluded");
        return;
    }
    // The size is in bytes, two for each unit, and no terminator is added: the caller spells the
    // zeros out. u"mstsc.exe\0\0"s is 11 units, stored as 22 bytes.
    ASSERT_EQ(RegSetValueExW(key.get(), L"Excluded", 0, value->type,
                             reinterpret_cast<const BYTE*>(value->data.data()),
                             static_cast<DWORD>(value->data.size() * 2)),
              ERROR_SUCCESS);
}
void storeList(const std::u16string& data) {
    storeValue(StoredValue{REG_MULTI_SZ, data});
}

// For failure messages: zeros become a visible \0, and other units are cut to one byte, so ASCII
// names stay readable.
std::string printable(const std::optional<std::u16string>& data) {
    if (!data) return "(none)";
    std::string out;
    for (char16_t c : *data) out += c == 0 ? std::string("\\0") : std::string(1, static_cast<char>(c));
    return out;
}

// A visible top-level window of this test's own process: the program the picker offers as this test's.
class OwnWindow {
  public:
    OwnWindow() {
        // STATIC is a class the system registers itself, so none has to be registered here. The
        // window must be visible to be offered by the picker, and it must live as long as the
        // picker is in use.
        window_ = CreateWindowExW(0, L"STATIC", L"KivExclude test window", WS_POPUP | WS_VISIBLE | WS_BORDER,
                                  16, 16, 160, 60, nullptr, nullptr, nullptr, nullptr);
    }
    ~OwnWindow() { DestroyWindow(window_); }
    explicit operator bool() const { return window_ != nullptr; }

  private:
    HWND window_ = nullptr;
};

// EnumChildWindows' search for a control by its number, at any depth.
struct ControlSearch {
    int id;
    HWND found;
};
// Returning FALSE ends the enumeration at the first match. When no child has the number, found
// stays null.
BOOL CALLBACK findControl(HWND child, LPARAM param) {
    auto* search = reinterpret_cast<ControlSearch*>(param);
    if (GetDlgCtrlID(child) != search->id) return TRUE;
    search->found = child;
    return FALSE;
}

// The visible windows of a class that belong to one process.
std::vector<HWND> windowsOf(DWORD pid, const wchar_t* className) {
    std::vector<HWND> found;
    // Walks the top-level windows, each search starting after the window found last. A window that
    // vanishes meanwhile ends the walk early, which is why callers that wait for a window ask
    // again in waitUntil.
    for (HWND w = FindWindowExW(nullptr, nullptr, className, nullptr); w;
         w = FindWindowExW(nullptr, w, className, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(w, &owner);
        if (owner == pid && IsWindowVisible(w)) found.push_back(w);
    }
    return found;
}

// Works on the real settings key of the current user, so the stored value is saved before each
// test and put back after it. start() fills program_ and dialog_, which control() and the tests
// then rely on; own_ stays visible for the whole test, so the picker has something to offer.
class KivExcludeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(own_);
        original_ = storedValue();
    }
    void TearDown() override {
        // The program is asked to end before the saved value goes back, so that the restored value
        // is written after the program's last change. Tests that never call start(), or have
        // closed the window themselves, skip this step.
        if (program_ && program_.running()) {
            PostMessageW(dialog_, WM_CLOSE, 0, 0);
            program_.waitExit(10s);
        }
        storeValue(original_);
    }

    // Starts KivExclude and waits for its window.
    void start(const std::string& arguments = "") {
        program_ = ChildProcess::start(siblingProgram("KivExclude.exe"), arguments);
        ASSERT_TRUE(program_);
        dialog_ = dialogOf(L"KivExclude");
        ASSERT_NE(dialog_, nullptr) << "KivExclude showed no window";
    }
    // A visible window of the given class of the program's process.
    HWND dialogOf(const wchar_t* className) {
        HWND found = nullptr;
        waitUntil([&] {
            const auto windows = windowsOf(program_.pid(), className);
            return (found = windows.empty() ? nullptr : windows.front()) != nullptr;
        });
        return found;
    }
    // #32770 is the system's class for dialogs. The main window has a class of its own, so the two
    // are not mixed up.
    HWND picker() { return dialogOf(L"#32770"); }
    // A control of the window's pages, by its number.
    HWND control(int id) const {
        ControlSearch search{id, nullptr};
        EnumChildWindows(dialog_, &findControl, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    // In screen coordinates, like rowOf(), since the clicks are made on the screen and not sent to
    // a window.
    static POINT centreOf(HWND window) {
        RECT rect{};
        GetWindowRect(window, &rect);
        return {(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    }
    // The middle of a list's row, from its row height and first visible row: no pointer crosses processes.
    static POINT rowOf(HWND list, int index) {
        const auto height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
        const auto top = static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0));
        // With rows 20 high and row 1 on top, row 3 is clicked at (3 - 1) * 20 + 10 = 50. A row
        // scrolled out of view would give a point outside the list.
        POINT at{24, (index - top) * height + height / 2};
        ClientToScreen(list, &at);
        return at;
    }
    static LRESULT count(HWND list) { return SendMessageW(list, LB_GETCOUNT, 0, 0); }
    static int selected(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETCURSEL, 0, 0)); }
    static std::wstring row(HWND list, int index) {
        // LB_GETTEXT takes no buffer size, so a row's text has to stay under 300 characters. The
        // system carries the text across from the other process.
        wchar_t text[300] = {};
        SendMessageW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(text));
        return text;
    }

    // "Add a running program…", then this test's program in the picker and "Add".
    void addThisTest() {
        clickAt(centreOf(control(kAddRunning)));
        const HWND pick = picker();
        ASSERT_NE(pick, nullptr) << "no picker";
        const HWND programs = GetDlgItem(pick, kList);
        const auto index =
            static_cast<int>(SendMessageW(programs, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                          reinterpret_cast<LPARAM>(L"kivexclude_test.exe")));
        ASSERT_GE(index, 0) << count(programs) << " programs offered, none this test's";
        clickAt(rowOf(programs, index));
        // A click is only queued when it is sent. "Add" acts on the selected row, so the selection
        // must have arrived before the button is pressed.
        ASSERT_TRUE(waitUntil([&] { return selected(programs) == index; }));
        clickAt(centreOf(GetDlgItem(pick, IDOK)));
        ASSERT_TRUE(waitUntil([&] { return !IsWindow(pick); })) << "the picker stays";
    }

    OwnWindow own_;
    std::optional<StoredValue> original_;
    ChildProcess program_;
    HWND dialog_ = nullptr;
};

TEST_F(KivExcludeTest, AddsARunningProgramAndRemovesNamesInTheSettingsKey) {
    // Stored before the start, because the window fills its list when it opens.
    storeList(u"mstsc.exe\0\0"s);
    start();
    EXPECT_EQ(textOf(dialog_), japanese() ? L"Kiv のオプション" : L"Kiv options");
    const HWND add = control(kAddRunning), remove = control(kRemove);
    EXPECT_EQ(textOf(add), japanese() ? L"実行中のプログラムを追加…" : L"Add a running program…");
    EXPECT_EQ(textOf(remove), japanese() ? L"削除" : L"Remove");
    const HWND list = control(kList);
    ASSERT_TRUE(list && IsWindowVisible(list)) << "the window opens on the programs";
    ASSERT_EQ(count(list), 1);
    EXPECT_EQ(row(list, 0), L"mstsc.exe");

    // The picker offers this test's program, and not KivExclude itself.
    clickAt(centreOf(add));
    const HWND pick = picker();
    ASSERT_NE(pick, nullptr) << "no picker";
    EXPECT_EQ(textOf(pick), japanese() ? L"実行中のプログラム" : L"Running programs");
    EXPECT_EQ(SendMessageW(GetDlgItem(pick, kList), LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(L"KivExclude.exe")),
              LB_ERR)
        << "KivExclude offers itself";
    clickAt(centreOf(GetDlgItem(pick, IDCANCEL)));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(pick); }));
    addThisTest();
    // The write happens in another process, so the value is polled. The new name goes after the
    // one already there.
    ASSERT_TRUE(waitUntil([&] { return storedList() == u"mstsc.exe\0kivexclude_test.exe\0\0"s; }))
        << printable(storedList());
    EXPECT_EQ(count(list), 2);
    EXPECT_EQ(selected(list), 1) << "the added name is selected";

    // "Remove" on the first row, then on the one left: the value goes.
    clickAt(rowOf(list, 0));
    // "Remove" works on the selection, which is still on row 1 after the adding. Without this wait
    // the wrong name could go.
    ASSERT_TRUE(waitUntil([&] { return selected(list) == 0; }));
    clickAt(centreOf(remove));
    ASSERT_TRUE(waitUntil([&] { return storedList() == u"kivexclude_test.exe\0\0"s; }));
    clickAt(rowOf(list, 0));
    clickAt(centreOf(remove));
    ASSERT_TRUE(waitUntil([&] { return count(list) == 0; }));
    // Asks for the value itself, since storedList() would also give nothing for a value of another
    // type.
    EXPECT_FALSE(storedValue()) << "an empty list leaves no value";
    EXPECT_FALSE(IsWindowEnabled(remove)) << "nothing left to remove";

    // A list that another program writes meanwhile stays: closing writes nothing.
    storeList(u"KIVEXCLUDE_TEST.EXE\0\0"s);
    clickAt(centreOf(GetDlgItem(dialog_, IDCANCEL)));
    EXPECT_EQ(program_.waitExit(10s), DWORD{0});
    EXPECT_EQ(storedList(), u"KIVEXCLUDE_TEST.EXE\0\0"s) << "closing writes nothing";
}

// Another program changes the value while the window is open, and the value holds strings the window does
// not show (a full path, names after an empty string): each change is made to the value as it is then.
TEST_F(KivExcludeTest, AChangeKeepsWhatAnotherProgramWroteAndWhatTheWindowDoesNotShow) {
    storeList(u"mstsc.exe\0\0"s);
    start();
    const HWND list = control(kList);
    ASSERT_EQ(count(list), 1);

    // Written behind the window's back: it still shows one row while the value holds four names.
    // The full path and the name after the empty string are the ones it does not show.
    storeList(u"mstsc.exe\0C:\\Tools\\cad.exe\0other.exe\0\0later.exe\0\0"s);
    addThisTest();
    // The new name goes in front of the empty string, at the end of the part the window shows.
    // Behind it, the name would be hidden like later.exe.
    const std::u16string added =
        u"mstsc.exe\0C:\\Tools\\cad.exe\0other.exe\0kivexclude_test.exe\0\0later.exe\0\0"s;
    ASSERT_TRUE(waitUntil([&] { return storedList() == added; })) << printable(storedList());
    // Three rows for five stored names. Row 1 is other.exe although it is third in the value, so a
    // row number is no position in the stored list.
    ASSERT_EQ(count(list), 3) << "the window shows what it wrote";
    EXPECT_EQ(row(list, 1), L"other.exe");

    storeList(u"mstsc.exe\0C:\\Tools\\cad.exe\0other.exe\0kivexclude_test.exe\0third.exe\0\0later.exe\0\0"s);
    clickAt(rowOf(list, 0));
    ASSERT_TRUE(waitUntil([&] { return selected(list) == 0; }));
    clickAt(centreOf(control(kRemove)));
    ASSERT_TRUE(waitUntil([&] {
        return storedList() ==
               u"C:\\Tools\\cad.exe\0other.exe\0kivexclude_test.exe\0third.exe\0\0later.exe\0\0"s;
    })) << printable(storedList());
    // Still three: mstsc.exe has gone and third.exe, unknown to the window until this change, has
    // come in.
    EXPECT_EQ(count(list), 3);
}

// A value the window cannot read whole is never replaced: the page says so and offers no change.
TEST_F(KivExcludeTest, AListItCannotReadStaysAsItIsAndThePageSaysSo) {
    struct Case {
        const char* what;
        StoredValue value;
    };
    // The first value is well formed but has a string of 614,400 characters, over 1.2 million
    // bytes. It begins with a readable name, yet the page must show no rows rather than a part of
    // the list. The second has the wrong type.
    const Case cases[] = {
        {"larger than any list", {REG_MULTI_SZ, u"vlc.exe\0"s + std::u16string(600 * 1024, u'x') + u"\0\0"s}},
        {"not a list", {REG_SZ, u"vlc.exe\0"s}},
    };
    for (const auto& c : cases) {
        storeValue(c.value);
        start();
        const HWND status = control(kListStatus);
        EXPECT_TRUE(IsWindowVisible(status)) << c.what;
        EXPECT_EQ(
            textOf(status),
            japanese()
                ? L"保存されている一覧を読み取れませんでした。一覧を失わないように、ここでは変更できません。"
                : L"The stored list could not be read. So that it is not lost, it cannot be changed here.")
            << c.what;
        EXPECT_EQ(count(control(kList)), 0) << c.what;
        EXPECT_FALSE(IsWindowEnabled(control(kAddRunning))) << c.what;
        // The button is disabled, so this click must do nothing. If it opened a picker, the close
        // that follows would not end the program.
        clickAt(centreOf(control(kAddRunning)));
        PostMessageW(dialog_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.waitExit(10s), DWORD{0}) << c.what << ": a picker kept it open";
        // Type and data are both compared, so the same text written back as another type would
        // fail too.
        EXPECT_EQ(storedValue(), c.value) << c.what;
    }
}

// Two starts at the same moment, again and again: one window, whichever start shows it.
TEST_F(KivExcludeTest, TwoStartsAtOnceGiveOneWindow) {
    // Which start wins depends on timing, so one round proves little. Each round closes its window
    // and waits for the end, which lets the next begin with no program running.
    for (int round = 0; round < 5; ++round) {
        ChildProcess first = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
        ChildProcess second = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(waitUntil([&] { return !first.running() || !second.running(); }))
            << "round " << round << ": both run";
        // Either start may be the one that ends, so the two are told apart only now, by who is
        // still running.
        ChildProcess& ended = first.running() ? second : first;
        ChildProcess& running = first.running() ? first : second;
        EXPECT_EQ(ended.waitExit(1s), DWORD{0}) << "round " << round;
        HWND window = nullptr;
        // The survivor may not have shown its window yet, so this waits for exactly one.
        ASSERT_TRUE(waitUntil([&] {
            const auto windows = windowsOf(running.pid(), L"KivExclude");
            return windows.size() == 1 && (window = windows.front()) != nullptr;
        })) << "round "
            << round;
        // waitExit gives nothing while the program runs. This catches a survivor that shows a
        // window and then ends as well.
        EXPECT_FALSE(running.waitExit(200ms)) << "round " << round << ": the window's start ended";
        PostMessageW(window, WM_CLOSE, 0, 0);
        EXPECT_EQ(running.waitExit(10s), DWORD{0}) << "round " << round;
    }
}

TEST_F(KivExcludeTest, ASecondStartShowsTheFirstAndEnds) {
    start();
    ChildProcess second = ChildProcess::start(siblingProgram("KivExclude.exe"), "");
    // The second start ends with 0: finding a window already open is no error.
    EXPECT_EQ(second.waitExit(10s), DWORD{0});
    EXPECT_TRUE(program_.running());
}

// The page a start names ("/page:", as the installer's last page starts it), as the user sees it: its tab
// selected and its own first text shown, the other pages' hidden. A second start that names a page turns
// the running window to it.
TEST_F(KivExcludeTest, OpensOnThePageItsCommandLineNamesAndASecondStartTurnsToIt) {
    // What identifies a page: its place among the tabs, counted from 0, the number of its first
    // text, and that text in both languages.
    struct Page {
        int tab;
        int firstText;
        const wchar_t* english;
        const wchar_t* japanese;
    };
    const Page programs{
        0, kIntro,
        L"High-speed scrolling does not start over the windows of these programs. The wheel "
        L"works there as usual.",
        L"次のプログラムのウィンドウの上では、高速スクロールが始まりません。ホイールはふだんどおりに"
        L"働きます。"};
    const Page settings{1, kSwitch, L"Use high-speed scrolling", L"高速スクロール機能を有効にする"};
    const Page mice{
        2, kMiceIntro,
        L"Check the mice that get high-speed and horizontal scrolling. Kiv's own mice are always "
        L"on. The mouse you are moving now is highlighted.",
        L"高速スクロールと横スクロールを使うマウスにチェックを付けます。Kiv 専用のマウスは常にオンで"
        L"す。いま動かしているマウスの行が強調表示されます。"};
    // True only if the tab, the visible texts and the wording all agree. That makes it fit for
    // polling: a page half turned, with two first texts visible or none, gives false.
    const auto shows = [&](const Page& page) {
        if (SendMessageW(control(kTabs), TCM_GETCURSEL, 0, 0) != page.tab) return false;
        // IsWindowVisible returns a BOOL, so it is turned into a true bool by the test against
        // FALSE before it is compared with another bool.
        for (const Page* other : {&programs, &settings, &mice})
            if ((IsWindowVisible(control(other->firstText)) != FALSE) != (other == &page)) return false;
        return textOf(control(page.firstText)) == (japanese() ? page.japanese : page.english);
    };
    // The argument is taken in any letter case, and a start without one opens on the programs, the
    // same as /page:programs.
    const std::pair<const char*, const Page*> starts[] = {
        {"/page:mice", &mice}, {"/PAGE:Settings", &settings}, {"/page:programs", &programs}, {"", &programs}};
    for (const auto& [arguments, page] : starts) {
        start(arguments);
        EXPECT_EQ(textOf(dialog_), japanese() ? L"Kiv のオプション" : L"Kiv options") << arguments;
        EXPECT_TRUE(waitUntil([&] { return shows(*page); }))
            << arguments << ": tab " << SendMessageW(control(kTabs), TCM_GETCURSEL, 0, 0);
        // Each window has to end before the next start, which would otherwise turn this one and
        // leave.
        PostMessageW(dialog_, WM_CLOSE, 0, 0);
        EXPECT_EQ(program_.waitExit(10s), DWORD{0}) << arguments;
    }

    start();
    ASSERT_TRUE(waitUntil([&] { return shows(programs); }));
    // runToEnd gives the exit code of the second start, which must be over before the first window
    // is looked at.
    EXPECT_EQ(runToEnd(siblingProgram("KivExclude.exe"), "/page:mice", 10s), DWORD{0});
    EXPECT_TRUE(waitUntil([&] { return shows(mice); })) << "the running window did not turn to the mice";
    EXPECT_EQ(runToEnd(siblingProgram("KivExclude.exe"), "", 10s), DWORD{0});
    // The wait is meant to fail: for 300 ms the page must not leave the mice. A single look could
    // come before a late turn.
    EXPECT_FALSE(waitUntil([&] { return !shows(mice); }, 300ms)) << "a start without a page turned it";
    EXPECT_EQ(windowsOf(program_.pid(), L"KivExclude").size(), 1u);
}

// A command line it does not take: a box with the program's title says which argument and gives the usage,
// no window opens, and the exit code is 2; "/?" gives the usage alone, with 0.
TEST_F(KivExcludeTest, ACommandLineItDoesNotTakeIsNamedInABoxAndOpensNothing) {
    const std::wstring usage = japanese() ? L"使い方: KivExclude [/page:programs | /page:settings | "
                                            L"/page:mice | /?]\r\n\r\n/page: オプション "
                                            L"ウィンドウをそのページ (使わないプログラム、設定、マウス) "
                                            L"で開きます。ウィンドウが開いているときは、"
                                            L"そのページに切り替えます。\r\n/?: この説明を表示します。"
                                          : L"Usage: KivExclude [/page:programs | /page:settings | "
                                            L"/page:mice | /?]\r\n\r\n/page: opens the "
                                            L"options window on that page (Programs, Settings, Mice); while "
                                            L"the window is open, it turns to "
                                            L"that page.\r\n/?: shows this text.";
    // The two texts hold just the part in front of the usage, so "/?" has them empty and expects
    // the usage alone.
    struct Case {
        const char* arguments;
        const wchar_t* english;
        const wchar_t* japanese;
        DWORD exitCode;
    };
    // In the fourth case both arguments are good by themselves; the second is named because one is
    // the limit.
    for (const auto& c :
         {Case{"/page:mouse", L"Unknown argument: \"/page:mouse\"\r\n\r\n",
               L"不明な引数です: \"/page:mouse\"\r\n\r\n", 2},
          Case{"/page:", L"Unknown argument: \"/page:\"\r\n\r\n", L"不明な引数です: \"/page:\"\r\n\r\n", 2},
          Case{"--help", L"Unknown argument: \"--help\"\r\n\r\n", L"不明な引数です: \"--help\"\r\n\r\n", 2},
          Case{"/page:mice /page:settings",
               L"One argument at most: \"/page:settings\" is one too many.\r\n\r\n",
               L"引数は一つまでです: \"/page:settings\" は余分です。\r\n\r\n", 2},
          Case{"/?", L"", L"", 0}}) {
        // Held in a local variable instead of going through start(), which would wait for a main
        // window that must not appear here.
        ChildProcess refused = ChildProcess::start(siblingProgram("KivExclude.exe"), c.arguments);
        ASSERT_TRUE(refused) << c.arguments;
        HWND box = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto boxes = messageBoxesOf(refused.pid());
            return (box = boxes.empty() ? nullptr : boxes.front()) != nullptr;
        })) << c.arguments
            << ": no box";
        EXPECT_EQ(textOf(box), japanese() ? L"Kiv のオプション" : L"Kiv options") << c.arguments;
        EXPECT_EQ(messageBoxText(box), (japanese() ? c.japanese : c.english) + usage) << c.arguments;
        EXPECT_TRUE(windowsOf(refused.pid(), L"KivExclude").empty()) << c.arguments << ": a window opened";
        // Answers the box as its OK button would. The program then ends, and its exit code can be
        // read.
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        EXPECT_EQ(refused.waitExit(10s), c.exitCode) << c.arguments;
    }
}

// Runs each screenshot test once per DPI value. COM is started before the base fixture's set-up
// and ended after its tear-down, so it is there for the whole test.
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

TEST_P(ScreenshotTest, ThePagesAndThePickerAtTheirSizes) {
    const unsigned dpi = GetParam();
    const fs::path folder = screenshotFolder();
    fs::create_directories(folder);
    storeList(u"mstsc.exe\0acad.exe\0vlc.exe\0\0"s);
    {
        DisplaySettings display(dpi);
        start();
    }
    // The condition is never true, so this is a plain pause of half a second that gives the window
    // time to paint. The same form is used before the other pictures.
    waitUntil([] { return false; }, 500ms);
    const std::wstring suffix = std::to_wstring(dpi) + L"dpi.png";
    const Capture list = captureWindow(dialog_);
    EXPECT_TRUE(savePng(list, folder / (L"KivExclude-list-" + suffix)));
    // An unpainted window would have one colour or a few, so counting the colours tells a picture
    // from an empty frame.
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

    // The settings page, by the arrow key on the tabs, and back.
    const HWND tabs = GetDlgItem(dialog_, kTabs);
    // Posted to the tab control itself, so the test does not depend on which control has the
    // focus.
    PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_TRUE(
        waitUntil([&] { return IsWindowVisible(control(1104)) && !IsWindowVisible(control(kList)); }));
    waitUntil([] { return false; }, 300ms);
    const Capture settings = captureWindow(dialog_);
    EXPECT_TRUE(savePng(settings, folder / (L"KivExclude-settings-" + suffix)));
    EXPECT_GT(settings.colours({0, 0, settings.width, settings.height}), 8u) << "a blank or flat image";

    // The mice page, with Wine's virtual mouse by its name.
    constexpr int kMiceList = 1204;
    PostMessageW(tabs, WM_KEYDOWN, VK_RIGHT, 0);
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(control(kMiceList)) != FALSE; }));
    OtherListView mice(control(kMiceList));
    ASSERT_TRUE(mice);
    // Polled, because the page can be visible before its rows are filled in.
    EXPECT_TRUE(waitUntil([&] { return mice.find(L"Wine HID mouse") >= 0; }))
        << "Wine's virtual mouse is not listed by its name";
    // Without a position for the row on the screen there is nothing to measure, and the height
    // check is skipped.
    if (const auto row = mice.rowOnScreen(0)) {
        EXPECT_GE(row->bottom - row->top, MulDiv(13, static_cast<int>(dpi), 96))
            << "a row lower than its box";
    }
    waitUntil([] { return false; }, 300ms);
    const Capture micePage = captureWindow(dialog_);
    EXPECT_TRUE(savePng(micePage, folder / (L"KivExclude-mice-" + suffix)));
    EXPECT_GT(micePage.colours({0, 0, micePage.width, micePage.height}), 8u) << "a blank or flat image";
    for (const auto& misfit : textsThatDoNotFit(dialog_, L"MS Shell Dlg 2", 9))
        ADD_FAILURE() << "the mice page: " << misfit;
    // Two steps to the left lead from the mice over the settings back to the programs, whose
    // button opens the picker.
    PostMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    PostMessageW(tabs, WM_KEYDOWN, VK_LEFT, 0);
    ASSERT_TRUE(waitUntil([&] { return IsWindowVisible(control(kList)) != FALSE; }));

    clickAt(centreOf(control(kAddRunning)));
    const HWND pick = picker();
    ASSERT_NE(pick, nullptr);
    waitUntil([] { return false; }, 500ms);
    const HWND programs = GetDlgItem(pick, kList);
    // An icon is 16 pixels at 96 DPI, and MulDiv(16, 144, 96) makes it 24 at 144 DPI.
    EXPECT_GE(SendMessageW(programs, LB_GETITEMHEIGHT, 0, 0), MulDiv(16, static_cast<int>(dpi), 96))
        << "a row lower than its icon";
    const Capture picked = captureWindow(pick);
    EXPECT_TRUE(savePng(picked, folder / (L"KivExclude-picker-" + suffix)));
    // A higher bar than for the pages, because the icons bring colours of their own.
    EXPECT_GT(picked.colours({0, 0, picked.width, picked.height}), 16u) << "no icons, no text";
    for (const auto& misfit : textsThatDoNotFit(pick, L"MS Shell Dlg 2", 9))
        ADD_FAILURE() << "the picker: " << misfit;
    clickAt(centreOf(GetDlgItem(pick, IDCANCEL)));
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(pick); }));
    // The names also keep the order they were stored in, which is not alphabetical, so a value
    // sorted and written back would fail.
    EXPECT_EQ(storedList(), u"mstsc.exe\0acad.exe\0vlc.exe\0\0"s) << "cancel adds nothing";
}

// 96 comes first because the 144 DPI run compares its width with the one measured there.
INSTANTIATE_TEST_SUITE_P(Dpi, ScreenshotTest, ::testing::Values(96u, 144u));

}  // namespace
