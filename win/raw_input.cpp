#include "raw_input.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace kiv::win {

UINT RawInputSource::readData(HRAWINPUT input, void* data, UINT* size) noexcept {
    return GetRawInputData(input, RID_INPUT, data, size, sizeof(RAWINPUTHEADER));
}

UINT RawInputSource::readDeviceName(HANDLE device, char* name, UINT* chars) noexcept {
    return GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, name, chars);
}

RawInputSource& systemRawInput() noexcept {
    static RawInputSource system;
    return system;
}

RawInputReader::Result RawInputReader::read(HRAWINPUT handle) noexcept {
    // A record that does not even hold its header has no type and no device.
    return records_.read([&](void* data, UINT* size) { return source_->readData(handle, data, size); },
                         sizeof(RAWINPUTHEADER));
}

std::span<char> deviceNameOf(HANDLE device, char (&buffer)[kDeviceNameChars],
                             RawInputSource& source) noexcept {
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    UINT chars = kDeviceNameChars;
    const UINT copied = source.readDeviceName(device, buffer, &chars);
    // A name that does not fit leaves its buffer as it was: empty.
    if (copied == static_cast<UINT>(-1) || copied == 0 || copied > kDeviceNameChars) return {};
    buffer[kDeviceNameChars - 1] = '\0';
    return {buffer, std::strlen(buffer)};
}

}  // namespace kiv::win
