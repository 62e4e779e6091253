// Nelvix.dll as a program loads it at run time: by its export number 2, against the devices Wine presents
// (its virtual HID mouse and keyboard), with device notifications delivered to the library's window as the
// system sends them. Every test ends the registration and unloads the library again.
#include <windows.h>

#include <gtest/gtest.h>

#include <dbt.h>

#include <string>
#include <thread>
#include <vector>

#include "test_support.h"

using namespace kiv::nelvix::testing;

namespace {

constexpr UINT kReady = 0x0600;
constexpr UINT kNotReady = 0x0700;
using Messages = std::vector<UINT>;

class NelvixLibrary : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(GetModuleHandleW(L"Nelvix.dll"), nullptr) << "a previous test left the library loaded";
        module_ = LoadLibraryW((buildFolder() + L"\\Nelvix.dll").c_str());
        ASSERT_NE(module_, nullptr) << GetLastError();
        registerDevices_ = exportNumberTwo(module_);
        ASSERT_NE(registerDevices_, nullptr);
        mousePath_ = interfacePath(kVirtualMouse.vendorId, kVirtualMouse.productId);
        ASSERT_FALSE(mousePath_.empty()) << "Wine lists no virtual HID mouse";
    }
    void TearDown() override {
        if (!module_) return;
        // A set-up that failed before the export was found has nothing to end.
        if (registerDevices_) {
            // The end of the registration ends the thread, which lets go of the library.
            EXPECT_EQ(registerDevices_(target_.hwnd(), nullptr, 0), 0u);
            EXPECT_EQ(findWatcher(), nullptr);
        }
        FreeLibrary(module_);
        EXPECT_EQ(GetModuleHandleW(L"Nelvix.dll"), nullptr) << "the library stayed loaded";
    }

    std::uint32_t registerDevices(HWND window, std::vector<NelvixDeviceFilter> filters) {
        return registerDevices_(window, filters.data(), static_cast<std::uint32_t>(filters.size()));
    }
    LRESULT notify(WPARAM event, const std::wstring& path) {
        Notification notification;
        notification.event = event;
        notification.path = path;
        return sendNotification(findWatcher(), notification);
    }

    HMODULE module_ = nullptr;
    RegisterDevices registerDevices_ = nullptr;
    std::wstring mousePath_;
    TargetWindow target_;
};

TEST_F(NelvixLibrary, ExportNumberTwoIsTheRegistrationByItsPlainName) {
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module_, "NelvixRegisterDevices")),
              reinterpret_cast<void*>(registerDevices_));
}

TEST_F(NelvixLibrary, ReportsReadyOnceWhenAMatchingDeviceIsPresentAtRegistration) {
    struct Case {
        const char* name;
        std::vector<NelvixDeviceFilter> filters;
        Messages want;
    };
    // One window registered again and again: each registration says what is present; one that finds
    // nothing after a ready says not ready.
    const std::vector<Case> cases{
        {"the virtual mouse", {kVirtualMouse}, {kReady}},
        {"the panel's mouse, which is not there", {kPanelMouse}, {kNotReady}},
        {"still not there", {kPanelMouse}, {}},
        {"mouse and keyboard: two devices, one answer",
         {kVirtualMouse, kPanelMouse, kVirtualKeyboard},
         {kReady}},
        {"the mouse asked for twice", {kVirtualMouse, kVirtualMouse}, {kReady}},
        {"the mouse's IDs with the keyboard's usage", {{0x845E, 0x0001, 0x0001, 0x0006}}, {kNotReady}},
    };
    for (const auto& c : cases) {
        // The messages for the devices present are posted by the time the call returns.
        EXPECT_EQ(registerDevices(target_.hwnd(), c.filters), 0u) << c.name;
        EXPECT_EQ(target_.take(), c.want) << c.name;
        EXPECT_NE(findWatcher(), nullptr) << c.name;
    }
}

