/*
 * Builds device broadcasts byte by byte and feeds them to two readers: readInterfaceBroadcast,
 * which yields a path and class or nothing, and readDeviceChange, which also weighs the event
 * number. A default Broadcast is a valid HID arrival or removal, so a test changes just the field
 * it is about and lets bytes() lay out the rest. Memory length and stated size can be set apart,
 * which the size checks depend on.
 */
#include "nelvix/device_change.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace kiv::nelvix;

namespace {

using Bytes = std::vector<std::byte>;

// Writes the low byte first whatever the host's byte order: 0xF16F with width 2 becomes 6F F1. The
// buffer must already reach at + width, since the index is not checked.
void putUint(Bytes& bytes, std::size_t at, std::uint32_t value, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<std::byte>((value >> (8 * i)) & 0xFF);
}

// A device-interface broadcast as the system lays it out. statedSize replaces the size in the header;
// extra bytes follow the stated broadcast in memory.
struct Broadcast {
    std::uint32_t deviceType = kDeviceTypeInterface;
    ClassGuid classGuid = kHidInterfaceClass;
    std::u16string path = u"\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0#{4d1e55b2-f16f-11cf-88cb-001111000030}";
    bool terminated = true;
    std::optional<std::uint32_t> statedSize;
    std::size_t extra = 0;

