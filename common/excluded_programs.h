// Programs in which high-speed scrolling stays off: the list of program file names that the user keeps in the
// settings key's "Excluded" value (REG_MULTI_SZ), read from the value's raw data and matched against the
// program file of the window under the cursor.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "multi_string.h"

namespace kiv::common {
inline constexpr std::size_t kMaxExcludedPrograms = 256;
inline constexpr std::size_t kMaxProgramNameChars = 260;
// More than any sound list needs (256 names of 260 characters); a larger value is not read at all.
inline constexpr std::size_t kMaxExcludedValueBytes = 1024 * 1024;

// A name the list can hold: 1 to 260 characters, no folder, drive or stream, none of the characters a file
// name cannot have.
bool isProgramFileName(std::u16string_view name) noexcept;

// Compares two file names as the file system does, ignoring case: each character upper-cased on its own, in
// the scripts program names are written in (Latin, Greek, Cyrillic, full-width Latin).
bool sameFileName(std::u16string_view a, std::u16string_view b) noexcept;
// The order of the same comparison, character by character on the upper-cased forms: below 0 when a comes
// first, 0 when the names are the same.
int compareFileNames(std::u16string_view a, std::u16string_view b) noexcept;

// The name one string of the value lists, as the reader below takes it: the string without the blanks and
// tabs around it, when the string has at most 260 characters and that is a program file name; nothing
// otherwise.
std::optional<std::u16string_view> listedNameOf(std::u16string_view string) noexcept;

// The file name at the end of a full path (after the last backslash or slash).
std::u16string_view fileNameOf(std::u16string_view path) noexcept;

// Reads a registry value's type and raw data as far as they are sound (forEachMultiString): a value of any
// other type than REG_MULTI_SZ holds no names; only the first 256 strings count; of them, a string over 260
// characters and one that is no file name (with a folder, say) are skipped; blanks and tabs around a name
// are dropped.
std::vector<std::u16string> parseExcludedValue(std::uint32_t type, std::span<const std::byte> data);

// The value's data for a list of names: each name with its terminator, then the empty string that ends it.
std::u16string excludedValueData(const std::vector<std::u16string>& names);

// The engine's copy of the list, replaced whole by the settings watcher and read by the UI thread when a
// burst is about to start a run.
class ExcludedPrograms {
  public:
    void replace(std::vector<std::u16string> names) noexcept;
    // The usual case: nothing to look up, so the run's start costs nothing.
    bool empty() const noexcept { return empty_.load(std::memory_order_acquire); }
    // Whether the program file at imagePath (a full path, or a bare file name) is on the list.
    bool excludes(std::u16string_view imagePath) const noexcept;
    std::vector<std::u16string> names() const;

  private:
    // Held only to swap the list or to compare with it; never while waiting for the system.
    mutable std::mutex mutex_;
    std::vector<std::u16string> names_;
    std::atomic<bool> empty_{true};
};

}  // namespace kiv::common
