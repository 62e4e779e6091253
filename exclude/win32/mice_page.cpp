#include "mice_page.h"

extern "C" {
#include <hidsdi.h>
}

#include <algorithm>
#include <new>

#include "common/listed_mice.h"
#include "resource.h"
#include "win/handles.h"
#include "win/mice_list.h"
#include "win/registry.h"

namespace kiv::exclude::win32 {

namespace {

constexpr int kFirstBox = IDC_MICE_FIRST;
constexpr std::size_t kNone = static_cast<std::size_t>(-1);

std::string narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

std::wstring deviceName(HANDLE device) {
    UINT chars = 0;
    if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, nullptr, &chars) != 0 || chars == 0) return {};
    std::wstring name(chars, L'\0');
    if (GetRawInputDeviceInfoW(device, RIDI_DEVICENAME, name.data(), &chars) == static_cast<UINT>(-1))
        return {};
    name.resize(wcsnlen(name.c_str(), name.size()));
    return name;
}

// The device's HID product string; empty when it has none or cannot be opened.
std::u16string productName(const std::wstring& interfaceName) {
    win::unique_file device(CreateFileW(interfaceName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    if (!device) return {};
    wchar_t text[127]{};  // the longest string a USB device can hold, and its terminator
    if (!HidD_GetProductString(device.get(), text, sizeof text - sizeof text[0])) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// Every mouse the system reports through raw input, in its order.
std::vector<AttachedMouse> attachedMice() {
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0) return {};
    std::vector<RAWINPUTDEVICELIST> devices(count);
    const UINT got = GetRawInputDeviceList(devices.data(), &count, sizeof(RAWINPUTDEVICELIST));
    if (got == static_cast<UINT>(-1)) return {};
    devices.resize(got);
    std::vector<AttachedMouse> mice;
    for (const auto& device : devices) {
        if (device.dwType != RIM_TYPEMOUSE) continue;
        const std::wstring name = deviceName(device.hDevice);
        if (name.empty()) continue;
        mice.push_back({narrow(name.c_str()), productName(name)});
    }
    return mice;
}

bool writeMiceList(const std::vector<std::string>& ids) {
    const auto key = win::registry::createKey(HKEY_CURRENT_USER, win::kSettingsKeyPath, KEY_SET_VALUE);
    if (!key) return false;
    if (ids.empty()) {
        const LSTATUS status = RegDeleteValueW(key.get(), L"Mice");
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const std::u16string data = common::miceValueData(ids);
    return RegSetValueExW(key.get(), L"Mice", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

}  // namespace

MicePage::~MicePage() {
    if (highlight_) DeleteObject(highlight_);
}

int MicePage::templateId() const noexcept {
    return IDD_MICE_PAGE;
}

INT_PTR MicePage::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_COMMAND:
            return onCommand(wp);
        case WM_INPUT:
            return onInput(lp);
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN:
            return onControlColour(reinterpret_cast<HDC>(wp), reinterpret_cast<HWND>(lp));
        default:
            return FALSE;
    }
}

INT_PTR MicePage::onInitDialog() noexcept {
    SetDlgItemTextW(hwnd(), IDC_MICE_INTRO, wide(texts_.miceIntro));
    SetDlgItemTextW(hwnd(), IDC_MICE_STATUS, wide(texts_.noMice));
    SetDlgItemTextW(hwnd(), IDC_MICE_NOTE, wide(texts_.noServedMouse));
    highlight_ = CreateSolidBrush(GetSysColor(COLOR_HIGHLIGHT));
    // Every mouse's reports, also while another window is in front: the row of the one moving lights up.
    const RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, hwnd()};
    RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    return FALSE;
}

void MicePage::refresh() noexcept {
    try {
        const auto stored = win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
        showRows(mouseRows(attachedMice(), stored.value_or(std::vector<std::string>{}),
                           {texts_.vendor, texts_.product}));
    } catch (const std::bad_alloc&) {
        // The page keeps what it showed.
    }
}

void MicePage::showRows(std::vector<MouseRow> rows) noexcept {
    for (HWND box : boxes_) DestroyWindow(box);
    boxes_.clear();
    rows_ = std::move(rows);
    touched_ = kNone;
    RECT place{6, 30, 250, 42};  // the first row, in dialog units; each next one 14 lower
    MapDialogRect(hwnd(), &place);
    const int step = MulDiv(place.bottom - place.top, 14, 12);
    const HFONT font = reinterpret_cast<HFONT>(SendMessageW(hwnd(), WM_GETFONT, 0, 0));
    const HINSTANCE instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(hwnd(), GWLP_HINSTANCE));
    HWND after = GetDlgItem(hwnd(), IDC_MICE_INTRO);
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        const MouseRow& row = rows_[i];
        const DWORD style =
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX | (row.builtIn ? WS_DISABLED : 0);
        const HWND box = CreateWindowExW(
            0, L"BUTTON", wide(row.label), style, place.left, place.top + static_cast<int>(i) * step,
            place.right - place.left, place.bottom - place.top, hwnd(),
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstBox + i)), instance, nullptr);
        if (!box) continue;
        SendMessageW(box, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        SendMessageW(box, BM_SETCHECK, row.chosen ? BST_CHECKED : BST_UNCHECKED, 0);
        // In the Tab key's order of the rows.
        SetWindowPos(box, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = box;
        boxes_.push_back(box);
    }
    ShowWindow(GetDlgItem(hwnd(), IDC_MICE_STATUS), rows_.empty() ? SW_SHOWNA : SW_HIDE);
    showNote();
}