TEST_F(NelvixLibrary, BadArgumentsGetTheirCodesAndStartNothing) {
    const NelvixDeviceFilter mouse = kVirtualMouse;
    HWND destroyed =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(destroyed, nullptr);
    DestroyWindow(destroyed);
    struct Case {
        const char* name;
        HWND window;
        const NelvixDeviceFilter* filters;
        std::uint32_t count;
        std::uint32_t want;
    };
    for (const auto& c : {
             Case{"no window", nullptr, &mouse, 1, 1},
             Case{"no window and no filters", nullptr, nullptr, 1, 1},
             Case{"a window that is gone", destroyed, &mouse, 1, 1},
             Case{"no filters", target_.hwnd(), nullptr, 1, 2},
             Case{"no filters, a large count", target_.hwnd(), nullptr, 0xFFFFFFFF, 2},
         }) {
        EXPECT_EQ(registerDevices_(c.window, c.filters, c.count), c.want) << c.name;
        EXPECT_EQ(findWatcher(), nullptr) << c.name;
    }
    // No filters and a count of 0 is a registration that matches nothing: nothing to watch.
    EXPECT_EQ(registerDevices_(target_.hwnd(), nullptr, 0), 0u);
    EXPECT_EQ(findWatcher(), nullptr);
    EXPECT_EQ(target_.take(), Messages{});
}

TEST_F(NelvixLibrary, AnErrorLeavesTheRegistrationInForce) {
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    EXPECT_EQ(registerDevices_(target_.hwnd(), nullptr, 1), 2u);
    EXPECT_EQ(registerDevices_(nullptr, nullptr, 0), 1u);
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, mousePath_), TRUE);
    EXPECT_EQ(target_.take(), (Messages{kReady, kNotReady}));
}

TEST_F(NelvixLibrary, TheListOfFiltersIsCopied) {
    std::vector<NelvixDeviceFilter> filters{kVirtualMouse};
    ASSERT_EQ(registerDevices_(target_.hwnd(), filters.data(), 1), 0u);
    filters = {kPanelMouse};
    filters.shrink_to_fit();
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, mousePath_), TRUE);
    EXPECT_EQ(notify(DBT_DEVICEARRIVAL, mousePath_), TRUE);
    EXPECT_EQ(target_.take(), (Messages{kReady, kNotReady, kReady}));
}

// Two matching devices, Wine's virtual mouse and keyboard: the window hears ready with the first and
// not-ready only when the last one leaves, however the notifications come.
TEST_F(NelvixLibrary, TwoMatchingDevicesAreReadyWithTheFirstAndNotReadyWithTheLast) {
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse, kVirtualKeyboard}), 0u);
    EXPECT_EQ(target_.take(), Messages{kReady});
    struct Step {
        WPARAM event;
        std::wstring path;
        Messages want;
    };
    const std::wstring keyboardPath = interfacePath(kVirtualKeyboard.vendorId, kVirtualKeyboard.productId);
    ASSERT_FALSE(keyboardPath.empty()) << "Wine lists no virtual HID keyboard";
    for (const auto& [event, path, want] : {
             // A removal names the interface in its own letter case; the keyboard stays.
             Step{DBT_DEVICEREMOVECOMPLETE, upperCase(mousePath_), {}},
             Step{DBT_DEVICEREMOVECOMPLETE, mousePath_, {}},
             Step{DBT_DEVICEARRIVAL, mousePath_, {}},
             Step{DBT_DEVICEARRIVAL, mousePath_, {}},
             Step{DBT_DEVICEREMOVECOMPLETE, keyboardPath, {}},
             // The last one leaves.
             Step{DBT_DEVICEREMOVECOMPLETE, mousePath_, {kNotReady}},
             Step{DBT_DEVICEREMOVECOMPLETE, mousePath_, {}},
             // One arrival finds both back: one answer.
             Step{DBT_DEVICEARRIVAL, mousePath_, {kReady}},
             Step{DBT_DEVICEARRIVAL, keyboardPath, {}},
             Step{DBT_DEVICEREMOVECOMPLETE, keyboardPath, {}},
             Step{DBT_DEVICEREMOVECOMPLETE, mousePath_, {kNotReady}},
         }) {
        EXPECT_EQ(notify(event, path), TRUE);
        EXPECT_EQ(target_.take(), want) << (event == DBT_DEVICEARRIVAL ? "arrival " : "removal ")
                                        << std::string(path.begin(), path.end());
    }
}

