/*
 * Runs a modal dialog from a template built in memory and checks that its messages reach the
 * object that started it. No user is needed: the dialog sends itself one message while it
 * initializes and posts a second, which the modal loop delivers later and which ends the dialog
 * with the code it carries.
 */
#include "win/dialog_base.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

using namespace kiv::win;

namespace {

constexpr UINT kAsk = WM_APP + 1;
constexpr UINT kFinish = WM_APP + 2;

// An in-memory template of an empty, hidden dialog.
struct alignas(4) EmptyTemplate {
    DLGTEMPLATE header{WS_POPUP, 0, 0, 0, 0, 100, 50};
    WORD menu = 0;
    WORD windowClass = 0;
    wchar_t title[6] = L"probe";
};

class ProbeDialog : public DialogBase {
  public:
    HWND seenAtInit = nullptr;
    LRESULT answer = 0;
    WPARAM finishedWith = 0;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM) noexcept override {
        switch (msg) {
            case WM_INITDIALOG:
                return onInitDialog();
            case kAsk:
                return handled(77);
            case kFinish:
                return onFinish(wp);
            default:
                return FALSE;
        }
    }

  private:
    INT_PTR onInitDialog() {
        seenAtInit = hwnd();
        // The return value is the message result of the dialog, not the TRUE or FALSE of its
        // procedure, so 77 arrives only if handled() passes it on.
        answer = SendMessageW(hwnd(), kAsk, 0, 0);
        // Posted, so that the dialog ends from its modal loop, after WM_INITDIALOG has returned.
        PostMessageW(hwnd(), kFinish, 42, 0);
        return TRUE;
    }
    INT_PTR onFinish(WPARAM code) {
        finishedWith = code;
        EndDialog(hwnd(), static_cast<INT_PTR>(code));
        return TRUE;
    }
};

TEST(DialogBase, RunsModallyAndRoutesMessagesToTheInstance) {
    EmptyTemplate dialogTemplate;
    ProbeDialog dialog;
    EXPECT_EQ(dialog.runModal(GetModuleHandleW(nullptr), &dialogTemplate.header), 42);
    EXPECT_NE(dialog.seenAtInit, nullptr);
    EXPECT_EQ(dialog.answer, 77);
    EXPECT_EQ(dialog.finishedWith, 42u);
    EXPECT_EQ(dialog.hwnd(), nullptr);  // forgotten with the window
}

TEST(DialogBase, AMissingTemplateEndsAtOnce) {
    ProbeDialog dialog;
    EXPECT_EQ(dialog.runModal(GetModuleHandleW(nullptr), 4711), -1);
    EXPECT_EQ(dialog.seenAtInit, nullptr);
}

}  // namespace
