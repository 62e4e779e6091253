// A stand-in for Nelvix.dll in the panel's tests: it records each registration under
// HKEY_CURRENT_USER\Software\Kiv\Tests\NelvixStub (the window, the count and the first filter's four fields)
// and posts nothing; the tests post the ready and not-ready messages themselves.
#define NELVIX_BUILDING_LIBRARY
#include "nelvix.h"

#include <cstdint>

#include "win/registry.h"

namespace {
constexpr wchar_t kRecordKey[] = L"Software\\Kiv\\Tests\\NelvixStub";
}

extern "C" uint32_t WINAPI NelvixRegisterDevices(HWND window, const NelvixDeviceFilter* filters,
                                                 uint32_t count) {
    if (!window) return NELVIX_ERROR_NO_WINDOW;
    if (!filters && count != 0) return NELVIX_ERROR_NO_FILTERS;
    auto key = kiv::win::registry::createKey(HKEY_CURRENT_USER, kRecordKey, KEY_SET_VALUE);
    if (!key) return NELVIX_ERROR_WATCH_FAILED;
    const auto handle = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(window));
    RegSetValueExW(key.get(), L"Window", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&handle), sizeof handle);
    kiv::win::registry::writeDword(key.get(), L"Count", count);
    kiv::win::registry::writeDword(key.get(), L"Process", GetCurrentProcessId());
    if (count > 0) {
        kiv::win::registry::writeDword(key.get(), L"VendorId", filters[0].vendorId);
        kiv::win::registry::writeDword(key.get(), L"ProductId", filters[0].productId);
        kiv::win::registry::writeDword(key.get(), L"UsagePage", filters[0].usagePage);
        kiv::win::registry::writeDword(key.get(), L"Usage", filters[0].usage);
    }
    return NELVIX_OK;
}
