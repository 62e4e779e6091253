// KivResume as a program: this test owns the outside program's window and look-alikes of it, starts the
// relay, delivers power events to the relay window as the system does, and records what reaches each window.
// Classes, titles, texts and message numbers are the ones the other programs and the user see, written out.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "relay/power_relay.h"
#include "win/handles.h"
#include "win/module_path.h"
#include "win/testing/start_process.h"
#include "win/testing/wait.h"
#include "win/window_base.h"

namespace fs = std::filesystem;
using namespace kiv::relay;
using namespace std::chrono_literals;

namespace {

constexpr wchar_t kRelayWindowClass[] = L"conStandyByPWR";
constexpr UINT kCancelNoticeMessage = 1570;
constexpr WPARAM kSuspendEvent = 4, kResumeSuspendEvent = 7, kResumeAutomaticEvent = 18;
constexpr WPARAM kOk = 1, kCancel = 2;
const PostedMessage kCancelNoticeFromRelay{1570, 7, 0};

using kiv::win::testing::waitUntil;

// Dispatches what is already queued for this thread.
void drainMessages() {
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
}

// A window of the given class and title that records the application messages it receives.
class RecordingWindow : public kiv::win::WindowBase {
  public:
    std::vector<PostedMessage> received;

    RecordingWindow(const wchar_t* className, const wchar_t* title) {
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = &WindowBase::procedureW;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.lpszClassName = className;
        RegisterClassExW(&windowClass);  // fails harmlessly when the class is already there
        createW(0, className, title, WS_OVERLAPPED, 0, 0, 50, 50);
    }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_POWERBROADCAST:
            case kCancelNoticeMessage:
                return onRecorded(msg, wp, lp);
            default:
                return defaultProcedure(msg, wp, lp);
        }
    }

  private:
    LRESULT onRecorded(UINT msg, WPARAM wp, LPARAM lp) {
        received.push_back({msg, wp, lp});
        return 0;
    }
};

struct RelayProcess {
    kiv::win::unique_handle process;
    DWORD id = 0;
};

RelayProcess startRelay() {
    const fs::path program = fs::path(kiv::win::modulePath()).parent_path() / L"KivResume.exe";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    std::wstring commandLine = L"KivResume.exe";
    RelayProcess relay;
    if (!kiv::win::testing::startProcess("KivResume.exe", [&] {
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  nullptr, &startup, &created);
        })) {
        ADD_FAILURE() << "the relay could not be started: " << GetLastError();
        return relay;
    }
    kiv::win::unique_handle thread(created.hThread);
    relay.process.reset(created.hProcess);
    relay.id = created.dwProcessId;
    return relay;
}

bool hasEnded(const RelayProcess& relay, std::chrono::milliseconds limit) {
    return WaitForSingleObject(relay.process.get(), static_cast<DWORD>(limit.count())) == WAIT_OBJECT_0;
}

BOOL CALLBACK collectRelayWindow(HWND window, LPARAM list) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring_view(name) == kRelayWindowClass)
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

std::vector<HWND> relayWindows() {
    std::vector<HWND> found;
    EnumWindows(&collectRelayWindow, reinterpret_cast<LPARAM>(&found));
    return found;
}

struct BoxSearch {
    HWND owner = nullptr;
    HWND box = nullptr;
};

BOOL CALLBACK findOwnedBox(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    if (std::wstring_view(name) != L"#32770" || GetWindow(window, GW_OWNER) != search->owner) return TRUE;
    search->box = window;
    return FALSE;
}

// A box owned by the given window, as the system's message box makes it.
HWND boxOwnedBy(HWND owner) {
    BoxSearch search{owner};
    EnumWindows(&findOwnedBox, reinterpret_cast<LPARAM>(&search));
    return search.box;
}

std::wstring windowText(HWND window) {
    wchar_t buffer[256] = {};
    GetWindowTextW(window, buffer, 256);
    return buffer;
}

