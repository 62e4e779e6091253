#include "exclusion_list.h"

#include <algorithm>

#include "engine/excluded_programs.h"

namespace kiv::exclude {

using engine::fileNameOf;
using engine::sameFileName;

AddResult ExclusionList::add(std::u16string_view name) {
    const std::u16string_view file = fileNameOf(name);
    if (!engine::isProgramFileName(file)) return AddResult::NotAName;
    if (find(file) != names_.size()) return AddResult::AlreadyListed;
    if (names_.size() >= engine::kMaxExcludedPrograms) return AddResult::Full;
    names_.emplace_back(file);
    return AddResult::Added;
}

bool ExclusionList::remove(std::size_t index) {
    if (index >= names_.size()) return false;
    names_.erase(names_.begin() + static_cast<std::ptrdiff_t>(index));
    return true;
}

std::size_t ExclusionList::find(std::u16string_view name) const noexcept {
    const auto at = std::find_if(names_.begin(), names_.end(),
                                 [&](const std::u16string& listed) { return sameFileName(listed, name); });
    return static_cast<std::size_t>(at - names_.begin());
}

}  // namespace kiv::exclude
