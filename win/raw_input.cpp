#include "raw_input.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

namespace kiv::win {

RawInputReader::Result RawInputReader::read(HRAWINPUT handle) noexcept {
    size_ = 0;
    UINT size = 0;
    if (GetRawInputData(handle, RID_INPUT, nullptr, &size, sizeof(RAWINPUTHEADER)) != 0 || size == 0)
        return Result::Unreadable;
    if (size > capacity_) {
        std::unique_ptr<std::byte[]> larger(new (std::nothrow) std::byte[size]);
        if (!larger) return Result::NoBuffer;
        buffer_ = std::move(larger);
        capacity_ = size;
    }
    UINT read = size;
    if (GetRawInputData(handle, RID_INPUT, buffer_.get(), &read, sizeof(RAWINPUTHEADER)) != size)
        return Result::Unreadable;
    size_ = size;
    return Result::Read;
}

std::span<char> deviceNameOf(HANDLE device, char (&buffer)[kDeviceNameChars]) noexcept {
    std::fill(std::begin(buffer), std::end(buffer), '\0');
    UINT chars = kDeviceNameChars;
    const UINT copied = GetRawInputDeviceInfoA(device, RIDI_DEVICENAME, buffer, &chars);
    // A name that does not fit leaves its buffer as it was: empty.
    if (copied == static_cast<UINT>(-1) || copied == 0 || copied > kDeviceNameChars) return {};
    buffer[kDeviceNameChars - 1] = '\0';
    return {buffer, std::strlen(buffer)};
}

}  // namespace kiv::win
