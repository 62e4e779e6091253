/*
 * Opens real windows and checks that their messages arrive at the C++ instance behind them, in
 * both the wide and the ANSI variant. The recording window notes creation, pings and destruction
 * in public fields, which the tests read afterwards. The last two tests cover the ends of the
 * link: the window destroyed before its instance, and the instance before its window.
 */
#include "win/window_base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <vector>
#include "win/testing/wait.h"

using namespace kiv::win;

namespace {

constexpr UINT kPing = WM_APP + 7;

using kiv::win::testing::waitUntil;

class RecordingWindow : public WindowBase {
  public:
    static constexpr wchar_t kClassW[] = L"KivTestRecordingW";
    static constexpr char kClassA[] = "KivTestRecordingA";

    // Every test calls this. When the classes already exist in the process the registration fails
    // without harm and the earlier ones serve, so the results are not checked.
    static void registerClasses() {
        WNDCLASSEXW wide{};
        wide.cbSize = sizeof wide;
        wide.lpfnWndProc = &WindowBase::procedureW;
        wide.hInstance = GetModuleHandleW(nullptr);
        wide.lpszClassName = kClassW;
        RegisterClassExW(&wide);
        WNDCLASSEXA ansi{};
        ansi.cbSize = sizeof ansi;
        ansi.lpfnWndProc = &WindowBase::procedureA;
        ansi.hInstance = GetModuleHandleA(nullptr);
        ansi.lpszClassName = kClassA;
        RegisterClassExA(&ansi);
    }

    bool openWide() { return createW(0, kClassW, L"recording", WS_OVERLAPPED, 0, 0, 10, 10) != nullptr; }
    bool openAnsi() { return createA(0, kClassA, "recording", WS_OVERLAPPED, 0, 0, 10, 10) != nullptr; }

    struct Ping {
        WPARAM wp;
        LPARAM lp;
    };
    std::vector<Ping> pings;
    bool created = false;
    bool destroyed = false;

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_CREATE:
                return onCreate();
            case kPing:
                return onPing(wp, lp);
            case WM_DESTROY:
                return onDestroy();
            default:
                // Creation depends on this: WM_NCCREATE also comes through here, and a window
                // whose handler answers it with 0 is not created.
                return defaultProcedure(msg, wp, lp);
        }
    }

  private:
    LRESULT onCreate() {
        // Notes whether the handle was already stored when WM_CREATE came, not merely that the
        // message came.
        created = hwnd() != nullptr;
        return 0;
    }
    LRESULT onPing(WPARAM wp, LPARAM lp) {
        pings.push_back({wp, lp});
        return 0;
    }
    LRESULT onDestroy() {
        destroyed = true;
        return 0;
    }
};

TEST(WindowBase, WideWindowReceivesPostedMessageInItsHandler) {
    RecordingWindow::registerClasses();
    RecordingWindow window;
    ASSERT_TRUE(window.openWide());
    EXPECT_TRUE(window.created) << "the instance is attached before WM_CREATE";

    ASSERT_TRUE(PostMessageW(window.hwnd(), kPing, 0x1234, -5));
    // A posted message reaches the handler only when this thread dispatches it, so the test waits
    // for the effect instead of checking at once.
    ASSERT_TRUE(waitUntil([&] { return !window.pings.empty(); }));
    EXPECT_EQ(window.pings[0].wp, WPARAM{0x1234});
    EXPECT_EQ(window.pings[0].lp, LPARAM{-5});
}

TEST(WindowBase, AnsiWindowFoundByClassAndTitleReceivesPostedMessage) {
    RecordingWindow::registerClasses();
    RecordingWindow window;
    ASSERT_TRUE(window.openAnsi());
    HWND found = FindWindowA(RecordingWindow::kClassA, "recording");
    ASSERT_EQ(found, window.hwnd());
    ASSERT_TRUE(PostMessageA(found, kPing, 1, 2));
    ASSERT_TRUE(waitUntil([&] { return !window.pings.empty(); }));
    EXPECT_EQ(window.pings[0].wp, WPARAM{1});
}

TEST(WindowBase, DestroyedWindowDetachesFromItsInstance) {
    RecordingWindow::registerClasses();
    RecordingWindow window;
    ASSERT_TRUE(window.openWide());
    HWND hwnd = window.hwnd();
    // DestroyWindow sends WM_DESTROY and WM_NCDESTROY before it returns, so the checks below need
    // no waiting.
    ASSERT_TRUE(DestroyWindow(hwnd));
    EXPECT_TRUE(window.destroyed);
    EXPECT_EQ(window.hwnd(), nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
}

TEST(WindowBase, InstanceGoingAwayDestroysItsWindow) {
    RecordingWindow::registerClasses();
    // Declared outside the block, so that the handle can still be examined when the instance is
    // gone.
    HWND hwnd = nullptr;
    {
        RecordingWindow window;
        ASSERT_TRUE(window.openWide());
        hwnd = window.hwnd();
    }
    EXPECT_FALSE(IsWindow(hwnd));
}

}  // namespace