    Bytes bytes() const {
        // Two bytes for each UTF-16 unit, and two more for the NUL if there is one: a path of 3
        // units adds 8 bytes to the name offset. The extra bytes are left out, because they lie
        // behind the broadcast.
        const std::size_t size = kBroadcastNameOffset + 2 * (path.size() + (terminated ? 1 : 0));
        // The filler is not zero, so that a reader running past an unterminated path finds no NUL
        // there by luck.
        Bytes bytes(size + extra, std::byte{0x41});
        // Only the header field takes statedSize; the buffer keeps its real length, and so the two
        // can disagree.
        putUint(bytes, 0, statedSize.value_or(static_cast<std::uint32_t>(size)), 4);
        putUint(bytes, 4, deviceType, 4);
        putUint(bytes, 8, 0, 4);
        putUint(bytes, 12, classGuid.data1, 4);
        putUint(bytes, 16, classGuid.data2, 2);
        putUint(bytes, 18, classGuid.data3, 2);
        for (std::size_t i = 0; i < 8; ++i) bytes[20 + i] = static_cast<std::byte>(classGuid.data4[i]);
        for (std::size_t i = 0; i < path.size(); ++i)
            putUint(bytes, kBroadcastNameOffset + 2 * i, path[i], 2);
        if (terminated) putUint(bytes, kBroadcastNameOffset + 2 * path.size(), 0, 2);
        return bytes;
    }
};

std::wstring wide(const std::u16string& text) {
    return std::wstring(text.begin(), text.end());
}

TEST(ReadDeviceChange, ArrivalAndRemovalOfAHidInterface) {
    const Broadcast mouse;
    EXPECT_EQ(readDeviceChange(kDeviceArrival, mouse.bytes()),
              (DeviceChange{DeviceChange::Kind::Arrival, wide(mouse.path)}));
    EXPECT_EQ(readDeviceChange(kDeviceRemoveComplete, mouse.bytes()),
              (DeviceChange{DeviceChange::Kind::Removal, wide(mouse.path)}));
}

TEST(ReadDeviceChange, EverythingElseIsNothing) {
    struct Case {
        const char* name;
        std::uintptr_t event;
        Bytes bytes;
    };
    Broadcast otherClass;
    // Only the last byte of the GUID differs (0x30 becomes 0x31), so a comparison that stops early
    // fails here.
    otherClass.classGuid.data4[7] = 0x31;
    Broadcast handle;
    handle.deviceType = 6;  // DBT_DEVTYP_HANDLE
    Broadcast noPath;
    // Such a broadcast is still well formed, as ChecksEverySize shows, but it names no interface,
    // so no change may come of it.
    noPath.path.clear();
    const std::vector<Case> cases{
        {"query remove", 0x8001, Broadcast{}.bytes()},
        {"remove pending", 0x8003, Broadcast{}.bytes()},
        {"nodes changed", 0x0007, Broadcast{}.bytes()},
        {"another interface class", kDeviceArrival, otherClass.bytes()},
        {"a handle broadcast", kDeviceRemoveComplete, handle.bytes()},
        {"an empty path", kDeviceRemoveComplete, noPath.bytes()},
        {"no broadcast", kDeviceArrival, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(readDeviceChange(c.event, c.bytes), DeviceChange{}) << c.name;
}

TEST(ReadInterfaceBroadcast, ChecksEverySize) {
    const Broadcast mouse;
    const std::size_t size = mouse.bytes().size();
    struct Case {
        const char* name;
        Broadcast broadcast;
        bool readable;
    };
    // Each case changes its own copy, so no change leaks into the next case.
    auto with = [&](auto change) {
        Broadcast b = mouse;
        change(b);
        return b;
    };
    // The limits lie around size, the length with the NUL. At size - 2 the NUL is gone, at size -
    // 1 half of it is left, and both are refused; at size + 1 the odd last byte is ignored; at
    // size + 2 the header claims more than the buffer holds.
    const std::vector<Case> cases{
        {"as the system sends it", mouse, true},
        {"an empty path", with([](Broadcast& b) { b.path.clear(); }), true},
        {"more bytes behind the stated size", with([](Broadcast& b) { b.extra = 64; }), true},
        {"an odd stated size ends after the NUL", with([&](Broadcast& b) {
             b.statedSize = static_cast<std::uint32_t>(size + 1);
             // The odd byte must really exist in the buffer, or this case would test a stated size
             // beyond the bytes instead.
             b.extra = 1;
         }),
         true},
        {"the path without its NUL", with([](Broadcast& b) { b.terminated = false; }), false},
        {"a stated size that cuts the NUL off",
         with([&](Broadcast& b) { b.statedSize = static_cast<std::uint32_t>(size - 2); }), false},
        {"a stated size that cuts the NUL in half",
         with([&](Broadcast& b) { b.statedSize = static_cast<std::uint32_t>(size - 1); }), false},
        {"a stated size beyond the bytes",
         with([&](Broadcast& b) { b.statedSize = static_cast<std::uint32_t>(size + 2); }), false},
        {"a stated size of the header alone", with([](Broadcast& b) { b.statedSize = 12; }), false},
        {"a stated size of no NUL at all",
         with([](Broadcast& b) { b.statedSize = static_cast<std::uint32_t>(kBroadcastNameOffset + 1); }),
         false},
        {"a stated size of 0", with([](Broadcast& b) { b.statedSize = 0; }), false},
        {"a stated size of 4 GB", with([](Broadcast& b) { b.statedSize = 0xFFFFFFFF; }), false},
    };
    for (const auto& c : cases) {
        const auto read = readInterfaceBroadcast(c.broadcast.bytes());
        ASSERT_EQ(read.has_value(), c.readable) << c.name;
        if (read) {
            EXPECT_EQ(read->path, wide(c.broadcast.path)) << c.name;
            EXPECT_EQ(read->classGuid, kHidInterfaceClass) << c.name;
        }
    }
}

TEST(ReadInterfaceBroadcast, RefusesWhatIsShorterThanAHeaderOrLongerThanAnyPath) {
    const Bytes mouse = Broadcast{}.bytes();
    // The header goes on stating the full size, so every cut leaves fewer bytes than it claims, or
    // no whole header. The loop stops before the full length, which is valid.
    for (std::size_t cut = 0; cut < mouse.size(); ++cut)
        EXPECT_FALSE(readInterfaceBroadcast(std::span(mouse).first(cut))) << cut << " bytes";

    Broadcast longest;
    // The limit counts path units without the NUL: 32767 are accepted, 32768 refused.
    longest.path.assign(32767, u'x');
    EXPECT_TRUE(readInterfaceBroadcast(longest.bytes()));
    longest.path.push_back(u'x');
    EXPECT_FALSE(readInterfaceBroadcast(longest.bytes()));
}

TEST(ReadInterfaceBroadcast, ReadsTheClassGuidFieldByFieldInLittleEndianOrder) {
    Bytes bytes = Broadcast{}.bytes();
    const unsigned char hid[16] = {0xB2, 0x55, 0x1E, 0x4D, 0x6F, 0xF1, 0xCF, 0x11,
                                   0x88, 0xCB, 0x00, 0x11, 0x11, 0x00, 0x00, 0x30};
    // Checks the builder against bytes written by hand; otherwise builder and reader could share
    // one wrong layout and still agree.
    EXPECT_EQ(std::memcmp(bytes.data() + 12, hid, sizeof hid), 0);
    // data1 starts at offset 12, so byte 13 is its second lowest: 0x4D1E55B2 becomes 0x4D1E56B2.
    bytes[13] = std::byte{0x56};
    EXPECT_EQ(readInterfaceBroadcast(bytes)->classGuid.data1, 0x4D1E56B2u);
}

}  // namespace
