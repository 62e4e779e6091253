/*
 * Drives a panel process from outside, through the registry, window searches and window messages.
 * PanelTest::SetUp clears both registry keys and lays out the folder, start launches the program
 * and polls until the stub's record names the window it found, and TearDown ends the process. The
 * registry is the shared state: the stub writes its record from inside the panel and
 * recordedRegistration reads it here, so the record has to be forgotten before a new start. The
 * tray helpers look into the shell's process instead, because the icons and their tooltips belong
 * to it.
 */
#include "panel_fixture.h"

#include <commctrl.h>

#include <memory>

#include "win/module_path.h"
#include "win/registry.h"
#include "win/testing/message_box.h"
#include "win/testing/start_process.h"

namespace fs = std::filesystem;

namespace kiv::panel::testing {

namespace {

constexpr wchar_t kSettingsKey[] = L"Software\\ORVAPC\\Glidekit";
// Must stay equal to kRecordKey in nelvix_stub.cpp; otherwise start never sees a registration and
// fails at its wait.
constexpr wchar_t kStubKey[] = L"Software\\Kiv\\Tests\\NelvixStub";
constexpr UINT kTrayMessage = WM_APP + 1;  // the panel's tray callback message

std::optional<DWORD> stubValue(HKEY key, const wchar_t* name) {
    return kiv::win::registry::readDword(key, name);
}

}  // namespace

fs::path buildFolder() {
    return fs::path(kiv::win::modulePath()).parent_path();
}

fs::path preparePanelFolder(const std::wstring& name) {
    const fs::path folder = buildFolder() / L"panel-tests" / name;
    std::error_code ignored;
    // An error here is dropped because the folder may not exist yet. Files that could not be
    // removed still show up: copy_file below has no overwrite option and throws when its target
    // exists.
    fs::remove_all(folder, ignored);
    fs::create_directories(folder);
    fs::copy_file(buildFolder() / L"KivPanel.exe", folder / L"KivPanel.exe");
    fs::copy_file(buildFolder() / L"nelvix-stub" / L"Nelvix.dll", folder / L"Nelvix.dll");
    return folder;
}

PanelProcess startPanel(const fs::path& folder, const std::wstring& arguments) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION created{};
    std::wstring commandLine = L"KivPanel.exe";
    if (!arguments.empty()) commandLine += L" " + arguments;
    const fs::path program = folder / L"KivPanel.exe";
    PanelProcess panel;
    if (!kiv::win::testing::startProcess("KivPanel.exe", [&] {
            // CreateProcessW may write into the command line, so it gets the string's own buffer
            // and not a constant. The new folder is also the current directory.
            return CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                  folder.c_str(), &startup, &created);
        })) {
        ADD_FAILURE() << "the panel could not be started: " << GetLastError();
        return panel;
    }
    // Closes the thread handle on return; only the process handle is kept, for waiting and for the
    // exit code.
    kiv::win::unique_handle thread(created.hThread);
    panel.process.reset(created.hProcess);
    panel.id = created.dwProcessId;
    return panel;
}

std::optional<DWORD> exitCodeOf(const PanelProcess& panel, std::chrono::milliseconds limit) {
    // The code is read only after the process has ended, since a running process reports
    // STILL_ACTIVE (259) as its exit code.
    if (WaitForSingleObject(panel.process.get(), static_cast<DWORD>(limit.count())) != WAIT_OBJECT_0)
        return {};
    DWORD code = 0;
    GetExitCodeProcess(panel.process.get(), &code);
    return code;
}

void deleteSettingsKey() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kSettingsKey);
}

std::optional<DWORD> readSetting(const wchar_t* name) {
    return kiv::win::registry::readDword(HKEY_CURRENT_USER, kSettingsKey, name);
}

void writeSetting(const wchar_t* name, DWORD value) {
    auto key = kiv::win::registry::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    ASSERT_TRUE(kiv::win::registry::writeDword(key.get(), name, value));
}

