// The list that KivExclude edits: the program file names in which high-speed scrolling stays off, as the
// settings key's "Excluded" value holds them.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::exclude {

enum class AddResult {
    Added,          // at the end of the list
    AlreadyListed,  // the same name in any letter case; the list is unchanged
    NotAName,       // not a program file name
    Full,           // the list holds 256 names already
};

class ExclusionList {
  public:
    ExclusionList() = default;
    // The names as the value held them (already read as far as sound).
    explicit ExclusionList(std::vector<std::u16string> names) : names_(std::move(names)) {}

    // name may be a full path: its file name is added.
    AddResult add(std::u16string_view name);
    // false when there is no such entry.
    bool remove(std::size_t index);
    // Where the name (in any letter case) stands; names().size() when it is not listed.
    std::size_t find(std::u16string_view name) const noexcept;

    const std::vector<std::u16string>& names() const noexcept { return names_; }

  private:
    std::vector<std::u16string> names_;
};

}  // namespace kiv::exclude