// One matching device as the system reports it.
TEST_F(NelvixLibrary, RemovalAndArrivalOfTheVirtualMouseAsTheSystemSendsThem) {
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    EXPECT_EQ(target_.take(), Messages{kReady});
    const std::wstring keyboardPath = interfacePath(kVirtualKeyboard.vendorId, kVirtualKeyboard.productId);
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, upperCase(mousePath_)), TRUE);
    EXPECT_EQ(target_.take(), Messages{kNotReady});
    // The removal of another interface changes nothing; an arrival lists the mouse again.
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, keyboardPath), TRUE);
    EXPECT_EQ(target_.take(), Messages{});
    EXPECT_EQ(notify(DBT_DEVICEARRIVAL, mousePath_), TRUE);
    EXPECT_EQ(target_.take(), Messages{kReady});
}

TEST_F(NelvixLibrary, AnInterfaceThatCannotBeOpenedChangesNothing) {
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse, kPanelMouse}), 0u);
    EXPECT_EQ(target_.take(), Messages{kReady});
    const std::wstring absent =
        L"\\\\?\\HID#VID_0B7C&PID_4E31&MI_01&Col02#7&2a1c&0&0001#"
        L"{4d1e55b2-f16f-11cf-88cb-001111000030}";
    EXPECT_EQ(notify(DBT_DEVICEARRIVAL, absent), TRUE);
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, absent), TRUE);
    EXPECT_EQ(target_.take(), Messages{});
}

TEST_F(NelvixLibrary, NotificationsThatAreNotAHidInterfaceChangeNothing) {
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    EXPECT_EQ(target_.take(), Messages{kReady});
    const HWND watcher = findWatcher();
    ASSERT_NE(watcher, nullptr);
    constexpr DWORD kNameOffset = offsetof(DEV_BROADCAST_DEVICEINTERFACE_W, dbcc_name);
    auto removal = [&] {
        Notification n;
        n.event = DBT_DEVICEREMOVECOMPLETE;
        n.path = mousePath_;
        return n;
    };
    struct Case {
        const char* name;
        Notification notification;
    };
    std::vector<Case> cases;
    cases.push_back({"query remove", removal()});
    cases.back().notification.event = DBT_DEVICEQUERYREMOVE;
    cases.push_back({"remove pending", removal()});
    cases.back().notification.event = DBT_DEVICEREMOVEPENDING;
    cases.push_back({"a handle broadcast", removal()});
    cases.back().notification.deviceType = DBT_DEVTYP_HANDLE;
    cases.push_back({"another interface class", removal()});
    cases.back().notification.classGuid =
        GUID{0x378DE44C, 0x56EF, 0x11D1, {0xBC, 0x8C, 0x00, 0xA0, 0xC9, 0x14, 0x05, 0xDD}};
    cases.push_back({"a size that cuts the path's end off", removal()});
    cases.back().notification.statedSize =
        static_cast<DWORD>(kNameOffset + mousePath_.size() * sizeof(wchar_t));
    cases.push_back({"a size of the header alone", removal()});
    cases.back().notification.statedSize = sizeof(DEV_BROADCAST_HDR);
    cases.push_back({"a size of 0", removal()});
    cases.back().notification.statedSize = 0;
    cases.push_back({"an empty path", removal()});
    cases.back().notification.path.clear();
    for (const auto& c : cases) {
        EXPECT_EQ(sendNotification(watcher, c.notification), TRUE) << c.name;
        EXPECT_EQ(target_.take(), Messages{}) << c.name;
    }
    EXPECT_EQ(SendMessageW(watcher, WM_DEVICECHANGE, DBT_DEVICEREMOVECOMPLETE, 0), TRUE);
    EXPECT_EQ(SendMessageW(watcher, WM_DEVICECHANGE, DBT_DEVNODES_CHANGED, 0), TRUE);
    // A request that the registration call did not hand over, and a close, are not obeyed.
    EXPECT_EQ(SendMessageW(watcher, WM_APP + 0x60, 0, 0x1234), 0);
    EXPECT_EQ(SendMessageW(watcher, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(target_.take(), Messages{});

    // The watcher still follows the mouse.
    EXPECT_EQ(findWatcher(), watcher);
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, mousePath_), TRUE);
    EXPECT_EQ(target_.take(), Messages{kNotReady});
}

