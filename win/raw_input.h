// Reading raw input: one record of a WM_INPUT, and the interface name of the device that sent it.
#pragma once

#include <windows.h>

#include <cstddef>
#include <span>

#include "record_reader.h"

namespace kiv::win {

// The system's two reads of raw input. A test program may stand in for them, to hand a window records the
// system cannot produce (a short record, a device name too long for the buffer), and leave everything after
// the reads the window's own.
class RawInputSource {
  public:
    virtual ~RawInputSource() = default;
    // GetRawInputData with RID_INPUT.
    virtual UINT readData(HRAWINPUT input, void* data, UINT* size) noexcept;
    // GetRawInputDeviceInfoA with RIDI_DEVICENAME; chars counts characters.
    virtual UINT readDeviceName(HANDLE device, char* name, UINT* chars) noexcept;
};

// The system's own reads.
RawInputSource& systemRawInput() noexcept;

// Reads the records of WM_INPUT messages into one buffer that grows to the largest record seen (a keyboard
// record is shorter than a mouse record), so that once it is large enough no record allocates.
class RawInputReader {
  public:
    explicit RawInputReader(RawInputSource& source = systemRawInput()) noexcept : source_(&source) {}

    // Read: record() holds size() bytes of the record. Unreadable: the system gave no size, not the whole
    // record, or one shorter than its header; dropped. NoBuffer: no memory for a buffer of the record's size.
    using Result = RecordReader::Result;

    Result read(HRAWINPUT handle) noexcept;

    const RAWINPUT& record() const noexcept { return *reinterpret_cast<const RAWINPUT*>(records_.data()); }
    UINT size() const noexcept { return records_.size(); }
    // Whether the record read last holds the whole body of its type.
    bool holdsMouse() const noexcept { return size() >= offsetof(RAWINPUT, data) + sizeof(RAWMOUSE); }
    bool holdsKeyboard() const noexcept { return size() >= offsetof(RAWINPUT, data) + sizeof(RAWKEYBOARD); }

  private:
    RawInputSource* source_;
    RecordReader records_;
};

// Interface names are read into this many characters; a longer name does not fit.
inline constexpr UINT kDeviceNameChars = 256;

// Reads the interface name of a raw-input device into buffer, zero-filled first. Empty when there is no
// device (injected input), when the name cannot be read, or when it has kDeviceNameChars characters or more.
std::span<char> deviceNameOf(HANDLE device, char (&buffer)[kDeviceNameChars],
                             RawInputSource& source = systemRawInput()) noexcept;

}  // namespace kiv::win
