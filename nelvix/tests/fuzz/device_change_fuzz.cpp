// Fuzzes the reading of WM_DEVICECHANGE: the first byte picks the event, the rest is the broadcast.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "nelvix/device_change.h"

using namespace kiv::nelvix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    static constexpr std::uintptr_t kEvents[] = {kDeviceArrival, kDeviceRemoveComplete, 0x8001, 0x0007};
    const std::uintptr_t event = kEvents[data[0] % std::size(kEvents)];
    const auto bytes = std::as_bytes(std::span(data + 1, size - 1));
    const DeviceChange change = readDeviceChange(event, bytes);
    if (change.kind != DeviceChange::Kind::None) {
        // A change always names an interface, and its name lies within the broadcast.
        if (change.path.empty() || change.path.find(L'\0') != std::wstring::npos) std::abort();
        if (kBroadcastNameOffset + 2 * change.path.size() + 2 > bytes.size()) std::abort();
    }
    return 0;
}
