/*
 * Runs the options window's page of mice: a box for each attached mouse, kept in step with the
 * "Mice" value in the registry. refresh reads the stored list and joins it with the attached mice
 * into rows_, and showRows puts these in the list view, whose row numbers index rows_. The user's
 * change of a box comes back as two notifications: the first can refuse it, the second saves it
 * through onBox. settingBoxes_ tells the page's own box changes from the user's. Apart from that,
 * raw input marks a row in touched_, custom drawing lights it and a timer puts it out.
 */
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

// The page's timer, which puts the light of a still mouse out.
constexpr UINT_PTR kStillTimer = 1;
constexpr UINT kStillTimerPeriodMs = 250;
// The list's state images with LVS_EX_CHECKBOXES: 1 a clear box, 2 a checked one.
constexpr UINT kClearBox = INDEXTOSTATEIMAGEMASK(1);
constexpr UINT kCheckedBox = INDEXTOSTATEIMAGEMASK(2);

// A unit outside ASCII becomes '?'. attachedMice and onInput both pass device names through here,
// so a mouse's report is looked up by the same spelling its row was built from.
std::string narrow(const wchar_t* text) {
    std::string out;
    for (; *text; ++text) out.push_back(*text < 0x80 ? static_cast<char>(*text) : '?');
    return out;
}

// Asks for the length first, then for the name. Either call can fail, for one when the device is
// unplugged in between; the name is then empty and callers treat the device as unknown.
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
    // Opened with no access rights, which is enough to ask for the product string: Windows keeps
    // mice to itself and refuses to open them for reading.
    win::unique_file device(CreateFileW(interfaceName.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                        OPEN_EXISTING, 0, nullptr));
    if (!device) return {};
    wchar_t text[127]{};  // the longest string a USB device can hold, and its terminator
    // The size passed leaves out the last element, so the zeroed array stays terminated even if
    // the string fills the rest.
    if (!HidD_GetProductString(device.get(), text, sizeof text - sizeof text[0])) return {};
    return std::u16string(reinterpret_cast<const char16_t*>(text));
}

// An empty list is stored as no value at all, so a value that is already absent counts as success.
bool writeMiceList(const std::vector<std::string>& ids) {
    const auto key = win::registry::createKey(HKEY_CURRENT_USER, win::kSettingsKeyPath, KEY_SET_VALUE);
    if (!key) return false;
    if (ids.empty()) {
        const LSTATUS status = RegDeleteValueW(key.get(), L"Mice");
        return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
    }
    const std::u16string data = common::miceValueData(ids);
    // The size is in bytes and takes in the terminators: two ids of 17 characters make 17 + 1 + 17
    // + 1 + 1 = 37 units, so 74 bytes.
    return RegSetValueExW(key.get(), L"Mice", 0, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                          static_cast<DWORD>(data.size() * sizeof(char16_t))) == ERROR_SUCCESS;
}

}  // namespace

std::vector<AttachedMouse> attachedMice() {
    UINT count = 0;
    if (GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)) != 0) return {};
    std::vector<RAWINPUTDEVICELIST> devices(count);
    // The number of devices can change between the two calls. With fewer, the vector shrinks to
    // what was filled; with more, the call fails and the result is empty.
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

int MicePage::templateId() const noexcept {
    return IDD_MICE_PAGE;
}

INT_PTR MicePage::onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    switch (msg) {
        case WM_INITDIALOG:
            return onInitDialog();
        case WM_NOTIFY:
            return onNotify(*reinterpret_cast<const NMHDR*>(lp));
        case WM_INPUT:
            return onInput(lp);
        case WM_TIMER:
            return onTimer(wp);
        case WM_SIZE:
            return onSize();
        default:
            return FALSE;
    }
}

HWND MicePage::list() const noexcept {
    return GetDlgItem(hwnd(), IDC_MICE_LIST);
}

