/*
 * Reads a list view in another process by sending it control messages. Plain numbers come back as
 * message results, while texts and rectangles pass through one remote buffer: write the request
 * there, send the message with its remote address, read the answer back. The calls share that
 * buffer, so each overwrites what the last one left, and one object must not be used from two
 * threads at once.
 */
#include "list_view.h"

namespace kiv::win::testing {

namespace {

// Room for an LVITEMW and the 512 * 2 = 1024 bytes of text behind it.
constexpr SIZE_T kBufferBytes = 4096;
constexpr int kTextChars = 512;

}  // namespace

OtherListView::OtherListView(HWND list) : list_(list) {
    DWORD pid = 0;
    GetWindowThreadProcessId(list, &pid);
    process_.reset(OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid));
    if (process_)
        buffer_ =
            VirtualAllocEx(process_.get(), nullptr, kBufferBytes, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
}

OtherListView::~OtherListView() {
    // Runs before process_ is destroyed, whose handle this call needs. MEM_RELEASE requires a size
    // of 0.
    if (buffer_) VirtualFreeEx(process_.get(), buffer_, 0, MEM_RELEASE);
}

int OtherListView::count() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETITEMCOUNT, 0, 0));
}

int OtherListView::topIndex() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
}

int OtherListView::perPage() const {
    return static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
}

std::wstring OtherListView::text(int item) const {
    if (!buffer_) return {};
    // The item record first, its text right after it.
    auto* remoteText = reinterpret_cast<wchar_t*>(static_cast<BYTE*>(buffer_) + sizeof(LVITEMW));
    LVITEMW request{};
    request.iSubItem = 0;
    // The control follows this pointer in its own process, so it must be a remote address.
    request.pszText = remoteText;
    request.cchTextMax = kTextChars;
    if (!WriteProcessMemory(process_.get(), buffer_, &request, sizeof request, nullptr)) return {};
    const auto chars = SendMessageW(list_, LVM_GETITEMTEXTW, item, reinterpret_cast<LPARAM>(buffer_));
    if (chars <= 0) return {};
    // The count leaves out the terminator, and so does the string.
    std::wstring text(static_cast<std::size_t>(chars), L'\0');
    if (!ReadProcessMemory(process_.get(), remoteText, text.data(), text.size() * sizeof(wchar_t), nullptr))
        return {};
    return text;
}

bool OtherListView::checked(int item) const {
    // The state image index sits in bits 12 to 15: 2 gives 0x2000, an unchecked row 0x1000.
    return SendMessageW(list_, LVM_GETITEMSTATE, item, LVIS_STATEIMAGEMASK) == INDEXTOSTATEIMAGEMASK(2);
}

std::optional<RECT> OtherListView::rowOnScreen(int item, int part) const {
    if (!buffer_) return std::nullopt;
    // The message takes the wanted part in rect.left and then overwrites the whole rectangle.
    RECT rect{part, 0, 0, 0};
    if (!WriteProcessMemory(process_.get(), buffer_, &rect, sizeof rect, nullptr) ||
        !SendMessageW(list_, LVM_GETITEMRECT, item, reinterpret_cast<LPARAM>(buffer_)) ||
        !ReadProcessMemory(process_.get(), buffer_, &rect, sizeof rect, nullptr))
        return std::nullopt;
    // A RECT is laid out as two POINTs, so both corners are converted in one call.
    MapWindowPoints(list_, nullptr, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

int OtherListView::find(const std::wstring& text) const {
    const int rows = count();
    for (int i = 0; i < rows; ++i)
        if (this->text(i) == text) return i;
    return -1;
}

}  // namespace kiv::win::testing
