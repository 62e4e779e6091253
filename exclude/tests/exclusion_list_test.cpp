#include "exclude/exclusion_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace kiv::exclude;

namespace {

using Names = std::vector<std::u16string>;

TEST(ExclusionList, AddsFileNamesOnceAndUpTo256) {
    ExclusionList list({u"mstsc.exe"});
    struct Case {
        std::u16string_view name;
        AddResult want;
    };
    for (auto [name, want] :
         {Case{u"C:\\Program Files\\CAD\\acad.exe", AddResult::Added},
          Case{u"MSTSC.EXE", AddResult::AlreadyListed}, Case{u"Acad.exe", AddResult::AlreadyListed},
          Case{u"C:\\Program Files\\", AddResult::NotAName}, Case{u"", AddResult::NotAName},
          Case{u"a|b.exe", AddResult::NotAName}, Case{u"表計算.exe", AddResult::Added}})
        EXPECT_EQ(list.add(name), want) << std::string(name.begin(), name.end());
    EXPECT_EQ(list.names(), (Names{u"mstsc.exe", u"acad.exe", u"表計算.exe"}));

    while (list.names().size() < 256)
        ASSERT_EQ(
            list.add(u"p" + std::u16string(1, static_cast<char16_t>(0x4E00 + list.names().size())) + u".exe"),
            AddResult::Added);
    EXPECT_EQ(list.add(u"one-more.exe"), AddResult::Full);
    EXPECT_EQ(list.add(u"ACAD.exe"), AddResult::AlreadyListed) << "a listed name is found before the limit";
    EXPECT_EQ(list.names().size(), 256u);
}

TEST(ExclusionList, RemovesByPlaceAndFindsIgnoringCase) {
    ExclusionList list({u"a.exe", u"b.exe", u"c.exe"});
    EXPECT_EQ(list.find(u"B.EXE"), 1u);
    EXPECT_EQ(list.find(u"d.exe"), 3u);
    EXPECT_TRUE(list.remove(1));
    EXPECT_FALSE(list.remove(2));
    EXPECT_EQ(list.names(), (Names{u"a.exe", u"c.exe"}));
    EXPECT_TRUE(list.remove(0));
    EXPECT_TRUE(list.remove(0));
    EXPECT_FALSE(list.remove(0));
    EXPECT_TRUE(list.names().empty());
}

}  // namespace
