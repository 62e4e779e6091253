// A test program's stand-in for the system's raw-input reads: while a record is played, the engine window's
// WM_INPUT handling reads that record and its device's name as it would read the system's, size checks and
// all; every other record (real input) is passed on to the system.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "win/raw_input.h"

namespace kiv::win::testing {

class PlayedInput final : public RawInputSource {
  public:
    // Stand for a record and a device of the system while a record is played; never handed out by it.
    inline static const auto kRecord = reinterpret_cast<HRAWINPUT>(std::uintptr_t{0x4B495200});
    inline static const auto kDevice = reinterpret_cast<HANDLE>(std::uintptr_t{0x4B495201});

    // The record (header.dwSize bytes of it, at most a RAWINPUT) and the device name answered from now on;
    // nullptr ends the play.
    void play(const RAWINPUT* record, const char* name) noexcept {
        record_ = record;
        name_ = name;
    }

    // GetRawInputData for the played record: its size first, then the record, as the system answers.
    UINT readData(HRAWINPUT input, void* data, UINT* size) noexcept override {
        if (!record_ || input != kRecord) return RawInputSource::readData(input, data, size);
        const UINT recordSize = record_->header.dwSize;
        if (!data) {
            *size = recordSize;
            return 0;
        }
        if (*size < recordSize) return static_cast<UINT>(-1);
        std::memcpy(data, record_, std::min<UINT>(recordSize, sizeof *record_));
        return recordSize;
    }

    // GetRawInputDeviceInfoA for the played record's device: the name with its terminator if it fits, else
    // -1 and the size it needs, as the system answers; an empty name is a device without one.
    UINT readDeviceName(HANDLE device, char* name, UINT* chars) noexcept override {
        if (!record_ || device != kDevice) return RawInputSource::readDeviceName(device, name, chars);
        const std::size_t length = std::strlen(name_);
        if (length == 0) return static_cast<UINT>(-1);
        if (*chars < length + 1) {
            *chars = static_cast<UINT>(length + 1);
            return static_cast<UINT>(-1);
        }
        std::memcpy(name, name_, length + 1);
        return static_cast<UINT>(length + 1);
    }

  private:
    const RAWINPUT* record_ = nullptr;
    const char* name_ = "";
};

}  // namespace kiv::win::testing
