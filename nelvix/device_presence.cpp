/*
 * Tracks which devices match the registered filters and works out when the window must hear of a
 * change. Each operation that changes the interfaces or filters, apart from clearing, ends in
 * settle(), which rebuilds the ready keys from the current state and compares them with the
 * previous ones. Those previous keys stand for what the window was last told, so they may be
 * replaced only after the comparison.
 */
#include "device_presence.h"

#include <algorithm>
#include <utility>

namespace kiv::nelvix {

namespace {

// Folds only a to z, whatever the locale; other letters, accented ones included, keep their case.
constexpr wchar_t foldAscii(wchar_t c) noexcept {
    return c >= L'a' && c <= L'z' ? static_cast<wchar_t>(c - L'a' + L'A') : c;
}

bool lessIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) noexcept {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](wchar_t x, wchar_t y) { return foldAscii(x) < foldAscii(y); });
}

// Containers that do not single out a device: none at all, and the computer's own, which every built-in
// device shares.
constexpr std::wstring_view kNoContainer = L"{00000000-0000-0000-0000-000000000000}";
constexpr std::wstring_view kComputerContainer = L"{00000000-0000-0000-FFFF-FFFFFFFFFFFF}";

}  // namespace

// All four fields must be equal. There is no wildcard: a 0 in the filter matches only a 0.
bool matches(const DeviceFilter& filter, const HidInterface& hid) noexcept {
    return filter.vendorId == hid.vendorId && filter.productId == hid.productId &&
           filter.usagePage == hid.usagePage && filter.usage == hid.usage;
}

// Passing both ends makes texts of different lengths unequal, without reading past the shorter
// one.
bool sameIgnoringAsciiCase(std::wstring_view a, std::wstring_view b) noexcept {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](wchar_t x, wchar_t y) { return foldAscii(x) == foldAscii(y); });
}

std::wstring deviceKeyOf(std::wstring_view containerId, std::wstring_view parentInstanceId,
                         std::wstring_view interfacePath) {
    if (!containerId.empty() && !sameIgnoringAsciiCase(containerId, kNoContainer) &&
        !sameIgnoringAsciiCase(containerId, kComputerContainer))
        return L"container " + std::wstring(containerId);
    if (!parentInstanceId.empty()) return L"parent " + std::wstring(parentInstanceId);
    return L"interface " + std::wstring(interfacePath);
}

PresenceChanges DevicePresence::registerFilters(std::vector<DeviceFilter> filters,
                                                std::vector<HidInterface> present) {
    filters_ = std::move(filters);
    present_ = std::move(present);
    // Forgetting the old keys makes settle() report ready even if the same device was ready
    // before, and keeps it from reporting not-ready.
    ready_.clear();
    return settle();
}

PresenceChanges DevicePresence::changeFilters(std::vector<DeviceFilter> filters,
                                              std::vector<HidInterface> present) {
    // Noted first because registerFilters empties ready_. Ready before and nothing matching now
    // gives {1, 0}; ready before and still matching gives {0, 1}, a repeated ready.
    const bool wasReady = !ready_.empty();
    PresenceChanges changes = registerFilters(std::move(filters), std::move(present));
    if (wasReady && ready_.empty()) changes.notReady = 1;
    return changes;
}

PresenceChanges DevicePresence::update(std::vector<HidInterface> present) {
    present_ = std::move(present);
    return settle();
}

PresenceChanges DevicePresence::removed(std::wstring_view path) {
    const auto gone = std::remove_if(present_.begin(), present_.end(), [&](const HidInterface& hid) {
        return sameIgnoringAsciiCase(hid.path, path);
    });
    if (gone == present_.end()) return {};
    present_.erase(gone, present_.end());
    return settle();
}

void DevicePresence::clear() noexcept {
    filters_.clear();
    present_.clear();
    ready_.clear();
}

// Only the step between no device and some device counts: going from {A} to {A, B}, or from {A} to
// {B}, reports nothing, while {A} to {} gives notReady 1.
PresenceChanges DevicePresence::settle() {
    std::vector<std::wstring> ready;
    for (const auto& hid : present_)
        if (std::any_of(filters_.begin(), filters_.end(),
                        [&](const DeviceFilter& f) { return matches(f, hid); }))
            ready.push_back(hid.device);
    // std::unique drops only neighbours, so the sort must use the same case folding; a mouse with
    // three matching interfaces then leaves one key.
    std::sort(ready.begin(), ready.end(), lessIgnoringAsciiCase);
    ready.erase(std::unique(ready.begin(), ready.end(), sameIgnoringAsciiCase), ready.end());

    PresenceChanges changes;
    if (!ready_.empty() && ready.empty()) changes.notReady = 1;
    if (ready_.empty() && !ready.empty()) changes.ready = 1;
    ready_ = std::move(ready);
    return changes;
}

}  // namespace kiv::nelvix
