#include "hid_enumeration.h"

#include <cfgmgr32.h>
#include <devpropdef.h>
#include <setupapi.h>

// The HID headers of the toolchain declare plain C functions without saying so.
extern "C" {
#include <hidsdi.h>  // first: it defines the types that hidpi.h uses

#include <hidpi.h>
}

#include <cstdio>
#include <string>

#include "nelvix/device_change.h"
#include "win/handles.h"

namespace kiv::nelvix::win32 {

namespace {

using unique_devinfo = kiv::win::unique_res<HDEVINFO, &::SetupDiDestroyDeviceInfoList, -1>;
using unique_preparsed = kiv::win::unique_res<PHIDP_PREPARSED_DATA, &::HidD_FreePreparsedData>;

// DEVPKEY_Device_ContainerId, spelled out so that no GUID storage has to be instantiated from a header.
constexpr DEVPROPKEY kContainerIdKey{
    {0x8C7ED206, 0x3F8A, 0x4827, {0xB3, 0xAB, 0xAE, 0x9E, 0x1F, 0xAE, 0xFC, 0x6C}}, 2};

DWORD lastErrorOr(DWORD fallback) noexcept {
    const DWORD error = GetLastError();
    return error != ERROR_SUCCESS ? error : fallback;
}

// Vendor, product, usage page and usage of one interface. The handle is opened with no access rights: the
// system keeps mice and keyboards for itself, and an open for reading would be refused, but their
// attributes and descriptors can still be read this way. Returns the system's error, 0 on success.
DWORD readIds(const wchar_t* path, HidInterface& hid) {
    kiv::win::unique_file file(
        CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!file) return lastErrorOr(ERROR_OPEN_FAILED);
    HIDD_ATTRIBUTES attributes{};
    attributes.Size = sizeof attributes;
    if (!HidD_GetAttributes(file.get(), &attributes)) return lastErrorOr(ERROR_GEN_FAILURE);
    unique_preparsed preparsed;
    if (!HidD_GetPreparsedData(file.get(), preparsed.put())) return lastErrorOr(ERROR_GEN_FAILURE);
    HIDP_CAPS caps{};
    if (HidP_GetCaps(preparsed.get(), &caps) != HIDP_STATUS_SUCCESS) return ERROR_INVALID_DATA;
    hid.vendorId = attributes.VendorID;
    hid.productId = attributes.ProductID;
    hid.usagePage = caps.UsagePage;
    hid.usage = caps.Usage;
    return ERROR_SUCCESS;
}

std::wstring containerOf(HDEVINFO set, SP_DEVINFO_DATA& device) {
    DEVPROPTYPE type = 0;
    GUID id{};
    if (!SetupDiGetDevicePropertyW(set, &device, &kContainerIdKey, &type, reinterpret_cast<PBYTE>(&id),
                                   sizeof id, nullptr, 0) ||
        type != DEVPROP_TYPE_GUID)
        return {};
    wchar_t text[40];
    std::swprintf(text, std::size(text), L"{%08lX-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                  static_cast<unsigned long>(id.Data1), id.Data2, id.Data3, id.Data4[0], id.Data4[1],
                  id.Data4[2], id.Data4[3], id.Data4[4], id.Data4[5], id.Data4[6], id.Data4[7]);
    return text;
}

std::wstring parentOf(DEVINST device) {
    DEVINST parent = 0;
    wchar_t id[MAX_DEVICE_ID_LEN];
    if (CM_Get_Parent(&parent, device, 0) != CR_SUCCESS ||
        CM_Get_Device_IDW(parent, id, static_cast<ULONG>(std::size(id)), 0) != CR_SUCCESS)
        return {};
    return id;
}

}  // namespace

GUID hidInterfaceClass() noexcept {
    const ClassGuid& id = kHidInterfaceClass;
    GUID guid{id.data1, id.data2, id.data3, {}};
    for (std::size_t i = 0; i < id.data4.size(); ++i) guid.Data4[i] = id.data4[i];
    return guid;
}

std::optional<std::vector<InterfaceReading>> enumerateHidInterfaces(DWORD* error) {
    const GUID hidClass = hidInterfaceClass();
    unique_devinfo set(
        SetupDiGetClassDevsW(&hidClass, nullptr, nullptr, DIGCF_PRESENT | DIGCF_DEVICEINTERFACE));
    if (!set) {
        if (error) *error = lastErrorOr(ERROR_GEN_FAILURE);
        return std::nullopt;
    }
    std::vector<InterfaceReading> found;
    std::vector<DWORD> detailBuffer;  // DWORD-aligned, as the detail record needs
    for (DWORD index = 0;; ++index) {
        SP_DEVICE_INTERFACE_DATA data{};
        data.cbSize = sizeof data;
        if (!SetupDiEnumDeviceInterfaces(set.get(), nullptr, &hidClass, index, &data)) {
            if (GetLastError() == ERROR_NO_MORE_ITEMS) break;
            if (error) *error = lastErrorOr(ERROR_GEN_FAILURE);
            return std::nullopt;
        }
        // An interface that goes away between the listing and its details is left out.
        DWORD needed = 0;
        SetupDiGetDeviceInterfaceDetailW(set.get(), &data, nullptr, 0, &needed, nullptr);
        if (needed < sizeof(SP_DEVICE_INTERFACE_DETAIL_DATA_W)) continue;
        detailBuffer.assign((needed + sizeof(DWORD) - 1) / sizeof(DWORD), 0);
        auto* detail = reinterpret_cast<SP_DEVICE_INTERFACE_DETAIL_DATA_W*>(detailBuffer.data());
        detail->cbSize = sizeof *detail;
        SP_DEVINFO_DATA device{};
        device.cbSize = sizeof device;
        if (!SetupDiGetDeviceInterfaceDetailW(set.get(), &data, detail, needed, nullptr, &device)) continue;

        InterfaceReading reading;
        reading.hid.path = detail->DevicePath;
        reading.error = readIds(detail->DevicePath, reading.hid);
        reading.hid.device =
            deviceKeyOf(containerOf(set.get(), device), parentOf(device.DevInst), reading.hid.path);
        found.push_back(std::move(reading));
    }
    return found;
}

std::vector<HidInterface> readableInterfaces(std::vector<InterfaceReading> readings) {
    std::vector<HidInterface> readable;
    readable.reserve(readings.size());
    for (auto& reading : readings)
        if (reading.readable()) readable.push_back(std::move(reading.hid));
    return readable;
}

}  // namespace kiv::nelvix::win32
