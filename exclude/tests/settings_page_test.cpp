/*
 * Runs the settings page on a key held in memory and checks what the page shows, what it writes
 * and what it returns. A test fills the key, calls load(), then works the controls and compares
 * the recorded writes, in their order. An empty key gets the defaults written, while a key that
 * already holds Enabled is read and left alone.
 */
#include "exclude/settings_page.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

using namespace kiv::exclude;

namespace {

struct Write {
    std::wstring name;
    std::uint32_t value;
    friend bool operator==(const Write&, const Write&) = default;
};
using Writes = std::vector<Write>;

// A value of another type is an entry without a number: exists() is true for it while read() gives
// nothing.
class MemoryKey : public SettingsStore {
  public:
    bool exists(std::wstring_view name) override { return values.count(std::wstring(name)) > 0; }
    std::optional<std::uint32_t> read(std::wstring_view name) override {
        const auto at = values.find(std::wstring(name));
        if (at == values.end() || !at->second) return std::nullopt;
        return at->second;
    }
    bool write(std::wstring_view name, std::uint32_t value) override {
        // Recorded before the refusal, so a refused write still appears in writes but leaves
        // values as they were.
        writes.push_back({std::wstring(name), value});
        if (refuse) return false;
        values[std::wstring(name)] = value;
        return true;
    }
    // Nothing: a value stored with another type than REG_DWORD.
    std::map<std::wstring, std::optional<std::uint32_t>> values;
    Writes writes;
    bool refuse = false;
};

TEST(SettingsPage, LoadShowsTheKeyAndWritesOnlyTheFirstValues) {
    struct Case {
        const char* what;
        std::map<std::wstring, std::optional<std::uint32_t>> stored;
        ShownSettings want;
        Writes writes;
    };
    // The numbers in want are threshold, speed and stop. In the third case 9 is shown as 7, but
    // 0xFFFFFFFF as 0, the way -1 would be clamped, and Enabled 2 counts as on.
    const Case cases[] = {
        {"first use",
         {},
         {true, {0, 3, 4}},
         {{L"Enabled", 1}, {L"Threshold", 0}, {L"Speed", 3}, {L"Stop", 4}}},
        {"values as the panel writes them",
         {{L"Enabled", 0}, {L"Threshold", 6}, {L"Speed", 1}, {L"Stop", 7}},
         {false, {6, 1, 7}},
         {}},
        {"out of range: shown clamped, not rewritten",
         {{L"Enabled", 2}, {L"Threshold", 9}, {L"Speed", 0xFFFFFFFF}, {L"Stop", 5}},
         {true, {7, 0, 5}},
         {}},
        {"a value missing or of another type: its default",
         {{L"Enabled", 1}, {L"Threshold", std::nullopt}, {L"Speed", 6}},
         {true, {0, 6, 4}},
         {}},
    };
    for (const auto& c : cases) {
        MemoryKey key;
        key.values = c.stored;
        SettingsPage page(key);
        EXPECT_TRUE(page.load()) << c.what;
        EXPECT_EQ(page.shown(), c.want) << c.what;
        EXPECT_EQ(key.writes, c.writes) << c.what;
    }
}

TEST(SettingsPage, EachChangeWritesItsOwnValueAtOnce) {
    MemoryKey key;
    key.values = {{L"Enabled", 1}, {L"Threshold", 0}, {L"Speed", 5}, {L"Stop", 4}};
    SettingsPage page(key);
    ASSERT_TRUE(page.load());

    EXPECT_TRUE(page.moveSlider(Slider::stop, 4));
    EXPECT_TRUE(key.writes.empty()) << "a slider that stays writes nothing";
    EXPECT_TRUE(page.moveSlider(Slider::stop, 5));
    // 12 lies past the end of the slider, so 7 is what must reach the key.
    EXPECT_TRUE(page.moveSlider(Slider::threshold, 12));
    EXPECT_TRUE(page.switchTo(false));
    EXPECT_EQ(key.writes, (Writes{{L"Stop", 5}, {L"Threshold", 7}, {L"Enabled", 0}}));

    key.writes.clear();
    EXPECT_TRUE(page.reset());
    // Each slider stood off its default (5, 5 and 7), so each is written once.
    EXPECT_EQ(key.writes, (Writes{{L"Stop", 4}, {L"Speed", 3}, {L"Threshold", 0}})) << "Enabled stays";
    key.writes.clear();
    EXPECT_TRUE(page.reset());
    EXPECT_TRUE(key.writes.empty()) << "at the defaults already";

    // From here each write fails: the calls return false, yet speed 6 and the switch stay as the
    // user set them.
    key.refuse = true;
    EXPECT_FALSE(page.moveSlider(Slider::speed, 6));
    EXPECT_FALSE(page.switchTo(true));
    EXPECT_EQ(page.shown(), (ShownSettings{true, {0, 6, 4}})) << "the controls keep what the user did";
}

}  // namespace
