/*
 * Tests the reading of raw-input records and device names, partly against the real system and
 * partly against sources that answer in its place. The sources follow the two-step protocol of the
 * system: a call without a buffer gives the size, a second call fills the buffer. They allow
 * records cut short, names of chosen lengths and records of changing size, which real devices
 * would not deliver on demand.
 */
#include "win/raw_input.h"

#include <gtest/gtest.h>
#include <malloc.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace kiv::win;

namespace {

TEST(RawInput, AHandleThatIsNoRecordIsUnreadable) {
    RawInputReader reader;
    EXPECT_EQ(reader.read(reinterpret_cast<HRAWINPUT>(static_cast<INT_PTR>(0x4242))),
              RawInputReader::Result::Unreadable);
    EXPECT_EQ(reader.size(), 0u);
    EXPECT_FALSE(reader.holdsMouse());
}

TEST(RawInput, DeviceNamesOfTheSystemsMiceAndOfNoDevice) {
    char buffer[kDeviceNameChars];
    EXPECT_TRUE(deviceNameOf(nullptr, buffer).empty()) << "injected input has no device";
    // The buffer is left as an empty string, so a caller who reads it instead of the returned span
    // finds no stale name.
    EXPECT_EQ(buffer[0], '\0');

    UINT count = 0;
    // Without an array the call only stores the number of devices in count; the second call fills
    // the vector sized from it.
    ASSERT_EQ(GetRawInputDeviceList(nullptr, &count, sizeof(RAWINPUTDEVICELIST)), 0u);
    std::vector<RAWINPUTDEVICELIST> devices(count);
    ASSERT_EQ(GetRawInputDeviceList(devices.data(), &count, sizeof(RAWINPUTDEVICELIST)), count);
    int mice = 0;
    for (const RAWINPUTDEVICELIST& device : devices) {
        if (device.dwType != RIM_TYPEMOUSE) continue;
        ++mice;
        const std::span<char> name = deviceNameOf(device.hDevice, buffer);
        ASSERT_FALSE(name.empty());
        EXPECT_EQ(name.data(), buffer);
        EXPECT_EQ(std::string_view(name.data(), name.size()).substr(0, 8), "\\\\?\\HID#");
        // The view of the buffer ends at the first null, so equal lengths show that the span
        // leaves out the terminator and that the name is terminated right behind it.
        EXPECT_EQ(name.size(), std::string_view(buffer).size()) << "the name and nothing after it";
    }
    EXPECT_GT(mice, 0) << "Wine's virtual mouse";
}

// A stand-in for the system's reads that hands over one record of a given size and one device name, as the
// system would answer.
class OneRecord final : public RawInputSource {
  public:
    OneRecord(UINT size, std::string name) : size_(size), name_(std::move(name)) {}
    UINT readData(HRAWINPUT, void* data, UINT* size) noexcept override {
        // The size query: no data is written, and 0 means success here, not an empty record.
        if (!data) {
            *size = size_;
            return 0;
        }
        if (*size < size_) return static_cast<UINT>(-1);
        RAWINPUT record{};
        record.header.dwType = RIM_TYPEMOUSE;
        record.header.dwSize = size_;
        // Copies no more than the claimed size, so a record of 1 byte leaves the rest of the
        // reader's buffer untouched, and never reads past the local record when the claimed size
        // is larger.
        std::memcpy(data, &record, std::min<UINT>(size_, sizeof record));
        return size_;
    }
    UINT readDeviceName(HANDLE, char* name, UINT* chars) noexcept override {
        // The room must include the terminator: a name of 255 characters needs 256, one of 256
        // needs 257 and is refused with the needed count stored in chars.
        if (*chars < name_.size() + 1) {
            *chars = static_cast<UINT>(name_.size() + 1);
            return static_cast<UINT>(-1);
        }
        std::memcpy(name, name_.c_str(), name_.size() + 1);
        return static_cast<UINT>(name_.size() + 1);
    }

  private:
    UINT size_;
    std::string name_;
};

TEST(RawInput, RecordsShorterThanTheirHeaderAreUnreadable) {
    struct Case {
        UINT size;
        RawInputReader::Result want;
        bool mouse;
    };
    // The smallest sizes that hold a whole header and a whole mouse record. On x86-64 they are 24
    // and 48, so the cases below are 1, 23, 24, 47 and 48 bytes: from 24 on the record is
    // readable, but only at 48 does it count as a mouse record, although its header names the
    // mouse type from 24 on.
    constexpr UINT kHeader = sizeof(RAWINPUTHEADER), kMouse = offsetof(RAWINPUT, data) + sizeof(RAWMOUSE);
    for (auto [size, want, mouse] : {Case{1, RawInputReader::Result::Unreadable, false},
                                     Case{kHeader - 1, RawInputReader::Result::Unreadable, false},
                                     Case{kHeader, RawInputReader::Result::Read, false},
                                     Case{kMouse - 1, RawInputReader::Result::Read, false},
                                     Case{kMouse, RawInputReader::Result::Read, true}}) {
        OneRecord source(size, "");
        RawInputReader reader(source);
        EXPECT_EQ(reader.read(nullptr), want) << size;
        EXPECT_EQ(reader.size(), want == RawInputReader::Result::Read ? size : 0u) << size;
        EXPECT_EQ(reader.holdsMouse(), mouse) << size;
    }
}

// Stands in for the system's reads of a keyboard record and a mouse record in turn, each written whole into
// the buffer the reader hands over, as the system writes it; the stand-in also checks that the buffer holds
// what the reader says it does (the C runtime knows the size of the block the reader allocated), which the
// system cannot.
class KeyboardAndMouse final : public RawInputSource {
  public:
    explicit KeyboardAndMouse(std::vector<DWORD> types) : types_(std::move(types)) {}