TEST_F(NelvixLibrary, ASecondRegistrationReplacesTheFirstFromAnyThread) {
    TargetWindow second;
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    const HWND watcher = findWatcher();
    std::uint32_t result = 99;
    std::thread([&] { result = registerDevices(second.hwnd(), {kVirtualMouse}); }).join();
    EXPECT_EQ(result, 0u);
    EXPECT_EQ(findWatcher(), watcher) << "one watcher for the process";
    EXPECT_EQ(notify(DBT_DEVICEREMOVECOMPLETE, mousePath_), TRUE);
    EXPECT_EQ(target_.take(), Messages{kReady}) << "the first window hears nothing after it was replaced";
    EXPECT_EQ(second.take(), (Messages{kReady, kNotReady}));
}

TEST_F(NelvixLibrary, TheEndOfTheRegistrationStopsTheMessagesAndTheWatcher) {
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    const HWND watcher = findWatcher();
    DWORD threadId = GetWindowThreadProcessId(watcher, nullptr);
    ASSERT_NE(threadId, 0u);
    EXPECT_EQ(registerDevices_(target_.hwnd(), nullptr, 0), 0u);
    EXPECT_EQ(findWatcher(), nullptr);
    EXPECT_FALSE(IsWindow(watcher));
    // The thread is gone by the time the call returns.
    HANDLE thread = OpenThread(SYNCHRONIZE, FALSE, threadId);
    if (thread) {
        EXPECT_EQ(WaitForSingleObject(thread, 0), WAIT_OBJECT_0);
        CloseHandle(thread);
    }
    EXPECT_EQ(target_.take(), Messages{kReady});

    // A new registration starts a new watcher.
    ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    EXPECT_NE(findWatcher(), nullptr);
    EXPECT_EQ(target_.take(), Messages{kReady});
}

TEST_F(NelvixLibrary, AWatcherThatCannotStartFailsTheRegistrationAndTheNextOneStartsIt) {
    // Another class of the watcher's name for the library's module: the watcher must not run under it.
    WNDCLASSEXW squatter{};
    squatter.cbSize = sizeof squatter;
    squatter.lpfnWndProc = &DefWindowProcW;
    squatter.hInstance = module_;
    squatter.lpszClassName = L"NelvixWatcher";
    ASSERT_NE(RegisterClassExW(&squatter), 0);
    EXPECT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 3u);
    EXPECT_EQ(findWatcher(), nullptr);
    EXPECT_EQ(target_.take(), Messages{});
    ASSERT_TRUE(UnregisterClassW(L"NelvixWatcher", module_)) << "the failed start took the class away";

    EXPECT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
    EXPECT_EQ(target_.take(), Messages{kReady});
}

TEST_F(NelvixLibrary, RepeatedRegistrationsAndNotificationsLeaveNoHandleOrWindowBehind) {
    auto cycle = [&] {
        ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse}), 0u);
        notify(DBT_DEVICEREMOVECOMPLETE, mousePath_);
        notify(DBT_DEVICEARRIVAL, mousePath_);
        ASSERT_EQ(registerDevices(target_.hwnd(), {kVirtualMouse, kVirtualKeyboard}), 0u);
        ASSERT_EQ(registerDevices_(target_.hwnd(), nullptr, 0), 0u);
        target_.take();
    };
    cycle();  // first-use costs of the system's own libraries
    DWORD handlesBefore = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesBefore);
    const DWORD userBefore = GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS);
    for (int i = 0; i < 20; ++i) cycle();
    DWORD handlesAfter = 0;
    GetProcessHandleCount(GetCurrentProcess(), &handlesAfter);
    EXPECT_EQ(handlesAfter, handlesBefore);
    EXPECT_EQ(GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), userBefore);
}

}  // namespace
