// KivTiltFixture (tests only, not shipped): a process of its own with one UI thread that builds trees of
// windows under the class names the tilt engine looks for, gives one of them the focus of its thread, and
// records every WM_HSCROLL, key and horizontal-wheel message they receive, in order, into shared memory.
#include <windows.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "fixture_protocol.h"
#include "win/testing/shared_record.h"
#include "win/window_base.h"

using namespace kiv::tilt::testing;

namespace {

kiv::win::testing::SharedRecord<FixtureLog> fixtureLog;

void record(UINT msg, HWND window, WPARAM wp, LPARAM lp) noexcept {
    const std::uint32_t i = fixtureLog->count.load();
    if (i >= FixtureLog::kMaxEvents) return;
    fixtureLog->events[i] = {msg, reinterpret_cast<std::uint64_t>(window), static_cast<std::uint64_t>(wp),
                             static_cast<std::uint64_t>(lp)};
    fixtureLog->count.store(i + 1);
}

bool recorded(UINT msg) noexcept {
    return msg == WM_HSCROLL || msg == WM_KEYDOWN || msg == WM_KEYUP || msg == WM_MOUSEHWHEEL;
}

LRESULT CALLBACK sceneProcedure(HWND window, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (recorded(msg)) {
        record(msg, window, wp, lp);
        return 0;
    }
    return DefWindowProcA(window, msg, wp, lp);
}

INT_PTR CALLBACK dialogProcedure(HWND window, UINT msg, WPARAM wp, LPARAM lp) noexcept {
    if (!recorded(msg)) return FALSE;
    record(msg, window, wp, lp);
    return TRUE;
}

// A dialog box without controls: the system's own dialog class, "#32770".
HWND createDialog(const WindowSpec& spec, HWND parent) noexcept {
    struct alignas(4) Template {
        DLGTEMPLATE dialog;
        WORD menu, windowClass, title;
    } blank{};
    blank.dialog.style = spec.style;
    const HWND dialog =
        CreateDialogIndirectParamA(GetModuleHandleA(nullptr), &blank.dialog, parent, &dialogProcedure, 0);
    if (dialog)
        SetWindowPos(dialog, nullptr, spec.x, spec.y, spec.width, spec.height, SWP_NOZORDER | SWP_NOACTIVATE);
    return dialog;
}

class ControlWindow final : public kiv::win::WindowBase {
  public:
    bool open() {
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &WindowBase::procedureA;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.lpszClassName = kFixtureControlClass;
        RegisterClassExA(&wc);
        return createA(0, kFixtureControlClass, "fixture", WS_OVERLAPPED, 0, 0, 10, 10) != nullptr;
    }

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override {
        switch (msg) {
            case WM_COPYDATA:
                return onScene(reinterpret_cast<const COPYDATASTRUCT*>(lp));
            case kFocusMessage:
                return onFocus(wp);
            case kForegroundMessage:
                return onForeground();
            case kMarkerMessage:
                return onMarker(wp);
            case WM_DESTROY:
                return onDestroy();
            default:
                return defaultProcedure(msg, wp, lp);
        }
    }

  private:
    LRESULT onScene(const COPYDATASTRUCT* data) noexcept {
        if (!data || data->dwData != kSceneCopyData || data->cbData != sizeof(SceneRequest)) return FALSE;
        SceneRequest scene;
        std::memcpy(&scene, data->lpData, sizeof scene);
        if (scene.count > kMaxSceneWindows) return FALSE;
        // Destroying a scene costs nothing as long as its windows are children of the stage; a top-level
        // window that has been active is unmapped by Wine only once the X server confirms it, seconds later
        // without a window manager.
        for (HWND outer : outermost_) DestroyWindow(outer);
        outermost_.clear();
        windows_.assign(scene.count, nullptr);
        std::memset(fixtureLog->windows, 0, sizeof fixtureLog->windows);
        for (std::uint32_t i = 0; i < scene.count; ++i) {
            WindowSpec& spec = scene.windows[i];
            spec.className[kSceneClassChars - 1] = '\0';
            const bool child = spec.parent >= 0;
            if (child && (static_cast<std::uint32_t>(spec.parent) >= i || !windows_[spec.parent]))
                return FALSE;
            const bool onStage = spec.parent == kOnStage;
            if (onStage && !openStage()) return FALSE;
            const HWND parent = child ? windows_[spec.parent] : onStage ? stage_ : nullptr;
            HWND window = nullptr;
            if (std::strcmp(spec.className, "#32770") == 0) {
                window = createDialog(spec, parent);
            } else {
                registerSceneClass(spec.className);
                window = CreateWindowExA(parent ? 0 : WS_EX_TOPMOST, spec.className, "", spec.style, spec.x,
                                         spec.y, spec.width, spec.height, parent, nullptr,
                                         GetModuleHandleA(nullptr), nullptr);
            }
            if (!window) return FALSE;
            windows_[i] = window;
            if (!child) outermost_.push_back(window);
            fixtureLog->windows[i] = reinterpret_cast<std::uint64_t>(window);
        }
        for (HWND outer : outermost_) UpdateWindow(outer);
        return TRUE;
    }

    // A borderless topmost window over the whole screen, made once, on which the scenes' windows lie.
    bool openStage() {
        if (stage_) return true;
        registerSceneClass(kStageClass);
        stage_ = CreateWindowExA(WS_EX_TOPMOST, kStageClass, "", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0,
                                 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), nullptr,
                                 nullptr, GetModuleHandleA(nullptr), nullptr);
        if (stage_) UpdateWindow(stage_);
        return stage_ != nullptr;
    }

    void registerSceneClass(const std::string& name) {
        if (!classes_.insert(name).second) return;
        WNDCLASSEXA wc{};
        wc.cbSize = sizeof wc;
        wc.lpfnWndProc = &sceneProcedure;
        wc.hInstance = GetModuleHandleA(nullptr);
        wc.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = name.c_str();
        // A class of this program's own under a name the system also uses ("ScrollBar", "Edit", "MDIClient")
        // stands in for the system's class in this program only.
        RegisterClassExA(&wc);
    }

    LRESULT onFocus(WPARAM index) noexcept {
        if (index >= windows_.size()) return 0;
        SetFocus(windows_[index]);
        return GetFocus() == windows_[index] ? 1 : 0;
    }

    LRESULT onForeground() noexcept {
        const HWND top = stage_ ? stage_ : outermost_.empty() ? nullptr : outermost_.front();
        if (!top) return 0;
        SetForegroundWindow(top);
        return GetForegroundWindow() == top ? 1 : 0;
    }

    LRESULT onMarker(WPARAM marker) noexcept {
        record(kMarkerMessage, nullptr, marker, 0);
        return 0;
    }

    LRESULT onDestroy() noexcept {
        PostQuitMessage(0);
        return 0;
    }

    std::vector<HWND> windows_;
    std::vector<HWND> outermost_;  // on the stage or top-level
    HWND stage_ = nullptr;
    std::set<std::string> classes_;
};

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    char name[64];
    fixtureLogName(GetCurrentProcessId(), name);
    if (!fixtureLog.create(name)) return 3;
    ControlWindow control;
    if (!control.open()) return 4;
    fixtureLog->thread = GetCurrentThreadId();
    fixtureLog->control = reinterpret_cast<std::uint64_t>(control.hwnd());
    fixtureLog->ready.store(1);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
