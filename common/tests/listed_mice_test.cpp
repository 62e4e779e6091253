/*
 * Checks how mouse ids are taken from device interface names, recognised as well formed and
 * carried in a registry multi-string value. The name table runs mouseIdOf first and passes its id
 * on to namesDevice and modelOfMouseId, so all three have to agree on one name. The value tests
 * turn UTF-16 text into raw bytes for parseMiceValue, covering both malformed data and what
 * miceValueData writes. No state is kept between tests.
 */
#include "common/listed_mice.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "common/device_match.h"

using namespace kiv::common;

namespace {

using Ids = std::vector<std::string>;

// Splits each unit low byte first, the little-endian layout of UTF-16 on Windows, so u'V' (0x0056)
// becomes 56 00. Nulls inside the view are kept, and none is added at the end.
std::vector<std::byte> bytesOf(std::u16string_view units) {
    std::vector<std::byte> bytes;
    for (char16_t c : units) {
        bytes.push_back(static_cast<std::byte>(c & 0xFF));
        bytes.push_back(static_cast<std::byte>(c >> 8));
    }
    return bytes;
}

// Whether a listed id serves the device of an interface name, as the engines and the panel's chooser see it.
bool serves(std::string_view id, std::string name) {
    // Ids are in upper case while a name may come in lower case; name is a copy, so the caller's
    // string stays as it was.
    upperCaseAscii(name);
    return namesDevice(name, id);
}

// The interface names the system hands out on each bus, the id the options window writes for each, and
// whether that id serves the device named (the same rule as the built-in ids).
TEST(ListedMice, TheIdOfAnInterfaceNameServesItsDevice) {
    struct Case {
        const char* what;
        std::string name;
        std::optional<std::string> id;
        // The vendor is the last four digits of the vendor field: 0001004C gives 0x004C. Cases
        // without an id leave this empty, and it is not checked for them.
        MouseModel model;
    };
    const Case cases[] = {
        {"USB",
         "\\\\?\\HID#VID_046D&PID_C077#7&2a9b3c4d&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}",
         "VID_046D&PID_C077",
         {0x046D, 0xC077}},
        {"USB, lower case",
         "\\\\?\\hid#vid_046d&pid_c52b&mi_01&col01#8&1f2e3d4c&0&0000#{378de44c-56ef-11d1-bc8c-00a0c91405dd}",
         "VID_046D&PID_C52B",
         {0x046D, 0xC52B}},
        {"composite, a collection",
         "\\\\?\\HID#VID_1532&PID_0084&MI_00&COL02#9&3b4c5d6e&0&0001#{378de44c}",
         "VID_1532&PID_0084",
         {0x1532, 0x0084}},
        {"Bluetooth",
         "\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0002046d_PID&b023&Col01#9&2c3d&0&0000#{"
         "378de44c}",
         "VID&0002046D_PID&B023",
         {0x046D, 0xB023}},
        {"Bluetooth, vendor of the Bluetooth list",
         "\\\\?\\HID#{00001124-0000-1000-8000-00805f9b34fb}_VID&0001004C_PID&0269#a&1&0&0000#{378de44c}",
         "VID&0001004C_PID&0269",
         {0x004C, 0x0269}},
        {"Bluetooth LE",
         "\\\\?\\HID#{00001812-0000-1000-8000-00805f9b34fb}_Dev_VID&02046d_PID&b023_REV&0007_d1a2b3c4d5e6&"
         "Col01#b&1&0&0000#{378de44c}",
         "VID&02046D_PID&B023",
         {0x046D, 0xB023}},
        {"Wine's virtual mouse",
         "\\\\?\\HID#VID_845E&PID_0001#0&0000&0&0#{378de44c-56ef-11d1-bc8c-00a0c91405dd}",
         "VID_845E&PID_0001",
         {0x845E, 0x0001}},
        {"the built-in mouse",
         "\\\\?\\HID#VID_0B7C&PID_4E31&MI_01#7&1a2b#{378de44c}",
         "VID_0B7C&PID_4E31",
         {0x0B7C, 0x4E31}},
        {"no id: a touchpad on another bus", "\\\\?\\ACPI#SYN1B7F#4&2d5e&0#{378de44c}", std::nullopt, {}},
        {"no id: three digits", "\\\\?\\HID#VID_046&PID_C077#1", std::nullopt, {}},
        {"no id: five digits", "\\\\?\\HID#VID_046D&PID_C0771#1", std::nullopt, {}},
        {"no name", "", std::nullopt, {}},
    };
    for (const auto& [what, name, id, model] : cases) {
        EXPECT_EQ(mouseIdOf(name), id) << what;
        if (!id) continue;
        EXPECT_TRUE(serves(*id, name)) << what;
        EXPECT_EQ(modelOfMouseId(*id), model) << what;
        // The same vendor with another product is another mouse.
        std::string other = *id;
        // Changing the last digit keeps the id well formed, so only the product differs: C077
        // becomes C070. A final 0 has to become 1, or the id would stay the same.
        other.back() = other.back() == '0' ? '1' : '0';
        EXPECT_FALSE(serves(other, name)) << what;
    }
    EXPECT_FALSE(serves("VID_046D&PID_C077", "\\\\?\\HID#VID_046D&PID_C077")) << "nothing after the id";
}

TEST(ListedMice, OnlyIdsOfTheThreeFormsAreIds) {
    for (const char* id : {"VID_046D&PID_C077", "VID&0002046D_PID&B023", "VID&02046D_PID&B023"})
        EXPECT_TRUE(modelOfMouseId(id)) << id;
    // Matching is strict: blanks and lower case are refused here, though parseMiceValue accepts
    // both in its table below. The separators have to fit the digit count, so VID& with four
    // vendor digits fails.
    for (const char* text : {"", "HID", "VID_046D", "vid_046d&pid_c077", "VID_046D&PID_C077&MI_00",
                             "VID_046D&PID_C07", "VID_046G&PID_C077", "VID&046D_PID&B023",
                             "VID&0002046D&PID_B023", " VID_046D&PID_C077", "VID_046D&PID_C0770"})
        EXPECT_FALSE(modelOfMouseId(text)) << text;
    EXPECT_TRUE(isBuiltInMouse("VID_0B7C&PID_4E08"));
    EXPECT_FALSE(isBuiltInMouse("VID_0B7C&PID_4E09"));
}

// What each malformed value does.
TEST(MiceValue, ReadAsFarAsItIsSound) {
    using namespace std::string_literals;
    struct Case {
        const char* what;
        std::u16string data;
        Ids want;
    };
    // The s suffix keeps the nulls inside each literal; without it the string would end at the
    // first null and lose the later ids.
    const Case cases[] = {
        {"two ids",
         u"VID_046D&PID_C077\0VID&0002046D_PID&B023\0\0"s,
         {"VID_046D&PID_C077", "VID&0002046D_PID&B023"}},
        {"no value data", u""s, {}},
        {"only the list's end", u"\0"s, {}},
        {"no terminator at all", u"VID_046D&PID_C077"s, {"VID_046D&PID_C077"}},
        {"an empty string ends the list",
         u"VID_046D&PID_C077\0\0VID_1532&PID_0084\0\0"s,
         {"VID_046D&PID_C077"}},
        {"lower case and blanks are the user's hand", u" vid_046d&pid_c077\t\0\0"s, {"VID_046D&PID_C077"}},
        {"a string that would match other mice is skipped",
         u"HID\0VID_046D\0VID_1532&PID_0084\0\0"s,
         {"VID_1532&PID_0084"}},
        {"an over-long string is skipped, the next one read",
         std::u16string(33, u'V') + u"\0VID_046D&PID_C077\0\0"s,
         {"VID_046D&PID_C077"}},
        {"an over-long string without terminator",
         u"VID_046D&PID_C077\0"s + std::u16string(5000, u'x'),
         {"VID_046D&PID_C077"}},
        {"an id listed twice counts once",
         u"VID_046D&PID_C077\0vid_046d&pid_c077\0\0"s,
         {"VID_046D&PID_C077"}},
        {"a character beyond ASCII",
         u"VID_046D&PID_C077\x00E9\0VID_1532&PID_0084\0\0"s,
         {"VID_1532&PID_0084"}},
    };
    for (const auto& [what, data, want] : cases)
        EXPECT_EQ(parseMiceValue(kMultiStringType, bytesOf(data)), want) << what;

    // 17 units give 34 bytes; the 35th is half a unit and must not spoil the id before it.
    std::vector<std::byte> odd = bytesOf(u"VID_046D&PID_C077");
    odd.push_back(std::byte{0x41});
    EXPECT_EQ(parseMiceValue(kMultiStringType, odd), Ids{"VID_046D&PID_C077"})
        << "the odd byte is no character";
    // The length is given, 17 characters and 2 nulls, since the constructor would otherwise stop
    // at the first null. The data is sound, so only the type can empty the result.
    const std::vector<std::byte> list = bytesOf(std::u16string(u"VID_046D&PID_C077\0\0", 19));
    for (std::uint32_t type : {0u /* REG_NONE */, 1u /* REG_SZ */, 3u /* REG_BINARY */, 4u /* REG_DWORD */})
        EXPECT_EQ(parseMiceValue(type, list), Ids{}) << "another type lists no mouse: " << type;

    // 300 ids: only the first 256 strings count, the skipped one among them.
    std::u16string many;
    Ids want;
    const char16_t* hex = u"0123456789ABCDEF";
    // The last three digits come from i: 255 gives PID_00FF and 299 gives PID_012B. No id repeats,
    // so dropping duplicates cannot affect the count.
    for (int i = 0; i < 300; ++i) {
        std::u16string id = u"VID_1000&PID_0";
        id += hex[(i >> 8) & 15];
        id += hex[(i >> 4) & 15];
        id += hex[i & 15];
        if (i == 7) id = u"junk";
        many += id;
        many.push_back(0);
        // The junk string still uses one of the 256 places, so 255 ids are wanted, ending at
        // PID_00FF; PID_0100 does not move up to fill the gap.
        if (i < 256 && i != 7) want.emplace_back(id.begin(), id.end());
    }
    many.push_back(0);
    EXPECT_EQ(parseMiceValue(kMultiStringType, bytesOf(many)), want);
}

TEST(MiceValue, WrittenDataReadsBackTheSameIds) {
    const Ids ids{"VID_046D&PID_C077", "VID&0002046D_PID&B023"};
    const std::u16string data = miceValueData(ids);
    // The terminated ids take 17 + 1 and 21 + 1 units, and the null that ends the list makes 41.
    EXPECT_EQ(data, std::u16string(u"VID_046D&PID_C077\0VID&0002046D_PID&B023\0\0", 41));
    EXPECT_EQ(parseMiceValue(kMultiStringType, bytesOf(data)), ids);
    EXPECT_EQ(miceValueData({}), std::u16string(1, u'\0'));
}

}  // namespace
