#include "win/raw_input.h"

#include <gtest/gtest.h>

#include <string_view>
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
    EXPECT_EQ(buffer[0], '\0');

    UINT count = 0;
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
        EXPECT_EQ(name.size(), std::string_view(buffer).size()) << "the name and nothing after it";
    }
    EXPECT_GT(mice, 0) << "Wine's virtual mouse";
}

}  // namespace