void MicePage::showNote() noexcept {
    const bool anyOn = std::any_of(rows_.begin(), rows_.end(), [](const MouseRow& r) { return r.chosen; });
    ShowWindow(GetDlgItem(hwnd(), IDC_MICE_NOTE), anyOn ? SW_HIDE : SW_SHOWNA);
}

INT_PTR MicePage::onCommand(WPARAM wp) noexcept {
    const int id = LOWORD(wp);
    if (HIWORD(wp) != BN_CLICKED || id < kFirstBox) return FALSE;
    const auto row = static_cast<std::size_t>(id - kFirstBox);
    if (row >= rows_.size() || row >= boxes_.size()) return FALSE;
    onBox(row);
    return TRUE;
}

void MicePage::onBox(std::size_t row) noexcept {
    MouseRow& shown = rows_[row];
    const bool on = SendMessageW(boxes_[row], BM_GETCHECK, 0, 0) == BST_CHECKED;
    try {
        // Changed in the list as it is stored now, which another program may have changed meanwhile.
        const auto stored = win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
        if (!stored || !writeMiceList(withMouse(*stored, shown.id, on))) {
            SendMessageW(boxes_[row], BM_SETCHECK, shown.chosen ? BST_CHECKED : BST_UNCHECKED, 0);
            MessageBoxW(GetAncestor(hwnd(), GA_ROOT), wide(texts_.miceNotSaved), wide(texts_.title),
                        MB_OK | MB_ICONWARNING);
            return;
        }
        shown.chosen = on;
        showNote();
    } catch (const std::bad_alloc&) {
        SendMessageW(boxes_[row], BM_SETCHECK, shown.chosen ? BST_CHECKED : BST_UNCHECKED, 0);
    }
}

INT_PTR MicePage::onInput(LPARAM lp) noexcept {
    RAWINPUTHEADER header{};
    UINT size = sizeof header;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lp), RID_HEADER, &header, &size, sizeof header) ==
            static_cast<UINT>(-1) ||
        header.dwType != RIM_TYPEMOUSE)
        return FALSE;
    try {
        const std::wstring name = deviceName(header.hDevice);
        const auto row = rowOfDevice(rows_, narrow(name.c_str()));
        const std::size_t touched = row ? *row : kNone;
        if (touched == touched_) return FALSE;
        const std::size_t before = touched_;
        touched_ = touched;
        if (before < boxes_.size()) InvalidateRect(boxes_[before], nullptr, TRUE);
        if (touched < boxes_.size()) InvalidateRect(boxes_[touched], nullptr, TRUE);
    } catch (const std::bad_alloc&) {
    }
    return FALSE;
}

INT_PTR MicePage::onControlColour(HDC dc, HWND control) noexcept {
    if (touched_ >= boxes_.size() || boxes_[touched_] != control || !highlight_) return FALSE;
    SetTextColor(dc, GetSysColor(COLOR_HIGHLIGHTTEXT));
    SetBkColor(dc, GetSysColor(COLOR_HIGHLIGHT));
    return reinterpret_cast<INT_PTR>(highlight_);
}

}  // namespace kiv::exclude::win32