    static constexpr UINT sizeOf(DWORD type) {
        return offsetof(RAWINPUT, data) + (type == RIM_TYPEMOUSE ? sizeof(RAWMOUSE) : sizeof(RAWKEYBOARD));
    }

    // The size query leaves next_ alone, so the read that follows it meets the same record; only a
    // completed read moves on. Each successful read uses up one entry of types_, and there must be
    // no call after the last.
    UINT readData(HRAWINPUT, void* data, UINT* size) noexcept override {
        const DWORD type = types_[next_];
        const UINT recordSize = sizeOf(type);
        if (!data) {
            *size = recordSize;
            return 0;
        }
        if (*size < recordSize) return static_cast<UINT>(-1);
        // Compares the room the reader claims with the heap block it really has. _msize takes only
        // the start of a heap block, so the reader must pass its allocation itself, not a place
        // inside it. The flag stays set once an overrun was seen.
        overrun_ = overrun_ || _msize(data) < *size;
        RAWINPUT record{};
        record.header.dwType = type;
        record.header.dwSize = recordSize;
        if (type == RIM_TYPEMOUSE) {
            record.data.mouse.usButtonFlags = RI_MOUSE_WHEEL;
            // The extra information is the last field of the mouse record, as it is of the
            // keyboard record below, so finding it intact shows that the record was read to its
            // end.
            record.data.mouse.ulExtraInformation = 0x4D4F5553;
        } else {
            record.data.keyboard.MakeCode = 0x1D;
            record.data.keyboard.ExtraInformation = 0x4B455953;
        }
        std::memcpy(data, &record, recordSize);
        ++next_;
        return recordSize;
    }

    bool overrun() const { return overrun_; }

  private:
    std::vector<DWORD> types_;
    std::size_t next_ = 0;
    bool overrun_ = false;
};

TEST(RawInput, KeyboardAndMouseRecordsInEitherOrderThroughOneReader) {
    const DWORD keyboard = RIM_TYPEKEYBOARD, mouse = RIM_TYPEMOUSE;
    // On x86-64 a keyboard record takes 40 bytes and a mouse record 48. Keyboard first makes the
    // second read need a larger buffer; mouse first leaves a buffer larger than the next record,
    // whose size must still be reported as 40.
    for (const std::vector<DWORD>& types : {std::vector{keyboard, mouse}, std::vector{mouse, keyboard},
                                            std::vector{keyboard, mouse, keyboard, mouse}}) {
        KeyboardAndMouse source(types);
        RawInputReader reader(source);
        for (const DWORD type : types) {
            ASSERT_EQ(reader.read(nullptr), RawInputReader::Result::Read) << type;
            EXPECT_EQ(reader.size(), KeyboardAndMouse::sizeOf(type));
            EXPECT_EQ(reader.record().header.dwType, type);
            if (type == RIM_TYPEMOUSE) {
                EXPECT_TRUE(reader.holdsMouse());
                EXPECT_EQ(reader.record().data.mouse.usButtonFlags, RI_MOUSE_WHEEL);
                EXPECT_EQ(reader.record().data.mouse.ulExtraInformation, 0x4D4F5553u);
            } else {
                EXPECT_TRUE(reader.holdsKeyboard());
                EXPECT_EQ(reader.record().data.keyboard.MakeCode, 0x1D);
                EXPECT_EQ(reader.record().data.keyboard.ExtraInformation, 0x4B455953u);
            }
        }
        EXPECT_FALSE(source.overrun()) << "a record was read into a buffer smaller than it";
    }
}

TEST(RawInput, NamesOf256CharactersOrMoreDoNotFit) {
    for (std::size_t length : {1u, 255u, 256u, 300u}) {
        OneRecord source(0, std::string(length, 'N'));
        char buffer[kDeviceNameChars];
        const std::span<char> name = deviceNameOf(nullptr, buffer, source);
        EXPECT_EQ(name.size(), length < kDeviceNameChars ? length : 0u) << length;
        EXPECT_EQ(std::string_view(buffer).size(), name.size()) << "the buffer holds the name or nothing";
    }
}

}  // namespace
