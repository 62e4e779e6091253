/*
 * Checks the stored list of excluded programs from its raw bytes up to a user's edit. The first
 * tests build a list from bytes, add or remove a name and compare the data to be written, with
 * parseExcludedValue as the measure of what the engine reads. ScriptedValue then plays the answers
 * of a value that changes or fails while it is being read. MemoryStore at last stands for the
 * stored value, to show that an edit works on what is stored at that moment and not on an older
 * copy.
 */
#include "exclude/exclusion_list.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "common/excluded_programs.h"

using namespace kiv::exclude;

namespace {

using Names = std::vector<std::u16string>;
constexpr std::uint32_t kMultiString = 7;  // REG_MULTI_SZ
constexpr std::uint32_t kString = 1;       // REG_SZ

// Low byte first, as Windows keeps UTF-16. The odd byte is half a unit at the end, for data whose
// length is not a multiple of two.
std::vector<std::byte> bytesOf(std::u16string_view data, bool oddByte = false) {
    std::vector<std::byte> bytes;
    for (char16_t c : data) {
        bytes.push_back(static_cast<std::byte>(c & 0xFF));
        bytes.push_back(static_cast<std::byte>(c >> 8));
    }
    if (oddByte) bytes.push_back(std::byte{0x41});
    return bytes;
}

// Takes the data as it stands and adds no terminators, so a case can leave them out.
ExclusionList stored(std::u16string_view data) {
    return ExclusionList::fromValue(kMultiString, bytesOf(data));
}

// Names of n programs from first on: p<first>.exe, p<first+1>.exe, ...
std::u16string programs(int first, int n) {
    // Each name brings its own null, but the one that ends the list is left to the caller:
    // programs(0, 2) is p0.exe and p1.exe with a null after each.
    std::u16string data;
    for (int i = first; i < first + n; ++i) {
        for (char c : "p" + std::to_string(i) + ".exe") data.push_back(static_cast<char16_t>(c));
        data.push_back(0);
    }
    return data;
}

// Makes the nulls visible, which a failure message would otherwise hide. Other units are cut down
// to a char, so comparing two texts through it is exact for ASCII only, which the compared data
// here are.
std::string printable(std::u16string_view text) {
    std::string out;
    for (char16_t c : text) out += c == 0 ? std::string("\\0") : std::string(1, static_cast<char>(c));
    return out;
}

using namespace std::string_literals;

TEST(ExclusionList, AddPutsTheNameWhereTheEngineReadsItAndKeepsEveryOtherString) {
    struct Case {
        const char* what;
        std::u16string before;
        std::u16string after;  // the data written; the engine reads new.exe from it
    };
    // The s suffix keeps the nulls inside a literal. A new name goes behind the leading names but
    // before an empty string, where the engine stops reading, and before a path or an overlong
    // string. The last case shows why: 255 names and the path fill the 256 strings that the engine
    // looks at, so new.exe must come before the path to be the 256th.
    const Case cases[] = {
        {"an empty value", u""s, u"new.exe\0\0"s},
        {"one name", u"a.exe\0\0"s, u"a.exe\0new.exe\0\0"s},
        {"a last name without its terminators", u"a.exe"s, u"a.exe\0new.exe\0\0"s},
        {"a full path after the names", u"a.exe\0C:\\Tools\\b.exe\0\0"s,
         u"a.exe\0new.exe\0C:\\Tools\\b.exe\0\0"s},
        {"names after an empty string", u"a.exe\0\0later.exe\0\0"s, u"a.exe\0new.exe\0\0later.exe\0\0"s},
        {"an empty string first", u"\0later.exe\0\0"s, u"new.exe\0\0later.exe\0\0"s},
        {"blanks around a name", u" b.exe \0\0"s, u" b.exe \0new.exe\0\0"s},
        {"a name too long", u"a.exe\0"s + std::u16string(261, u'x') + u"\0\0"s,
         u"a.exe\0new.exe\0"s + std::u16string(261, u'x') + u"\0\0"s},
        {"255 names, a path, then 44 more", programs(0, 255) + u"C:\\x.exe\0"s + programs(255, 44) + u"\0"s,
         programs(0, 255) + u"new.exe\0C:\\x.exe\0"s + programs(255, 44) + u"\0"s},
    };
    for (const auto& c : cases) {
        // The empty case starts from a list made without any value instead of one parsed from zero
        // bytes.
        ExclusionList list = c.before.empty() ? ExclusionList() : stored(c.before);
        // The name is given as a full path, while the expected data hold its file name alone.
        ASSERT_EQ(list.add(u"C:\\Program Files\\New\\new.exe"), AddResult::Added) << c.what;
        EXPECT_EQ(printable(list.valueData()), printable(c.after)) << c.what;
        // The written data go through the engine's own parser, so the list's idea of its names is
        // not the only witness.
        const Names read = kiv::common::parseExcludedValue(kMultiString, bytesOf(list.valueData()));
        EXPECT_NE(std::find(read.begin(), read.end(), u"new.exe"), read.end()) << c.what;
        EXPECT_EQ(list.names(), read) << c.what;
    }
}

TEST(ExclusionList, AddRefusesAListedNameNoNameAFullListAndAnUnreadOne) {
    ExclusionList list = stored(u"mstsc.exe\0 Acad.exe\0\0"s);
    struct Case {
        std::u16string_view name;
        AddResult want;
    };
    // The cases share one list, so the name added by the last one has to show up in the check
    // after the loop. Acad.exe is stored with a leading blank and is still found as acad.exe.
    for (auto [name, want] :
         {Case{u"MSTSC.EXE", AddResult::AlreadyListed}, Case{u"acad.exe", AddResult::AlreadyListed},
          Case{u"C:\\Program Files\\", AddResult::NotAName}, Case{u"", AddResult::NotAName},
          Case{u"a|b.exe", AddResult::NotAName}, Case{u"表計算.exe", AddResult::Added}})
        EXPECT_EQ(list.add(name), want) << printable(name);
    EXPECT_EQ(list.names(), (Names{u"mstsc.exe", u"Acad.exe", u"表計算.exe"}));

    ExclusionList full = stored(programs(0, 300));
    // 300 names are stored but only the first 256 are read; p3.exe is among them.
    EXPECT_EQ(full.names().size(), 256u);
    EXPECT_EQ(full.add(u"one-more.exe"), AddResult::Full);
    EXPECT_EQ(full.add(u"P3.EXE"), AddResult::AlreadyListed) << "a listed name is found before the limit";
    // The two refusals left the data alone, including the 44 names beyond the limit.
    EXPECT_EQ(full, stored(programs(0, 300)));

    ExclusionList unread = ExclusionList::fromValue(kString, bytesOf(u"vlc.exe\0"s));
    EXPECT_EQ(unread.state(), ListState::unreadable) << "a value of another type holds no list";
    EXPECT_EQ(unread.add(u"new.exe"), AddResult::Unreadable);
    EXPECT_FALSE(unread.remove(u"vlc.exe"));
}

TEST(ExclusionList, RemoveTakesEveryStringTheEngineReadsAsTheNameAndKeepsTheRest) {
    struct Case {
        const char* what;
        std::u16string before;
        std::u16string_view name;
        std::u16string after;  // empty: the value is deleted
    };
    // Removing a string moves the later ones up, which can bring a new one into reach. With p0.exe
    // to p255.exe and then p0.exe again, taking the first p0.exe makes the last one the 256th
    // string, so it has to go as well and p1.exe to p255.exe remain. A second a.exe behind an
    // empty string stays, since the engine does not get that far.
    const Case cases[] = {
        {"one of two", u"a.exe\0b.exe\0\0"s, u"B.EXE", u"a.exe\0\0"s},
        {"the same name twice", u"a.exe\0A.EXE\0\0"s, u"a.exe", u""s},
        {"with blanks around it", u" vlc.exe \0\0"s, u"vlc.exe", u""s},
        {"beside its full path", u"C:\\p\\vlc.exe\0vlc.exe\0\0"s, u"vlc.exe", u"C:\\p\\vlc.exe\0\0"s},
        {"the name again after an empty string", u"a.exe\0\0a.exe\0\0"s, u"a.exe", u"\0a.exe\0\0"s},
        {"a 257th name moves up and goes too", programs(0, 256) + u"p0.exe\0\0"s, u"p0.exe",
         programs(1, 255) + u"\0"s},
    };
    for (const auto& c : cases) {
        ExclusionList list = stored(c.before);
        ASSERT_TRUE(list.remove(c.name)) << c.what;
        EXPECT_EQ(printable(list.valueData()), printable(c.after)) << c.what;
        // find gives the number of names when there is no match.
        EXPECT_EQ(list.find(c.name), list.names().size()) << c.what;
    }
    ExclusionList list = stored(u"a.exe\0\0b.exe\0\0"s);
    EXPECT_FALSE(list.remove(u"b.exe")) << "a string the engine does not read is not the user's to remove";
}

TEST(ExclusionList, ShowsTheNamesTheEngineReads) {
    for (const std::u16string& data :
         {u"a.exe\0\0b.exe\0\0"s, u" a.exe\0C:\\b.exe\0c.exe"s, programs(0, 300), u"\0a.exe\0\0"s,
          std::u16string(300, u'y') + u"\0a.exe\0\0"s, u"a.exe\0<b>.exe\0\0"s}) {
        // Each text is tried with and without half a unit at its end, and both readers have to
        // treat the stray byte alike.
        for (bool odd : {false, true})
            EXPECT_EQ(ExclusionList::fromValue(kMultiString, bytesOf(data, odd)).names(),
                      kiv::common::parseExcludedValue(kMultiString, bytesOf(data, odd)))
                << printable(data);
    }
}

// The value as a script of answers, one per query.
class ScriptedValue {
  public:
    explicit ScriptedValue(std::deque<ValueQuery> answers, std::u16string data = u"vlc.exe\0\0"s)
        : answers_(std::move(answers)), data_(bytesOf(data)) {}
    QueryValue query() {
        // The function holds a pointer to this object, which therefore has to outlive it.
        return [this](std::span<std::byte> buffer) {
            ++queries;
            // When the script has run out, further queries get a default ValueQuery.
            ValueQuery answer = answers_.empty() ? ValueQuery{} : answers_.front();
            if (!answers_.empty()) answers_.pop_front();
            // A query with an empty buffer gets the answer without data; otherwise the copy stops
            // at the shorter of buffer and data.
            if (answer.status == ValueQuery::Status::found && !buffer.empty())
                std::copy_n(data_.begin(), std::min(buffer.size(), data_.size()), buffer.begin());
            return answer;
        };
    }
    int queries = 0;

