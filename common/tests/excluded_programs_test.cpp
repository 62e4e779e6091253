/*
 * Feeds hand-built registry bytes to the reader, checks that written lists read back the same, and
 * tries the file name rules and the case-blind comparison on their own. Text goes through bytesOf
 * first, because the parser takes raw bytes and not characters. The last two tests drive an
 * ExcludedPrograms object through replace, empty and excludes, finally with a second thread
 * replacing the list during the reads.
 */
#include "common/excluded_programs.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <thread>
#include <vector>

using namespace kiv::common;

namespace {

using Names = std::vector<std::u16string>;

// The bytes of a value as the registry holds them: UTF-16 units, low byte first.
std::vector<std::byte> bytesOf(std::u16string_view units) {
    std::vector<std::byte> bytes;
    for (char16_t c : units) {
        // Mask and shift fix the byte order whatever the machine's own order is, matching how the
        // reader joins each pair again.
        bytes.push_back(static_cast<std::byte>(c & 0xFF));
        bytes.push_back(static_cast<std::byte>(c >> 8));
    }
    return bytes;
}

std::u16string repeated(char16_t c, std::size_t n) {
    return std::u16string(n, c);
}

TEST(ExcludedValue, ReadAsFarAsItIsSound) {
    using namespace std::string_literals;
    // 256 letters and the four characters of ".exe" make 260, the longest name allowed; the next
    // one is a single character over.
    const std::u16string name260 = repeated(u'a', 256) + u".exe";
    const std::u16string name261 = repeated(u'b', 257) + u".exe";
    struct Case {
        const char* what;
        std::u16string data;
        Names want;
    };
    // The s suffix keeps the nulls inside a literal. Without it the string would be built from a
    // pointer and end at the first null, and the cases about terminators would test nothing.
    const Case cases[] = {
        {"two names", u"mstsc.exe\0acad.exe\0\0"s, {u"mstsc.exe", u"acad.exe"}},
        {"no value data", u""s, {}},
        {"only the list's end", u"\0"s, {}},
        {"both terminators missing", u"mstsc.exe"s, {u"mstsc.exe"}},
        {"the list's end missing", u"mstsc.exe\0acad.exe\0"s, {u"mstsc.exe", u"acad.exe"}},
        {"an empty string ends the list", u"a.exe\0\0b.exe\0\0"s, {u"a.exe"}},
        {"a name of 260 characters", name260 + u"\0\0"s, {name260}},
        {"a name of 261 characters is skipped, the next one read", name261 + u"\0c.exe\0\0"s, {u"c.exe"}},
        {"an over-long name without terminator", u"d.exe\0"s + repeated(u'x', 5000), {u"d.exe"}},
        {"a folder is no file name", u"C:\\Program Files\\acad.exe\0e.exe\0\0"s, {u"e.exe"}},
        {"forbidden characters", u"a?.exe\0b|c\0ok.exe\0\0"s, {u"ok.exe"}},
        {"a control character", u"a\tb\x01.exe\0ok.exe\0\0"s, {u"ok.exe"}},
        {"blanks and tabs around a name", u"  vlc.exe\t\0 \0\0"s, {u"vlc.exe"}},
        {"Japanese name", u"表計算.exe\0\0"s, {u"表計算.exe"}},
        {"an unpaired surrogate is kept as it is", u"\xD800x.exe\0\0"s, {u"\xD800x.exe"}},
    };
    for (const auto& [what, data, want] : cases)
        EXPECT_EQ(parseExcludedValue(kMultiStringType, bytesOf(data)), want) << what;
}

TEST(ExcludedValue, OddByteCountWrongTypeAndTooManyNames) {
    // Seven characters give 14 bytes, and the extra one makes 15; halved and rounded down, that is
    // still seven units.
    std::vector<std::byte> odd = bytesOf(u"vlc.exe");
    odd.push_back(std::byte{0x41});
    EXPECT_EQ(parseExcludedValue(kMultiStringType, odd), Names{u"vlc.exe"}) << "the odd byte is no character";
    std::vector<std::byte> single{std::byte{0x41}};
    // One byte makes no whole unit, so the reader's loop does not start.
    EXPECT_EQ(parseExcludedValue(kMultiStringType, single), Names{});

    // Nine characters and two nulls: a list that would yield a name under the right type, so an
    // empty result below can come only from the type.
    const std::vector<std::byte> list = bytesOf(std::u16string(u"mstsc.exe\0\0", 11));
    for (std::uint32_t type : {0u /* REG_NONE */, 1u /* REG_SZ */, 2u /* REG_EXPAND_SZ */,
                               3u /* REG_BINARY */, 4u /* REG_DWORD */, 8u, 0xFFFFFFFFu})
        EXPECT_EQ(parseExcludedValue(type, list), Names{}) << type;

    // 300 names: the first 256 strings, of which the skipped ones count too.
    std::u16string many;
    Names want;
    // The letter repeats after 26 names, but the character counted up from 0x4E00 differs each
    // time, so a lost or swapped name shows in the comparison. Name 3 holds a slash and is
    // refused.
    for (int i = 0; i < 300; ++i) {
        const std::u16string name = (i == 3 ? u"bad/" : u"p") +
                                    std::u16string(1, static_cast<char16_t>(u'A' + i % 26)) +
                                    std::u16string(1, static_cast<char16_t>(0x4E00 + i)) + u".exe";
        many += name;
        many.push_back(0);
        // Expected are the names at 0 to 255 without number 3, which makes 255. If skipped strings
        // did not count, the name at 256 would be read as well.
        if (i < 256 && i != 3) want.push_back(name);
    }
    many.push_back(0);
    const Names got = parseExcludedValue(kMultiStringType, bytesOf(many));
    EXPECT_EQ(got.size(), 255u);
    EXPECT_EQ(got, want);
}

TEST(ExcludedValue, WrittenDataReadsBackTheSameNames) {
    const Names names{u"mstsc.exe", u"表計算.exe", u"vmware.exe"};
    const std::u16string data = excludedValueData(names);
    // With their terminators the names take 10, 8 and 11 units; the null that ends the list makes
    // 30.
    EXPECT_EQ(data, std::u16string(u"mstsc.exe\0表計算.exe\0vmware.exe\0\0", 30));
    EXPECT_EQ(parseExcludedValue(kMultiStringType, bytesOf(data)), names);
    // An empty list is still written as one null, which the reader takes as the end of the list at
    // once.
    EXPECT_EQ(excludedValueData({}), std::u16string(1, u'\0'));
    EXPECT_EQ(parseExcludedValue(kMultiStringType, bytesOf(excludedValueData({}))), Names{});
}

TEST(ProgramFileName, WhatTheListCanHold) {
    struct Case {
        std::u16string_view name;
        bool want;
    };
    for (auto [name, want] :
         {Case{u"acad.exe", true}, Case{u"a", true}, Case{u"", false}, Case{u".", false}, Case{u"..", false},
          Case{u"c:acad.exe", false}, Case{u"x\\y.exe", false}, Case{u"x/y.exe", false},
          Case{u"a*.exe", false}, Case{u"a<b", false}, Case{u"a>b", false}, Case{u"\"a\"", false},
          Case{u"ワード.exe", true}, Case{u"with space.exe", true}})
        EXPECT_EQ(isProgramFileName(name), want) << std::string(name.begin(), name.end());
    // Both sides of the limit, since the length check is the only rule these plain names can fail.
    EXPECT_TRUE(isProgramFileName(repeated(u'x', 260)));
    EXPECT_FALSE(isProgramFileName(repeated(u'x', 261)));
}

TEST(ProgramFileName, ComparedIgnoringCaseInTheScriptsOfProgramNames) {
    struct Case {
        std::u16string_view a, b;
        bool want;
    };
    // Pairs of unequal length fail before a character is compared, as do the missing "e", the
    // trailing blank and the combining accent. No normalisation takes place, so an accented letter
    // matches only when both sides spell it with the same units.
    for (auto [a, b, want] : {
             Case{u"MSTSC.EXE", u"mstsc.exe", true},
             Case{u"mstsc.exe", u"mstsc.ex", false},
             Case{u"mstsc.exe", u"mstsc.exe ", false},
             Case{u"ÀÉÎÕÜÝÞ.exe", u"àéîõüýþ.EXE", true},
             Case{u"Ÿ", u"ÿ", true},
             Case{u"÷", u"×", false},  // the division and multiplication signs are no letter pair
             Case{u"ĀĆŁŃŒŠŽ", u"āćłńœšž", true},
             Case{u"I", u"ı", false},  // the dotless i is no pair of I
             Case{u"ΑΒΓΣΩ", u"αβγσω", true},
             Case{u"ПРОГРАММА.EXE", u"программа.exe", true},
             Case{u"ЁЂЏ", u"ёђџ", true},
             Case{u"ＡＢＣ.exe", u"ａｂｃ.exe", true},
             Case{u"表計算.exe", u"表計算.EXE", true},
             Case{u"a", u"A\u0301", false},
         })
        EXPECT_EQ(sameFileName(a, b), want) << std::string(a.begin(), a.end());
    // By raw codes "B" (0x42) would come before "a" (0x61); on the upper-cased forms A precedes B.
    EXPECT_LT(compareFileNames(u"apple.exe", u"Banana.exe"), 0);
    EXPECT_GT(compareFileNames(u"b", u"A"), 0);
    EXPECT_EQ(compareFileNames(u"ÄBC", u"äbc"), 0);
    // The first two characters are equal once upper-cased, so the shorter name goes first.
    EXPECT_LT(compareFileNames(u"ab", u"ABC"), 0);
}

TEST(ExcludedPrograms, MatchesTheFileNameOfTheProgramPath) {
    ExcludedPrograms list;
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.excludes(u"C:\\Windows\\System32\\mstsc.exe"));
    list.replace({u"mstsc.exe", u"Acad.exe"});
    EXPECT_FALSE(list.empty());
    struct Case {
        std::u16string_view path;
        bool want;
    };
    // Only the part after the last separator counts: a listed name used as a folder does not
    // match, and a path ending in a backslash leaves an empty file name, which equals no entry.
    for (auto [path, want] :
         {Case{u"C:\\Windows\\System32\\MSTSC.EXE", true}, Case{u"\\\\?\\D:\\CAD\\acad.exe", true},
          Case{u"acad.exe", true}, Case{u"D:/cad/ACAD.exe", true}, Case{u"C:\\mstsc.exe\\other.exe", false},
          Case{u"C:\\Windows\\mstsc.exe.bak", false}, Case{u"C:\\Windows\\", false}, Case{u"", false}})
        EXPECT_EQ(list.excludes(path), want) << std::string(path.begin(), path.end());
    list.replace({});
    EXPECT_TRUE(list.empty());
    EXPECT_FALSE(list.excludes(u"C:\\Windows\\System32\\mstsc.exe"));
}

// The watcher replaces the list while the UI thread looks at it: each look sees one whole list.
TEST(ExcludedPrograms, ReplacedWhileReadSeesOneWholeList) {
    ExcludedPrograms list;
    const Names a{u"a.exe", u"shared.exe"}, b{u"b.exe", u"shared.exe", u"x.exe"};
    std::thread writer([&] {
        // replace takes its list by value, so each round hands over a fresh copy and both threads
        // only read a and b. Round 0 installs b, and odd rounds install a.
        for (int i = 0; i < 20000; ++i) list.replace(i % 2 ? a : b);
    });
    for (int i = 0; i < 20000; ++i) {
        const Names seen = list.names();
        // An empty list is seen only until the writer's first replace.
        EXPECT_TRUE(seen.empty() || seen == a || seen == b);
        // These are two separate looks, and the list may change between them. The check still
        // holds because both lists contain shared.exe and the writer never installs an empty one.
        EXPECT_TRUE(list.empty() || list.excludes(u"C:\\shared.exe"));
    }
    // The writer refers to locals of this test, so it must end before they do; destroying a thread
    // that is still joinable would also terminate the program.
    writer.join();
}

}  // namespace
