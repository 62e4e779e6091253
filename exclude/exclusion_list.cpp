/*
 * Edits a REG_MULTI_SZ list of program names without losing what else the value holds.
 * readExclusionList turns registry queries into an ExclusionList: strings_ keeps the data split at
 * its terminators, and names_ is derived from the leading strings, so readNames has to run after
 * they change. addToStored and removeFromStored read the stored value, edit that copy and write it
 * back. An unreadable list refuses edits, which keeps a value that was not understood from being
 * overwritten.
 */
#include "exclusion_list.h"

#include <algorithm>
#include <new>

#include "common/excluded_programs.h"

namespace kiv::exclude {

using common::fileNameOf;
using common::listedNameOf;
using common::sameFileName;

namespace {

constexpr char16_t kTerminator = 0;
constexpr int kReadAttempts = 4;

}  // namespace

// Splits at each zero unit, so the data a, 0, b, 0, 0 becomes four strings: a, b and two empty
// ones. Data without a whole unit gives a list that counts as read but has no strings.
ExclusionList ExclusionList::fromValue(std::uint32_t type, std::span<const std::byte> data) {
    if (type != common::kMultiStringType) return unreadable();
    ExclusionList list;
    list.state_ = ListState::read;
    const std::size_t units = data.size() / 2;
    if (units > 0) list.strings_.emplace_back();
    for (std::size_t i = 0; i < units; ++i) {
        const auto unit = static_cast<char16_t>(std::to_integer<unsigned>(data[2 * i]) |
                                                (std::to_integer<unsigned>(data[2 * i + 1]) << 8));
        if (unit == kTerminator)
            list.strings_.emplace_back();
        else
            list.strings_.back().push_back(unit);
    }
    list.readNames();
    return list;
}

ExclusionList ExclusionList::unreadable() {
    ExclusionList list;
    list.state_ = ListState::unreadable;
    return list;
}

std::size_t ExclusionList::readStrings() const noexcept {
    std::size_t count = 0;
    while (count < strings_.size() && count < common::kMaxExcludedPrograms && !strings_[count].empty())
        ++count;
    return count;
}

void ExclusionList::readNames() {
    names_.clear();
    const std::size_t read = readStrings();
    for (std::size_t i = 0; i < read; ++i)
        if (const auto name = listedNameOf(strings_[i])) names_.emplace_back(*name);
}

AddResult ExclusionList::add(std::u16string_view name) {
    if (state_ == ListState::unreadable) return AddResult::Unreadable;
    const std::u16string_view file = fileNameOf(name);
    if (!common::isProgramFileName(file)) return AddResult::NotAName;
    if (find(file) != names_.size()) return AddResult::AlreadyListed;
    // Right after the last name the engine reads: what stands after it (strings that are no name, the empty
    // string that ends the list, what follows that) keeps its place behind the new name.
    std::size_t at = 0;
    // With a.exe, a string that is no name and then the empty one, the new name goes to index 1.
    // Full depends on where the last name stands, not on how many names there are: a name in the
    // 256th string leaves no room.
    const std::size_t read = readStrings();
    for (std::size_t i = 0; i < read; ++i)
        if (listedNameOf(strings_[i])) at = i + 1;
    if (at >= common::kMaxExcludedPrograms) return AddResult::Full;
    strings_.emplace(strings_.begin() + static_cast<std::ptrdiff_t>(at), file);
    if (state_ == ListState::absent) state_ = ListState::read;
    readNames();
    return AddResult::Added;
}

bool ExclusionList::remove(std::u16string_view name) {
    if (state_ == ListState::unreadable) return false;
    bool removed = false;
    // A string that moves up among the read ones as others go is read by the engine then: it goes too.
    for (std::size_t i = 0; i < readStrings();) {
        const auto listed = listedNameOf(strings_[i]);
        if (listed && sameFileName(*listed, name)) {
            // i stays put, as the next string has moved into its place. With 257 names, dropping
            // the first brings the 257th to index 255, within reach of this loop.
            strings_.erase(strings_.begin() + static_cast<std::ptrdiff_t>(i));
            removed = true;
        } else {
            ++i;
        }
    }
    if (removed) readNames();
    return removed;
}

std::size_t ExclusionList::find(std::u16string_view name) const noexcept {
    const auto at = std::find_if(names_.begin(), names_.end(),
                                 [&](const std::u16string& listed) { return sameFileName(listed, name); });
    return static_cast<std::size_t>(at - names_.begin());
}

std::u16string ExclusionList::valueData() const {
    std::u16string data;
    if (std::all_of(strings_.begin(), strings_.end(), [](const std::u16string& s) { return s.empty(); }))
        return data;
    // Strings split from well-ended data give the same data back: a, b and two empty ones become
    // a, 0, b, 0, 0. From a and b alone, the loop at the end adds both closing zeros.
    for (std::size_t i = 0; i < strings_.size(); ++i) {
        if (i > 0) data.push_back(kTerminator);
        data += strings_[i];
    }
    // The last string's terminator and the empty string after it, where the data lacked them.
    while (data.size() < 2 || data[data.size() - 1] != kTerminator || data[data.size() - 2] != kTerminator)
        data.push_back(kTerminator);
    return data;
}

ExclusionList readExclusionList(const QueryValue& query) {
    using Status = ValueQuery::Status;
    try {
        for (int attempt = 0; attempt < kReadAttempts; ++attempt) {
            const ValueQuery size = query({});
            if (size.status == Status::absent) return ExclusionList();
            if (size.status == Status::failed) return ExclusionList::unreadable();
            if (size.size > common::kMaxExcludedValueBytes) return ExclusionList::unreadable();
            // An empty buffer would make the second query ask for the size again instead of
            // copying, so an empty value ends here.
            if (size.size == 0 && size.status == Status::found)
                return ExclusionList::fromValue(size.type, {});
            std::vector<std::byte> data(size.size);
            const ValueQuery got = query(data);
            switch (got.status) {
                case Status::found:
                    // The value may have shrunk since its size was asked; the unused tail would
                    // otherwise read as extra empty strings.
                    data.resize(std::min(got.size, data.size()));
                    return ExclusionList::fromValue(got.type, data);
                case Status::tooSmall:
                    continue;  // it grew between the two queries
                case Status::absent:
                    return ExclusionList();
                case Status::failed:
                    return ExclusionList::unreadable();
            }
        }
    } catch (const std::bad_alloc&) {
    }
    // Four rounds of growth and a failed allocation both end here. Reporting absent instead would
    // let an edit replace a list that exists.
    return ExclusionList::unreadable();
}

EditResult addToStored(ListStore& store, std::u16string_view name) {
    ExclusionList list = store.read();
    switch (list.add(name)) {
        case AddResult::Added:
            break;
        case AddResult::AlreadyListed:
            return {EditOutcome::AlreadyListed, list};
        case AddResult::NotAName:
            return {EditOutcome::NotAName, list};
        case AddResult::Full:
            return {EditOutcome::Full, list};
        case AddResult::Unreadable:
            return {EditOutcome::Unreadable, list};
    }
    // After a failed write, list holds an edit that was not stored, so the value is read again for
    // the caller.
    if (!store.write(list)) return {EditOutcome::NotSaved, store.read()};
    return {EditOutcome::Added, list};
}

EditResult removeFromStored(ListStore& store, std::u16string_view name) {
    ExclusionList list = store.read();
    // Checked first, since remove also returns false for an unreadable list, which would then pass
    // for NotListed.
    if (list.state() == ListState::unreadable) return {EditOutcome::Unreadable, list};
    if (!list.remove(name)) return {EditOutcome::NotListed, list};
    if (!store.write(list)) return {EditOutcome::NotSaved, store.read()};
    return {EditOutcome::Removed, list};
}

}  // namespace kiv::exclude