  private:
    std::deque<ValueQuery> answers_;
    std::vector<std::byte> data_;
};

TEST(ExclusionList, ReadWholeOrUnreadable) {
    using S = ValueQuery::Status;
    // Nine units of two bytes each: seven letters and signs, then two nulls.
    constexpr std::size_t kData = 18;  // "vlc.exe\0\0"
    const ValueQuery size{S::found, kMultiString, kData}, data{S::found, kMultiString, kData};
    struct Case {
        const char* what;
        std::deque<ValueQuery> answers;
        ListState want;
    };
    // Reading takes a query for the size and one for the data, and the value may change in
    // between. A tooSmall answer leads back to the size query, but four such rounds in a row end
    // as unreadable. The limit is 1 MiB inclusive: 1024 * 1024 bytes are accepted and one byte
    // more is refused by its size alone.
    const Case cases[] = {
        {"read at once", {size, data}, ListState::read},
        {"no value", {{S::absent}}, ListState::absent},
        {"the size query fails", {{S::failed}}, ListState::unreadable},
        {"larger than any list", {{S::found, kMultiString, 1024 * 1024 + 1}}, ListState::unreadable},
        {"as large as a list may be", {{S::found, kMultiString, 1024 * 1024}, data}, ListState::read},
        {"grew once", {size, {S::tooSmall, kMultiString, 40}, size, data}, ListState::read},
        {"kept growing",
         {size, {S::tooSmall}, size, {S::tooSmall}, size, {S::tooSmall}, size, {S::tooSmall}},
         ListState::unreadable},
        {"deleted between the queries", {size, {S::absent}}, ListState::absent},
        {"the data query fails", {size, {S::failed}}, ListState::unreadable},
        {"of another type", {{S::found, kString, kData}, {S::found, kString, kData}}, ListState::unreadable},
    };
    for (const auto& c : cases) {
        ScriptedValue value(c.answers);
        const ExclusionList list = readExclusionList(value.query());
        EXPECT_EQ(list.state(), c.want) << c.what;
        // A list that was not read has no names to show, whether the value is absent or
        // unreadable.
        EXPECT_EQ(list.names(), c.want == ListState::read ? Names{u"vlc.exe"} : Names{}) << c.what;
    }
}

// The value in memory; another program may change it between the window's read and the user's edit.
class MemoryStore : public ListStore {
  public:
    ExclusionList read() override { return value; }
    bool write(const ExclusionList& list) override {
        // Counted before the refusal, so a refused attempt counts too.
        ++writes;
        if (refuse) return false;
        // Empty data stand for a deleted value, so the store goes back to a list without one.
        value = list.valueData().empty() ? ExclusionList() : stored(list.valueData());
        return true;
    }
    ExclusionList value;
    bool refuse = false;
    int writes = 0;
};

TEST(ExclusionList, AnEditChangesTheValueAsItIsNowNeverTheWindowsCopy) {
    MemoryStore store;
    store.value = stored(u"a.exe\0\0"s);
    const ExclusionList shown = store.read();
    store.value = stored(u"a.exe\0other.exe\0\0hidden.exe\0\0"s);  // another program adds a name

    // The name lands behind other.exe, which the copy in shown does not have, and before the empty
    // string, so hidden.exe stays out of the engine's reach.
    EditResult added = addToStored(store, u"new.exe");
    EXPECT_EQ(added.outcome, EditOutcome::Added);
    EXPECT_EQ(printable(store.value.valueData()), printable(u"a.exe\0other.exe\0new.exe\0\0hidden.exe\0\0"s));
    EXPECT_EQ(added.list.names(), (Names{u"a.exe", u"other.exe", u"new.exe"}));
    EXPECT_NE(added.list, shown);

    store.value = stored(u"a.exe\0new.exe\0third.exe\0\0hidden.exe\0\0"s);
    // The old copy supplies just the name a.exe; it is looked up anew in a value that has gained
    // third.exe since.
    EditResult removed = removeFromStored(store, shown.names()[0]);
    EXPECT_EQ(removed.outcome, EditOutcome::Removed);
    EXPECT_EQ(printable(store.value.valueData()), printable(u"new.exe\0third.exe\0\0hidden.exe\0\0"s));
    EXPECT_EQ(removeFromStored(store, u"a.exe").outcome, EditOutcome::NotListed) << "removed meanwhile";
    EXPECT_EQ(addToStored(store, u"THIRD.exe").outcome, EditOutcome::AlreadyListed);
    // One write for the addition and one for the removal; the two edits that changed nothing did
    // not write.
    EXPECT_EQ(store.writes, 2);
}

TEST(ExclusionList, AnUnreadableValueIsNeverWrittenAndARefusedWriteShowsWhatIsStored) {
    MemoryStore store;
    // Writing here would replace a value whose content is unknown, so both edits have to stop
    // before the store's write.
    store.value = ExclusionList::unreadable();
    EXPECT_EQ(addToStored(store, u"new.exe").outcome, EditOutcome::Unreadable);
    EXPECT_EQ(removeFromStored(store, u"new.exe").outcome, EditOutcome::Unreadable);
    EXPECT_EQ(store.writes, 0);

    store.value = stored(u"a.exe\0\0"s);
    store.refuse = true;
    const EditResult refused = addToStored(store, u"new.exe");
    EXPECT_EQ(refused.outcome, EditOutcome::NotSaved);
    // The result carries the stored list without new.exe, so the window does not show a name that
    // was not saved.
    EXPECT_EQ(refused.list.names(), Names{u"a.exe"});
    EXPECT_EQ(removeFromStored(store, u"a.exe").outcome, EditOutcome::NotSaved);
}

}  // namespace