// Each test starts a relay and finds its window; the relay is ended through its OK command afterwards.
class KivResumeTest : public testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(relayWindows().empty()) << "a relay from elsewhere is running";
        relay_ = startRelay();
        ASSERT_TRUE(relay_.process);
        ASSERT_TRUE(
            waitUntil([&] { return (window_ = FindWindowW(kRelayWindowClass, nullptr)) != nullptr; }));
        // One round trip: the relay's dialog loop is running.
        ASSERT_TRUE(deliver(WM_NULL, 0, 0));
    }
    void TearDown() override {
        if (!relay_.process) return;
        if (window_) PostMessageW(window_, WM_COMMAND, kOk, 0);
        if (!hasEnded(relay_, 10s)) {
            ADD_FAILURE() << "the relay did not end on its OK command";
            TerminateProcess(relay_.process.get(), 1);
            WaitForSingleObject(relay_.process.get(), 10000);
        }
    }

    // Sends a message to the relay window as the system does and waits until the relay has handled it;
    // whatever the relay posted to this thread's windows on the way is queued by then.
    bool deliver(UINT msg, WPARAM wp, LPARAM lp, LRESULT* result = nullptr) {
        DWORD_PTR answer = 0;
        const bool done = SendMessageTimeoutW(window_, msg, wp, lp, SMTO_NORMAL, 10000, &answer) != 0;
        if (result) *result = static_cast<LRESULT>(answer);
        return done;
    }

    bool stillRunning() { return !hasEnded(relay_, 0ms) && IsWindow(window_); }

    RelayProcess relay_;
    HWND window_ = nullptr;
};

