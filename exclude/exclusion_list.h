// The list that KivExclude edits: the settings key's "Excluded" value, kept whole. The engine reads from it
// the program file names in which high-speed scrolling stays off; the value may hold more than that (strings
// past the 256th, strings after an empty one, strings that are no file name, such as full paths), written by
// another program or by hand. KivExclude shows the names the engine reads and keeps everything else as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kiv::exclude {

enum class ListState : std::uint8_t {
    absent,      // no value (or no key): an empty list
    read,        // a REG_MULTI_SZ value, read whole
    unreadable,  // not read whole, or not a list: it must never be replaced
};

enum class AddResult {
    Added,          // after the last name the engine reads
    AlreadyListed,  // the same name in any letter case; the list is unchanged
    NotAName,       // not a program file name
    Full,           // no room left among the strings the engine reads (256)
    Unreadable,     // the list was not read: it does not change
};

class ExclusionList {
  public:
    // An absent value: no names.
    ExclusionList() = default;
    // The value's type and data as the registry gave them; any type other than REG_MULTI_SZ is unreadable.
    static ExclusionList fromValue(std::uint32_t type, std::span<const std::byte> data);
    static ExclusionList unreadable();

    ListState state() const noexcept { return state_; }
    // The names the engine reads, in the value's order (as common::parseExcludedValue gives them).
    const std::vector<std::u16string>& names() const noexcept { return names_; }

    // name may be a full path: its file name is added, after the last name the engine reads, so that it
    // reads the new one too. Only a list that was read (or is absent) changes.
    AddResult add(std::u16string_view name);
    // Removes every string the engine reads as this name (in any letter case); false when there is none.
    bool remove(std::u16string_view name);
    // Where the name (in any letter case) stands in names(); names().size() when it is not listed.
    std::size_t find(std::u16string_view name) const noexcept;

    // The value's data to store: every string kept, each with its terminator, then the empty string. Empty
    // when the value holds no string any more and is to be deleted.
    std::u16string valueData() const;

    friend bool operator==(const ExclusionList&, const ExclusionList&) = default;

  private:
    void readNames();
    // How many strings from the start the engine reads: up to the first empty one, at most 256.
    std::size_t readStrings() const noexcept;

    ListState state_ = ListState::absent;
    // The data split at every terminator: the strings joined with terminators give the data back (a last
    // empty string stands for a closing terminator). A trailing odd byte is no character and is not kept.
    std::vector<std::u16string> strings_;
    std::vector<std::u16string> names_;
};

// How one query of the value went.
struct ValueQuery {
    enum class Status : std::uint8_t { found, absent, tooSmall, failed };
    Status status = Status::failed;
    std::uint32_t type = 0;
    // found: the bytes copied (with an empty buffer: the value's size); tooSmall: the value's size now.
    std::size_t size = 0;
};
// One query of the value into buffer; an empty buffer asks for the type and size only.
using QueryValue = std::function<ValueQuery(std::span<std::byte> buffer)>;

// Reads the value whole: its size, then its data into a buffer of that size, again while it grows between
// the two (up to 4 times). Unreadable when a query fails, when it is larger than any sound list
// (common::kMaxExcludedValueBytes) or when it keeps growing.
ExclusionList readExclusionList(const QueryValue& query);

// The value as the registry holds it: read whole, written whole (or deleted when it holds nothing).
class ListStore {
  public:
    virtual ~ListStore() = default;
    virtual ExclusionList read() = 0;
    // false when the system refused.
    virtual bool write(const ExclusionList& list) = 0;
};

enum class EditOutcome {
    Added,
    Removed,
    AlreadyListed,
    NotListed,  // someone removed it meanwhile
    NotAName,
    Full,
    Unreadable,  // the value as stored now could not be read: nothing was written
    NotSaved,    // the system refused the write
};

struct EditResult {
    EditOutcome outcome;
    // The list as stored after the edit, as far as known: what was written, or what was read.
    ExclusionList list;
};

// A change is made to the value as it is now: read just before the write, never the copy the window shows
// (another program may have changed the value since). The registry has no compare-and-swap; the read and
// the write are microseconds apart.
EditResult addToStored(ListStore& store, std::u16string_view name);
EditResult removeFromStored(ListStore& store, std::u16string_view name);

}  // namespace kiv::exclude
