#include "mouse_match.h"

#include <algorithm>
#include <utility>

#include "common/device_match.h"

namespace kiv::engine {

void ListedMice::replace(std::vector<std::string> ids) noexcept {
    {
        const std::lock_guard lock(mutex_);
        std::swap(ids_, ids);
        generation_.fetch_add(1, std::memory_order_acq_rel);
    }
    // The old list is freed here, outside the lock.
}

bool ListedMice::serves(std::string_view upperCasedName) const noexcept {
    const std::lock_guard lock(mutex_);
    return std::any_of(ids_.begin(), ids_.end(),
                       [&](const std::string& id) { return common::namesDevice(upperCasedName, id); });
}

std::vector<std::string> ListedMice::ids() const {
    const std::lock_guard lock(mutex_);
    return ids_;
}

MouseMatch MouseMatcher::match(std::string& interfaceName) {
    common::upperCaseAscii(interfaceName);
    // Read before the list is looked at: a change that lands in between makes the next report look again.
    const std::uint32_t generation = listed_.generation();
    for (const Kept& k : kept_)
        if (!k.name.empty() && k.generation == generation && k.name == interfaceName) return k.match;

    MouseMatch found;
    found.profile = profiles_.matchDevice(interfaceName);
    if (!found.profile && listed_.serves(interfaceName)) found = {&listedProfile_, true};

    // The one step that may need memory; the answer is kept only once its name is.
    Kept& slot = kept_[next_];
    slot.name.clear();
    slot.name.assign(interfaceName);
    slot.generation = generation;
    slot.match = found;
    next_ = (next_ + 1) % kKept;
    return found;
}

}  // namespace kiv::engine