TEST_F(KivResumeTest, ForwardsSuspendAndResumeWithTheirDataEachTimeAndDropsTheRest) {
    RecordingWindow target(L"TPLX4E08Optdeck", L"Optdeck");
    const LPARAM wide = static_cast<LPARAM>(0x7654'3210'0000'0042);
    struct Case {
        WPARAM code;
        LPARAM data;
        bool forwarded;
    };
    // A repeated event is a new event: the system does send the same one twice (a second suspend attempt,
    // an automatic resume before and after the user's).
    const Case cases[] = {
        {kSuspendEvent, 0, true},
        {kSuspendEvent, 0, true},
        {kResumeSuspendEvent, wide, true},
        {kResumeAutomaticEvent, -7, true},
        {kResumeAutomaticEvent, -7, true},
        {kResumeSuspendEvent, wide, true},
        {0x8013, 0, false},  // PBT_POWERSETTINGCHANGE
        {5, 0, false},
        {10, 0, false},
        {0, 0, false},
        {19, 0, false},
    };
    std::vector<PostedMessage> want;
    for (const auto& c : cases) {
        LRESULT result = -1;
        ASSERT_TRUE(deliver(WM_POWERBROADCAST, c.code, c.data, &result));
        EXPECT_EQ(result, 0) << "event " << c.code;
        if (c.forwarded) want.push_back({0x0218, c.code, c.data});
    }
    drainMessages();
    EXPECT_EQ(target.received, want);
}

TEST_F(KivResumeTest, LookAlikesOfTheTargetReceiveNothing) {
    RecordingWindow otherTitle(L"TPLX4E08Optdeck", L"Optdeck settings");
    RecordingWindow otherClass(L"KivOptdeckLookAlike", L"Optdeck");
    RecordingWindow untitled(L"TPLX4E08Optdeck", L"");
    ASSERT_TRUE(deliver(WM_POWERBROADCAST, kSuspendEvent, 1));

    RecordingWindow target(L"TPLX4E08Optdeck", L"Optdeck");
    ASSERT_TRUE(deliver(WM_POWERBROADCAST, kResumeAutomaticEvent, 2));
    ASSERT_TRUE(deliver(WM_COMMAND, kCancel, 0));
    drainMessages();

    EXPECT_EQ(target.received, (std::vector<PostedMessage>{{0x0218, 18, 2}, kCancelNoticeFromRelay}));
    for (auto* window : {&otherTitle, &otherClass, &untitled}) EXPECT_TRUE(window->received.empty());
}

TEST_F(KivResumeTest, CloseRequestsEscapeAndTheHiddenButtonSendTheCancelNoticeAndTheRelayRuns) {
    RecordingWindow target(L"TPLX4E08Optdeck", L"Optdeck");
    struct Case {
        const char* what;
        UINT msg;
        WPARAM wp;
    };
    for (auto [what, msg, wp] :
         {Case{"close request", WM_CLOSE, 0}, Case{"system close", WM_SYSCOMMAND, SC_CLOSE},
          Case{"Escape", WM_KEYDOWN, VK_ESCAPE}, Case{"postmsg button", WM_COMMAND, kCancel}}) {
        target.received.clear();
        ASSERT_TRUE(PostMessageW(window_, msg, wp, 0));
        EXPECT_TRUE(waitUntil([&] { return !target.received.empty(); })) << what;
        ASSERT_TRUE(deliver(WM_NULL, 0, 0)) << what;
        drainMessages();
        EXPECT_EQ(target.received, std::vector<PostedMessage>{kCancelNoticeFromRelay}) << what;
        EXPECT_TRUE(stillRunning()) << what;
    }
}

TEST_F(KivResumeTest, ACancelWithoutTargetShowsNotFoundAndTheRelayRuns) {
    ASSERT_TRUE(PostMessageW(window_, WM_CLOSE, 0, 0));
    HWND box = nullptr;
    // The box is complete once it shows.
    ASSERT_TRUE(waitUntil([&] { return (box = boxOwnedBy(window_)) != nullptr && IsWindowVisible(box); }));
    EXPECT_EQ(windowText(box), L"");
    EXPECT_EQ(windowText(GetDlgItem(box, 0xFFFF)), L"not find");
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    ASSERT_TRUE(waitUntil([&] { return !IsWindow(box); }));

    RecordingWindow target(L"TPLX4E08Optdeck", L"Optdeck");
    ASSERT_TRUE(deliver(WM_POWERBROADCAST, kSuspendEvent, 3));
    drainMessages();
    EXPECT_EQ(target.received, (std::vector<PostedMessage>{{0x0218, 4, 3}}));
    EXPECT_TRUE(stillRunning());
}

TEST_F(KivResumeTest, ASecondStartEndsAtOnceWithoutAWindow) {
    RelayProcess second = startRelay();
    ASSERT_TRUE(second.process);
    ASSERT_TRUE(hasEnded(second, 10s));
    DWORD exitCode = 1;
    GetExitCodeProcess(second.process.get(), &exitCode);
    EXPECT_EQ(exitCode, 0u);
    EXPECT_EQ(relayWindows(), std::vector<HWND>{window_});
    EXPECT_TRUE(stillRunning());
}

// Two starts at the same moment, as a logon and the user or two launchers make them, again and again: one
// relay, whichever start it is.
TEST(KivResume, TwoStartsAtOnceGiveOneRelay) {
    ASSERT_TRUE(relayWindows().empty()) << "a relay from elsewhere is running";
    for (int round = 0; round < 5; ++round) {
        RelayProcess starts[] = {startRelay(), startRelay()};
        // A failed round leaves no relay behind for the tests after it.
        struct EndLeftOver {
            RelayProcess* starts;
            ~EndLeftOver() {
                for (int i = 0; i < 2; ++i)
                    if (starts[i].process && !hasEnded(starts[i], 0ms)) {
                        TerminateProcess(starts[i].process.get(), 1);
                        WaitForSingleObject(starts[i].process.get(), 10000);
                    }
            }
        } endLeftOver{starts};
        ASSERT_TRUE(starts[0].process && starts[1].process);
        ASSERT_TRUE(waitUntil([&] { return hasEnded(starts[0], 0ms) || hasEnded(starts[1], 0ms); }))
            << "round " << round << ": both run";
        const RelayProcess& running = hasEnded(starts[0], 0ms) ? starts[1] : starts[0];
        HWND window = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            const auto windows = relayWindows();
            return windows.size() == 1 && (window = windows.front()) != nullptr;
        })) << "round "
            << round << ": " << relayWindows().size() << " relay windows";
        DWORD owner = 0;
        GetWindowThreadProcessId(window, &owner);
        EXPECT_EQ(owner, running.id) << "round " << round;
        EXPECT_FALSE(hasEnded(running, 200ms)) << "round " << round << ": the relay ended";
        PostMessageW(window, WM_COMMAND, kOk, 0);
        EXPECT_TRUE(hasEnded(running, 10s)) << "round " << round;
        EXPECT_TRUE(relayWindows().empty()) << "round " << round;
    }
}

TEST_F(KivResumeTest, TheWindowIsAHiddenToolWindowAndStaysHiddenWhateverHappensToIt) {
    EXPECT_EQ(windowText(window_), L"conStandyByPWR");
    const LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);

    auto expectHidden = [&](const char* after) {
        ASSERT_TRUE(deliver(WM_NULL, 0, 0));
        RECT rect{1, 1, 1, 1};
        GetWindowRect(window_, &rect);
        EXPECT_FALSE(IsWindowVisible(window_)) << after;
        EXPECT_EQ(rect.left, 0) << after;
        EXPECT_EQ(rect.top, 0) << after;
        EXPECT_EQ(rect.right, 0) << after;
        EXPECT_EQ(rect.bottom, 0) << after;
    };
    expectHidden("start");
    ShowWindow(window_, SW_SHOWNORMAL);
    expectHidden("show");
    SetWindowPos(window_, HWND_TOP, 100, 120, 400, 300, SWP_SHOWWINDOW);
    expectHidden("move and show");
    MoveWindow(window_, 30, 40, 200, 100, TRUE);
    expectHidden("move");
    EXPECT_TRUE(stillRunning());
}

}  // namespace
