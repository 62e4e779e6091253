#include "common/device_match.h"

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

using namespace kiv::common;

namespace {

constexpr std::array<std::string_view, 3> kIds{"VID_0B7C&PID_4E31", "VID_0B7C&PID_4E41", "VID_0B7C"};

// The one rule of both engines, on the names the system hands out and on the ones it does not.
TEST(MatchDevice, TheIdWithAtLeastOneMoreCharacterAfterItsFirstOccurrence) {
    struct Case {
        std::string name;
        std::optional<std::size_t> want;  // index of the entry that matches first
        std::string upperCased;
    };
    const Case cases[] = {
        {"\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1a2b", 0, "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1A2B"},
        {"\\\\?\\hid#vid_0b7c&pid_4e31&mi_00", 0, "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00"},
        {"VID_0B7C&PID_4E31#", 0, "VID_0B7C&PID_4E31#"},
        // Nothing after the id: not a name the system hands out, and no entry of the table matches it.
        {"\\\\?\\HID#VID_0B7C&PID_4E41", 2, "\\\\?\\HID#VID_0B7C&PID_4E41"},
        {"VID_0B7C&PID_4E31", 2, "VID_0B7C&PID_4E31"},
        {"x#vid_0b7c", std::nullopt, "X#VID_0B7C"},
        {"VID_0B7C&PID_4E3", 2, "VID_0B7C&PID_4E3"},
        {"", std::nullopt, ""},
        {"\\\\?\\HID#VID_045E&PID_0040#1", std::nullopt, "\\\\?\\HID#VID_045E&PID_0040#1"},
        // Only ASCII letters change; other bytes stay as they are.
        {"vid_0b7c&pid_4e41\xE4\xF6", 1, "VID_0B7C&PID_4E41\xE4\xF6"},
        // The first occurrence decides, and text follows it.
        {"VID_0B7C&PID_4E31VID_0B7C&PID_4E31", 0, "VID_0B7C&PID_4E31VID_0B7C&PID_4E31"},
        // The entries are tried in table order: the first one the name names wins.
        {"VID_0B7C&PID_4E41&VID_0B7C&PID_4E31&", 0, "VID_0B7C&PID_4E41&VID_0B7C&PID_4E31&"},
    };
    for (const auto& [name, want, upper] : cases) {
        std::string n = name;
        const std::string_view* found = matchDevice(n, kIds, std::identity{});
        const std::optional<std::size_t> index =
            found ? std::optional<std::size_t>(static_cast<std::size_t>(found - kIds.data())) : std::nullopt;
        EXPECT_EQ(index, want) << name;
        EXPECT_EQ(n, upper) << "the name is upper-cased in place";
        EXPECT_EQ(namesDevice(upper, kIds[0]), want == std::size_t{0}) << name;
    }
}

TEST(MatchDevice, TableEntriesAreSeenThroughTheirIdAndHandedOutInPlace) {
    struct Profile {
        std::string id;
        int number;
    };
    const std::array<Profile, 2> table{Profile{"VID_0B7C&PID_4E31", 1}, Profile{"VID_0B7C&PID_4E08", 2}};
    std::string name = "\\\\?\\hid#vid_0b7c&pid_4e08&mi_01#8";
    const Profile* found = matchDevice(name, table, &Profile::id);
    ASSERT_EQ(found, &table[1]);
    EXPECT_EQ(found->number, 2);
    EXPECT_EQ(matchDevice(name, std::span<const Profile>(), &Profile::id), nullptr);
}

// Every byte value at every place of names of every length up to 40 (the upper-casing takes eight bytes at
// a time, and the bytes past the last eight one by one): only a to z change, each to its capital.
TEST(MatchDevice, UpperCasingChangesOnlyTheAsciiLettersOfAnyByteAnywhere) {
    for (std::size_t length = 1; length <= 40; ++length) {
        for (std::size_t at = 0; at < length; ++at) {
            for (int value = 0; value < 256; ++value) {
                std::string name(length, 'q');
                name[at] = static_cast<char>(value);
                upperCaseAscii(name);
                const char want =
                    value >= 'a' && value <= 'z' ? static_cast<char>(value - 32) : static_cast<char>(value);
                ASSERT_EQ(name[at], want) << "byte " << value << " at " << at << " of " << length;
                for (std::size_t i = 0; i < length; ++i) {
                    if (i == at) continue;
                    ASSERT_EQ(name[i], 'Q') << "byte " << value << " at " << at << " of " << length;
                }
            }
        }
    }
}

}  // namespace