void writeStringSetting(const wchar_t* name, const wchar_t* text) {
    auto key = kiv::win::registry::createKey(HKEY_CURRENT_USER, kSettingsKey, KEY_SET_VALUE);
    ASSERT_TRUE(key);
    // The size is in bytes and includes the terminating null: "12" is stored as 3 characters, 6
    // bytes.
    RegSetValueExW(key.get(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                   static_cast<DWORD>((wcslen(text) + 1) * sizeof(wchar_t)));
}

std::vector<std::wstring> settingNames() {
    std::vector<std::wstring> names;
    auto key = kiv::win::registry::openKey(HKEY_CURRENT_USER, kSettingsKey, KEY_QUERY_VALUE);
    if (!key) return names;
    for (DWORD i = 0;; ++i) {
        wchar_t name[64];
        // Holds the capacity going in and the name's length without its null coming out, so it is
        // set again for every value. Names of up to 63 characters fit, and any failure ends the
        // list just as running out of values does.
        DWORD length = 64;
        if (RegEnumValueW(key.get(), i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        names.emplace_back(name, length);
    }
    return names;
}

std::optional<Registration> recordedRegistration() {
    auto key = kiv::win::registry::openKey(HKEY_CURRENT_USER, kStubKey, KEY_QUERY_VALUE);
    if (!key) return {};
    Registration r;
    DWORD size = sizeof r.window;
    // The window is the one value a record must have; without it there is no registration. The
    // others fall back to 0, which is also what the filter fields give when the stub was called
    // with a count of 0 and wrote none of them.
    if (RegQueryValueExW(key.get(), L"Window", nullptr, nullptr, reinterpret_cast<BYTE*>(&r.window), &size) !=
        ERROR_SUCCESS)
        return {};
    r.count = stubValue(key.get(), L"Count").value_or(0);
    r.vendorId = stubValue(key.get(), L"VendorId").value_or(0);
    r.productId = stubValue(key.get(), L"ProductId").value_or(0);
    r.usagePage = stubValue(key.get(), L"UsagePage").value_or(0);
    r.usage = stubValue(key.get(), L"Usage").value_or(0);
    r.process = stubValue(key.get(), L"Process").value_or(0);
    return r;
}

void forgetRegistration() {
    RegDeleteKeyW(HKEY_CURRENT_USER, kStubKey);
}

int trayIconCount() {
    // Wine without a desktop tray shows the icons in a window of its own, one child per icon.
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    int count = 0;
    // Without a tray window the search must not run at all: FindWindowExW takes a null parent as
    // the desktop and would look through the top-level windows.
    for (HWND icon = tray ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        if (IsWindowVisible(icon)) ++count;
    return count;
}

HWND trayIconWindow() {
    // Wine without a desktop tray shows the icons in a window of its own, one child per icon.
    HWND tray = FindWindowW(L"__winex11_standalone_tray", nullptr);
    HWND shown = nullptr;
    int count = 0;
    for (HWND icon = tray ? FindWindowExW(tray, nullptr, L"__winex11_tray_icon", nullptr) : nullptr; icon;
         icon = FindWindowExW(tray, icon, L"__winex11_tray_icon", nullptr))
        if (IsWindowVisible(icon)) {
            shown = icon;
            ++count;
        }
    // With two or more visible icons there is no telling which is meant, so the answer is null, as
    // it is for none.
    return count == 1 ? shown : nullptr;
}

// Finds the icon's tool among the shell's tooltips and reads its text. Tooltip messages carry a
// pointer that the system does not translate between processes, so the request is built here,
// copied into memory allocated in the shell, answered there and copied back.
std::optional<std::wstring> trayTip() {
    const HWND icon = trayIconWindow();
    if (!icon) return {};
    DWORD shellId = 0;
    GetWindowThreadProcessId(icon, &shellId);
    kiv::win::unique_handle shell(
        OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, shellId));
    if (!shell) return {};
    // The tooltip's own requests, answered in the shell's process: the records and the buffer live there.
    struct Request {
        TTTOOLINFOW tool;
        wchar_t text[1100];  // a tooltip copies up to 1024 characters
    };
    auto* remote = static_cast<Request*>(
        VirtualAllocEx(shell.get(), nullptr, sizeof(Request), MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE));
    if (!remote) return {};
    auto request = std::make_unique<Request>();
    // One round trip: the local request goes out whole and is overwritten whole by the answer. The
    // 10 second limit keeps a hung shell from hanging the test.
    auto ask = [&](HWND tooltip, UINT msg, WPARAM wp) {
        DWORD_PTR answer = 0;
        return WriteProcessMemory(shell.get(), remote, request.get(), sizeof(Request), nullptr) &&
               SendMessageTimeoutW(tooltip, msg, wp, reinterpret_cast<LPARAM>(remote), SMTO_NORMAL, 10000,
                                   &answer) &&
               ReadProcessMemory(shell.get(), remote, request.get(), sizeof(Request), nullptr);
    };
    std::optional<std::wstring> tip;
    // The tooltips of the shell's process: the tool of the icon's window among their tools.
    for (HWND tooltip = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); tooltip && !tip;
         tooltip = FindWindowExW(nullptr, tooltip, TOOLTIPS_CLASSW, nullptr)) {
        DWORD owner = 0;
        GetWindowThreadProcessId(tooltip, &owner);
        if (owner != shellId) continue;
        const auto tools = SendMessageW(tooltip, TTM_GETTOOLCOUNT, 0, 0);
        for (LRESULT index = 0; index < tools && !tip; ++index) {
            *request = {};
            request->tool.cbSize = sizeof request->tool;
            if (!ask(tooltip, TTM_ENUMTOOLSW, static_cast<WPARAM>(index))) continue;
            // A tool can name its window in hwnd or, when it stands for a whole window, in uId;
            // either match counts.
            if (request->tool.hwnd != icon && request->tool.uId != reinterpret_cast<UINT_PTR>(icon)) continue;
            // Only the address is formed here. It is valid in the shell's process, where the
            // tooltip writes the text, and must not be read through in this one.
            request->tool.lpszText = remote->text;
            if (ask(tooltip, TTM_GETTEXTW, std::size(request->text))) {
                request->text[std::size(request->text) - 1] = L'\0';
                tip = std::wstring(request->text);
            }
        }
    }
    VirtualFreeEx(shell.get(), remote, 0, MEM_RELEASE);
    return tip;
}

HWND errorBoxOf(DWORD processId) {
    const auto boxes = kiv::win::testing::messageBoxesOf(processId);
    return boxes.empty() ? nullptr : boxes.front();
}

std::wstring boxText(HWND box) {
    return kiv::win::testing::messageBoxText(box);
}

// MulDiv rounds to nearest: a design x of 175 at 144 DPI is 262.5 and becomes 263.
POINT screenPoint(HWND window, int designX, int designY, unsigned dpi) {
    POINT at{MulDiv(designX, static_cast<int>(dpi), 96), MulDiv(designY, static_cast<int>(dpi), 96)};
    ClientToScreen(window, &at);
    return at;
}

std::string xDrag(POINT from, POINT to) {
    std::string steps =
        "mousemove " + std::to_string(from.x) + " " + std::to_string(from.y) + " sleep 0.05 mousedown 1";
    constexpr int kSteps = 8;
    // Multiplying before dividing makes the last step land exactly on the target: from x 100 to
    // 180 the stops are 110, 120 and so on up to 180.
    for (int step = 1; step <= kSteps; ++step)
        steps += " sleep 0.02 mousemove " + std::to_string(from.x + (to.x - from.x) * step / kSteps) + " " +
                 std::to_string(from.y + (to.y - from.y) * step / kSteps);
    return steps + " sleep 0.05 mouseup 1";
}

std::string xMove(POINT to) {
    return "mousemove " + std::to_string(to.x) + " " + std::to_string(to.y) + " sleep 0.05";
}

std::string xClick(POINT at) {
    return xMove(at) + " click 1";
}

void pressKey(WORD key) {
    INPUT inputs[2] = {};
    for (auto& input : inputs) {
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = key;
    }
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, inputs, sizeof(INPUT));
}

void PanelTest::SetUp() {
    ASSERT_FALSE(FindWindowW(L"TKivUSBOptdeck", L"Optdeck")) << "a panel from elsewhere is running";
    deleteSettingsKey();
    // An old record could otherwise satisfy the wait in start if its window handle were used
    // again.
    forgetRegistration();
    folder_ = preparePanelFolder(L"run");
}

void PanelTest::start(const std::wstring& arguments) {
    panel_ = startPanel(folder_, arguments);
    ASSERT_TRUE(panel_.process);
    // The window alone is not enough: the record must name this very window, which shows that the
    // panel has already called the library.
    ASSERT_TRUE(waitUntil([&] {
        window_ = FindWindowW(L"TKivUSBOptdeck", L"Optdeck");
        const auto registration = recordedRegistration();
        return window_ && registration && registration->window == reinterpret_cast<std::uintptr_t>(window_);
    })) << "the panel's window did not come up registered";
    post(WM_NULL);
}

void PanelTest::TearDown() {
    if (HWND box = panel_.process ? errorBoxOf(panel_.id) : nullptr) {
        ADD_FAILURE() << "an error box was left open: "
                      << std::string(boxText(box).begin(), boxText(box).end());
    }
    if (!panel_.process) return;
    // The panel ends when its message loop ends, as at the end of the session.
    if (window_) PostMessageW(window_, WM_QUIT, 0, 0);
    if (!exitCodeOf(panel_, 10s)) {
        ADD_FAILURE() << "the panel did not end";
        // A panel left running would fail the next SetUp, which looks for its window, and would
        // keep its program file in the folder from being replaced.
        TerminateProcess(panel_.process.get(), 1);
        WaitForSingleObject(panel_.process.get(), 10000);
    }
}

// A sent message is handled ahead of posted ones, so the first round trip may return with msg
// still queued. The pause, a wait on a condition that never holds, gives the panel's loop time to
// take it.
void PanelTest::post(UINT msg, WPARAM wp, LPARAM lp) {
    ASSERT_TRUE(PostMessageW(window_, msg, wp, lp));
    // Two round trips: the panel has usually taken the posted message by the second.
    deliver(WM_NULL);
    waitUntil([] { return false; }, 20ms);
    deliver(WM_NULL);
}

// A panel that does not answer within 10 seconds is recorded as a failure and the result is 0, so
// the test goes on instead of hanging.
LRESULT PanelTest::deliver(UINT msg, WPARAM wp, LPARAM lp) {
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(window_, msg, wp, lp, SMTO_NORMAL, 10000, &answer)) << "message " << msg;
    return static_cast<LRESULT>(answer);
}

