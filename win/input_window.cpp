/*
 * Shared message handlers for a window that receives raw input: each WM_INPUT is read into the
 * reader's buffer, given a device name if it comes from a mouse, and passed to the derived class
 * before default processing.
 */
#include "input_window.h"

namespace kiv::win {

LRESULT InputWindow::onDestroy() noexcept {
    PostQuitMessage(0);
    return 0;
}

LRESULT InputWindow::onPaint() noexcept {
    PAINTSTRUCT paint;
    BeginPaint(hwnd(), &paint);
    EndPaint(hwnd(), &paint);
    return 0;
}

LRESULT InputWindow::onEndSession(UINT msg, WPARAM wp, LPARAM lp) noexcept {
    // Compares the whole value, so a request with further flags set takes the default course.
    if (lp == static_cast<LPARAM>(ENDSESSION_CLOSEAPP)) return 1;
    return defaultProcedure(msg, wp, lp);
}

LRESULT InputWindow::onInput(WPARAM wp, LPARAM lp) noexcept {
    switch (reader_.read(reinterpret_cast<HRAWINPUT>(lp))) {
        case RawInputReader::Result::NoBuffer:
            return 0;  // no memory for the record: at once, without default processing
        case RawInputReader::Result::Unreadable:
            return defaultProcedure(WM_INPUT, wp, lp);
        case RawInputReader::Result::Read:
            break;
    }
    const RAWINPUT& input = reader_.record();
    // This buffer lives for one message, so onRawRecord must copy a name it wants to keep.
    char name[kDeviceNameChars];
    std::span<char> deviceName;
    if (input.header.dwType == RIM_TYPEMOUSE) deviceName = deviceNameOf(input.header.hDevice, name, source_);
    onRawRecord(input, reader_.size(), deviceName);
    return defaultProcedure(WM_INPUT, wp, lp);
}

}  // namespace kiv::win