INT_PTR MicePage::onInitDialog() noexcept {
    SetDlgItemTextW(hwnd(), IDC_MICE_INTRO, wide(texts_.miceIntro));
    SetDlgItemTextW(hwnd(), IDC_MICE_STATUS, wide(texts_.noMice));
    SetDlgItemTextW(hwnd(), IDC_MICE_NOTE, wide(texts_.noServedMouse));
    constexpr DWORD kLook = LVS_EX_CHECKBOXES | LVS_EX_FULLROWSELECT | LVS_EX_DOUBLEBUFFER;
    SendMessageW(list(), LVM_SETEXTENDEDLISTVIEWSTYLE, kLook, kLook);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    SendMessageW(list(), LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    fitColumn();
    // Every mouse's reports, also while another window is in front: the row of the one moving lights up.
    const RAWINPUTDEVICE mouse{0x01, 0x02, RIDEV_INPUTSINK, hwnd()};
    RegisterRawInputDevices(&mouse, 1, sizeof mouse);
    return FALSE;
}

// A list that cannot be read shows as an empty one here, while onBox refuses to write over it. The
// exception must be caught inside, as the method is noexcept.
void MicePage::refresh() noexcept {
    try {
        const auto stored = win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
        showRows(
            mouseRows(mice_(), stored.value_or(std::vector<std::string>{}), {texts_.vendor, texts_.product}));
    } catch (const std::bad_alloc&) {
        // The page keeps what it showed.
    }
}

// The mice count as the same only if their ids match in the same order. The comparison has to come
// before rows_ is replaced.
void MicePage::showRows(std::vector<MouseRow> rows) noexcept {
    const bool sameMice = std::equal(rows.begin(), rows.end(), rows_.begin(), rows_.end(),
                                     [](const MouseRow& a, const MouseRow& b) { return a.id == b.id; });
    rows_ = std::move(rows);
    // The messages below send their change notifications before they return. Without this flag a
    // new row, which starts with a clear box, would look like the user turning a chosen mouse off
    // and would be saved.
    settingBoxes_ = true;
    if (!sameMice) {
        // Other mice: the list anew, from its top. The same mice keep the place the user scrolled to.
        SendMessageW(list(), LVM_DELETEALLITEMS, 0, 0);
        // The lit row is kept by its number, which would now point at a different mouse.
        touched_.clear();
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            LVITEMW item{};
            item.mask = LVIF_TEXT;
            item.iItem = static_cast<int>(i);
            item.pszText = const_cast<wchar_t*>(wide(rows_[i].label));
            SendMessageW(list(), LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
        }
        // The keyboard starts on the first row, where the space bar sets its box.
        LVITEMW first{};
        first.stateMask = LVIS_FOCUSED | LVIS_SELECTED;
        first.state = first.stateMask;
        SendMessageW(list(), LVM_SETITEMSTATE, 0, reinterpret_cast<LPARAM>(&first));
    } else {
        for (std::size_t i = 0; i < rows_.size(); ++i) {
            LVITEMW item{};
            item.iSubItem = 0;
            item.pszText = const_cast<wchar_t*>(wide(rows_[i].label));
            SendMessageW(list(), LVM_SETITEMTEXTW, i, reinterpret_cast<LPARAM>(&item));
        }
    }
    for (std::size_t i = 0; i < rows_.size(); ++i) setBox(i, rows_[i].chosen);
    settingBoxes_ = false;
    fitColumn();
    ShowWindow(list(), rows_.empty() ? SW_HIDE : SW_SHOWNA);
    ShowWindow(GetDlgItem(hwnd(), IDC_MICE_STATUS), rows_.empty() ? SW_SHOWNA : SW_HIDE);
    showNote();
}

// Raises the same notifications as a click, so callers set settingBoxes_ around it.
void MicePage::setBox(std::size_t row, bool on) noexcept {
    LVITEMW item{};
    item.stateMask = LVIS_STATEIMAGEMASK;
    item.state = on ? kCheckedBox : kClearBox;
    SendMessageW(list(), LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
}

// For the last column this width means the rest of the list's width, and there is only one column.
// Long names are therefore cut short instead of making the list scroll sideways.
void MicePage::fitColumn() noexcept {
    SendMessageW(list(), LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE_USEHEADER);
}

INT_PTR MicePage::onSize() noexcept {
    // The system has scaled the page and its list to a new DPI, or the window laid the page out.
    fitColumn();
    return FALSE;
}

void MicePage::showNote() noexcept {
    const bool anyOn = std::any_of(rows_.begin(), rows_.end(), [](const MouseRow& r) { return r.chosen; });
    ShowWindow(GetDlgItem(hwnd(), IDC_MICE_NOTE), anyOn ? SW_HIDE : SW_SHOWNA);
}

INT_PTR MicePage::onNotify(const NMHDR& notice) noexcept {
    if (notice.hwndFrom != list()) return FALSE;
    switch (notice.code) {
        case LVN_ITEMCHANGING:
            return onRowChanging(reinterpret_cast<const NMLISTVIEW&>(notice));
        case LVN_ITEMCHANGED:
            return onRowChanged(reinterpret_cast<const NMLISTVIEW&>(notice));
        case NM_CUSTOMDRAW:
            // The list reads the colours back from its own structure, so the handler needs it
            // writable.
            return onCustomDraw(reinterpret_cast<NMLVCUSTOMDRAW&>(const_cast<NMHDR&>(notice)));
        default:
            return FALSE;
    }
}

namespace {

// Selection and focus changes arrive by the same notifications but leave the box bits alike. From
// clear (0x1000) to checked (0x2000) the bits differ by 0x3000. An item of -1 stands for all rows
// and must not become an index.
bool boxChanges(const NMLISTVIEW& change) noexcept {
    return (change.uChanged & LVIF_STATE) && ((change.uNewState ^ change.uOldState) & LVIS_STATEIMAGEMASK) &&
           change.iItem >= 0;
}

}  // namespace

// Answering TRUE refuses the change, so the box of a built-in mouse cannot be turned and
// onRowChanged does not follow.
INT_PTR MicePage::onRowChanging(const NMLISTVIEW& change) noexcept {
    if (settingBoxes_ || !boxChanges(change)) return FALSE;
    const auto row = static_cast<std::size_t>(change.iItem);
    return handled(row < rows_.size() && rows_[row].builtIn ? TRUE : FALSE);
}

INT_PTR MicePage::onRowChanged(const NMLISTVIEW& change) noexcept {
    if (settingBoxes_ || !boxChanges(change)) return FALSE;
    const auto row = static_cast<std::size_t>(change.iItem);
    if (row >= rows_.size()) return FALSE;
    const bool on = (change.uNewState & LVIS_STATEIMAGEMASK) == kCheckedBox;
    if (on != rows_[row].chosen) onBox(row, on);
    return TRUE;
}

// The list view already shows the new state when this runs. The row's chosen flag follows only
// after the write succeeds, so until then it holds the state putBack restores.
void MicePage::onBox(std::size_t row, bool on) noexcept {
    MouseRow& shown = rows_[row];
    const auto putBack = [&] {
        settingBoxes_ = true;
        setBox(row, shown.chosen);
        settingBoxes_ = false;
    };
    try {
        // Changed in the list as it is stored now, which another program may have changed meanwhile.
        const auto stored = win::readMiceList(HKEY_CURRENT_USER, "Software\\ORVAPC\\Glidekit");
        if (!stored || !writeMiceList(withMouse(*stored, shown.id, on))) {
            putBack();
            // Messages are still handled while this box is open, and a refresh among them would
            // replace rows_. The box is therefore put back first, and the reference to the row is
            // not used afterwards.
            MessageBoxW(GetAncestor(hwnd(), GA_ROOT), wide(texts_.miceNotSaved), wide(texts_.title),
                        MB_OK | MB_ICONWARNING);
            return;
        }
        shown.chosen = on;
        showNote();
    } catch (const std::bad_alloc&) {
        putBack();
    }
}

INT_PTR MicePage::onCustomDraw(NMLVCUSTOMDRAW& draw) noexcept {
    // The list asks about single rows only if the answer to the first stage requests it.
    if (draw.nmcd.dwDrawStage == CDDS_PREPAINT) return handled(CDRF_NOTIFYITEMDRAW);
    if (draw.nmcd.dwDrawStage != CDDS_ITEMPREPAINT) return handled(CDRF_DODEFAULT);
    const auto row = static_cast<std::size_t>(draw.nmcd.dwItemSpec);
    // Keeps the list from painting the selected row in its own highlight, which on this page
    // stands for the mouse being moved.
    draw.nmcd.uItemState &= ~static_cast<UINT>(CDIS_SELECTED);
    if (touched_.lit() == row) {
        draw.clrText = GetSysColor(COLOR_HIGHLIGHTTEXT);
        draw.clrTextBk = GetSysColor(COLOR_HIGHLIGHT);
    } else {
        draw.clrText =
            GetSysColor(row < rows_.size() && rows_[row].builtIn ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT);
        draw.clrTextBk = GetSysColor(COLOR_WINDOW);
    }
    return handled(CDRF_DODEFAULT);
}

// Reads only the report's header, which names the device, so a button or the wheel lights the row
// as motion does.
INT_PTR MicePage::onInput(LPARAM lp) noexcept {
    RAWINPUTHEADER header{};
    UINT size = sizeof header;
    if (GetRawInputData(reinterpret_cast<HRAWINPUT>(lp), RID_HEADER, &header, &size, sizeof header) ==
            static_cast<UINT>(-1) ||
        header.dwType != RIM_TYPEMOUSE)
        return FALSE;
    try {
        const std::wstring name = deviceName(header.hDevice);
        paintRows(touched_.onReport(rowOfDevice(rows_, narrow(name.c_str())), TouchedRow::Clock::now()));
    } catch (const std::bad_alloc&) {
    }
    // One timer serves however many reports arrive. If it could not be started, timerOn_ stays
    // false and the next report tries again.
    if (touched_.lit() && !timerOn_)
        timerOn_ = SetTimer(hwnd(), kStillTimer, kStillTimerPeriodMs, nullptr) != 0;
    // Leaves the message to the default processing, which releases the raw input.
    return FALSE;
}

INT_PTR MicePage::onTimer(WPARAM wp) noexcept {
    if (wp != kStillTimer) return FALSE;
    paintRows(touched_.onTimer(TouchedRow::Clock::now()));
    // Also ends the timer when showRows has cleared the light in the meantime.
    if (!touched_.lit()) {
        KillTimer(hwnd(), kStillTimer);
        timerOn_ = false;
    }
    return TRUE;
}

// Either row may be empty, or past the end of a list that has changed. The message only marks the
// rows for repainting; onCustomDraw then picks the colours from touched_, which is already up to
// date.
void MicePage::paintRows(const TouchedRow::Change& change) noexcept {
    for (const auto& row : {change.off, change.on})
        if (row && *row < rows_.size()) SendMessageW(list(), LVM_REDRAWITEMS, *row, *row);
}

}  // namespace kiv::exclude::win32