void PanelTest::clickTray(POINT at) {
    SetCursorPos(at.x, at.y);
    // The first parameter packs the point, x in the low word and y in the high one; the second
    // packs the mouse event and the icon's id, 1. For {300, 950} the first is 0x03B6012C.
    post(kTrayMessage, MAKEWPARAM(at.x, at.y), MAKELPARAM(WM_LBUTTONDOWN, 1));
    post(kTrayMessage, MAKEWPARAM(at.x, at.y), MAKELPARAM(WM_LBUTTONUP, 1));
}

// The index runs from 0 to 2 and is not checked.
HWND PanelTest::slider(int index) const {
    // The sliders are the window's children numbered as their controls: bar1 15, bar2 20, bar3 26.
    static constexpr int ids[] = {15, 20, 26};
    return GetDlgItem(window_, ids[index]);
}

int PanelTest::sliderPosition(int index) const {
    return static_cast<int>(SendMessageW(slider(index), TBM_GETPOS, 0, 0));
}

// The class is the title with a T in front, so "Form3" looks for class TForm3. A window that does
// not exist and one that is hidden both give false.
bool PanelTest::popupVisible(const wchar_t* title) const {
    const std::wstring className = std::wstring(L"T") + title;
    HWND popup = FindWindowW(className.c_str(), title);
    return popup && IsWindowVisible(popup);
}

}  // namespace kiv::panel::testing
