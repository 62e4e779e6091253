// Reading raw input: one record of a WM_INPUT, and the interface name of the device that sent it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <memory>
#include <span>

namespace kiv::win {

// Reads the records of WM_INPUT messages into one buffer that grows to the largest record seen, so that once
// it is large enough no record allocates.
class RawInputReader {
  public:
    enum class Result {
        Read,        // record() holds size() bytes of the record
        Unreadable,  // the system gave no size or not the whole record: the record is dropped
        NoBuffer,    // no memory for a buffer of the record's size
    };

    Result read(HRAWINPUT handle) noexcept;

    const RAWINPUT& record() const noexcept { return *reinterpret_cast<const RAWINPUT*>(buffer_.get()); }
    UINT size() const noexcept { return size_; }
    // Whether the record read last holds the whole body of its type.
    bool holdsMouse() const noexcept { return size_ >= offsetof(RAWINPUT, data) + sizeof(RAWMOUSE); }
    bool holdsKeyboard() const noexcept { return size_ >= offsetof(RAWINPUT, data) + sizeof(RAWKEYBOARD); }

  private:
    std::unique_ptr<std::byte[]> buffer_;
    UINT capacity_ = 0;
    UINT size_ = 0;
};

// Interface names are read into this many characters; a longer name does not fit.
inline constexpr UINT kDeviceNameChars = 256;

// Reads the interface name of a raw-input device into buffer, zero-filled first. Empty when there is no
// device (injected input), when the name cannot be read, or when it has kDeviceNameChars characters or more.
std::span<char> deviceNameOf(HANDLE device, char (&buffer)[kDeviceNameChars]) noexcept;

}  // namespace kiv::win
