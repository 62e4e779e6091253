/*
 * Drives the settings store and its watcher through real registry writes and checks what arrives
 * in the engine: four numbers, the coefficients derived from them and the list of excluded
 * programs. A test writes to the fixture's key by reg.exe or by raw registry calls, then reads the
 * outcome from the engine. Tests of the watcher load first, start it, and then poll, because its
 * passes run beside the test. Where a write should change nothing, the pass counter shows that the
 * write was looked at. One test stands apart and matches the programs of real windows with a list.
 */
#include "engine/win32/settings_store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/win32/program_at_cursor.h"
#include "test_support.h"
#include "win/registry.h"

using namespace kiv::engine;
using namespace kiv::engine::win32;
using namespace kiv::engine::testing;

namespace {

// The store and its watcher on a key of this test process's own, written to by reg.exe, another process.
class SettingsStoreTest : public ::testing::Test {
  protected:
    // The process id keeps simultaneous runs apart. Ids are used again, though, so whatever a
    // killed run left under the same path is removed before the first test step.
    SettingsStoreTest() : path_("Software\\KivTests\\glidekit-" + std::to_string(GetCurrentProcessId())) {
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    }
    // This body runs before the members are destroyed, so the key goes while a started watcher
    // still exists.
    ~SettingsStoreTest() override { RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str()); }

    // The load has to come first: it creates the key, and without a key the watch ends at once.
    void startWatching() {
        store_.loadSettings();
        ASSERT_TRUE(watcher_.start());
    }
    std::string regPath() const { return "HKCU\\" + path_; }
    // The parts are joined without quotes, so a name or data with a space would reach reg.exe as
    // several arguments. The /f stops it from asking before it overwrites a value.
    bool regAdd(const char* name, const char* type, const char* data) {
        return reg("add " + regPath() + " /v " + name + " /t " + type + " /d " + data + " /f");
    }
    // The comparison is "at least", since further passes may have run by the time the counter is
    // polled.
    bool waitForPasses(std::uint32_t n) {
        return waitUntil([&] { return store_.passes() >= n; });
    }
    std::uint32_t threshold() const { return engine_.settings().threshold.load(); }
    std::uint32_t speed() const { return engine_.settings().speed.load(); }
    std::uint32_t stop() const { return engine_.settings().stop.load(); }
    bool enabled() const { return engine_.settings().enabled.load(); }

    // The order of these members matters: the store is built from the engine and the path, the
    // watcher from the store, and destruction runs in reverse, so that the watcher goes before
    // what it refers to.
    std::string path_;
    ScrollEngine engine_;
    SettingsStore store_{engine_, HKEY_CURRENT_USER, path_};
    SettingsWatcher watcher_{store_};
};

TEST_F(SettingsStoreTest, LoadCreatesAMissingKeyEmptyAndKeepsTheStartValues) {
    store_.loadSettings();
    auto key = kiv::win::registry::openKey(HKEY_CURRENT_USER, path_.c_str(), KEY_QUERY_VALUE);
    ASSERT_TRUE(key);
    const auto counts = keyCounts(key.get());
    ASSERT_TRUE(counts);
    EXPECT_EQ(counts->values, 0u);
    EXPECT_EQ(counts->subkeys, 0u);
    // These are the engine's start values, which later tests expect wherever a value was missing
    // or refused.
    EXPECT_EQ(threshold(), 0u);
    EXPECT_EQ(speed(), 3u);
    EXPECT_EQ(stop(), 100u);
    EXPECT_TRUE(enabled());
}

TEST_F(SettingsStoreTest, LoadTakesDwordsOfAnyNumberAndNothingOfAnyOtherType) {
    auto key = kiv::win::registry::createKey(HKEY_CURRENT_USER, path_.c_str(), KEY_WRITE);
    ASSERT_TRUE(key);
    const char text[] = "7";
    RegSetValueExA(key.get(), "Speed", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text);
    // The low four bytes of this value are a valid 2, so a read that ignored the type could set
    // Stop to 2 instead of leaving 100.
    const unsigned long long wide = 2;
    RegSetValueExA(key.get(), "Stop", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), sizeof wide);
    const BYTE shortData[2] = {5, 0};
    RegSetValueExA(key.get(), "Enabled", 0, REG_BINARY, shortData, sizeof shortData);
    // This is the largest DWORD, and it has to arrive without being clamped or turned negative.
    kiv::win::registry::writeDword(key.get(), "Threshold", 4294967295u);

    store_.loadSettings();
    EXPECT_EQ(threshold(), 4294967295u) << "values above 7 are taken as they are";
    EXPECT_EQ(speed(), 3u);
    EXPECT_EQ(stop(), 100u);
    EXPECT_TRUE(enabled());

    // Four bytes of another type are still not a DWORD: the read names REG_DWORD, not any 32-bit value.
    const BYTE fourBytes[4] = {0, 0, 0, 0};
    RegSetValueExA(key.get(), "Enabled", 0, REG_BINARY, fourBytes, sizeof fourBytes);
    // In little-endian order these bytes are 7, so a read by size alone would turn the speed from
    // 3 into 7.
    const BYTE sevenBinary[4] = {7, 0, 0, 0};
    RegSetValueExA(key.get(), "Speed", 0, REG_BINARY, sevenBinary, sizeof sevenBinary);
    store_.loadSettings();
    EXPECT_TRUE(enabled()) << "a 4-byte REG_BINARY 0 does not switch hyper-scroll off";
    EXPECT_EQ(speed(), 3u);
}

TEST_F(SettingsStoreTest, WatcherFollowsWritesOfAnotherProcessOnePassPerChange) {
    startWatching();
    ASSERT_TRUE(regAdd("Threshold", "REG_DWORD", "5"));
    ASSERT_TRUE(waitUntil([&] { return threshold() == 5u; }));
    // No supported mouse has reported yet: the fallback coefficients apply.
    EXPECT_DOUBLE_EQ(engine_.parameters().load().trigger, 0.86);

    // Several values in quick succession: the last pass sees the final values.
    ASSERT_TRUE(regAdd("Speed", "REG_DWORD", "7"));
    ASSERT_TRUE(regAdd("Stop", "REG_DWORD", "2"));
    ASSERT_TRUE(regAdd("Enabled", "REG_DWORD", "2"));
    // Each reg.exe run is a change of its own, and a pass in between may see the new Speed with
    // the old Stop. The wait therefore asks for all three values together.
    ASSERT_TRUE(waitUntil([&] { return speed() == 7u && stop() == 2u && !enabled(); }));
    // One load gives both coefficients from the same set: speed 7 goes with the factor 47.0, stop
    // 2 with the distance 6.
    const EngineParameters p = engine_.parameters().load();
    EXPECT_DOUBLE_EQ(p.speedFactor, 47.0);
    EXPECT_EQ(p.stopDistance, 6);
    EXPECT_FALSE(enabled()) << "Enabled 2 is off: only 1 is on";

    ASSERT_TRUE(regAdd("Enabled", "REG_DWORD", "1"));
    EXPECT_TRUE(waitUntil([&] { return enabled(); }));
}

TEST_F(SettingsStoreTest, PassesThatFindNothingNewChangeNothing) {
    startWatching();
    // Speed leaves its start value first, so that a refused value shows as 6 kept, and not as a
    // fall back to 3.
    ASSERT_TRUE(regAdd("Speed", "REG_DWORD", "6"));
    ASSERT_TRUE(waitUntil([&] { return speed() == 6u; }));
    const EngineParameters before = engine_.parameters().load();

    struct Case {
        const char* what;
        std::string regArguments;
    };
    for (const auto& c : {Case{"Speed as text", "add " + regPath() + " /v Speed /t REG_SZ /d 7 /f"},
                          Case{"Speed as four bytes of REG_BINARY",
                               "add " + regPath() + " /v Speed /t REG_BINARY /d 07000000 /f"},
                          Case{"a subkey", "add " + regPath() + "\\Child /f"},
                          Case{"an unknown value", "add " + regPath() + " /v Other /t REG_DWORD /d 7 /f"}}) {
        // The count is taken before the write, because the pass may already be over when reg.exe
        // has ended.
        const std::uint32_t passes = store_.passes();
        ASSERT_TRUE(reg(c.regArguments)) << c.what;
        // Without this wait the checks below would hold merely because the watcher had not looked
        // yet.
        ASSERT_TRUE(waitForPasses(passes + 1)) << c.what;
        EXPECT_EQ(speed(), 6u) << c.what;
        EXPECT_EQ(threshold(), 0u) << c.what;
        EXPECT_EQ(stop(), 100u) << c.what;
        EXPECT_TRUE(enabled()) << c.what;
        EXPECT_EQ(engine_.parameters().load(), before) << c.what;
    }
}

// The list of programs without runs, written as raw data of each type: the watcher reads it as far as it is
// sound, and a value that is gone, of another type or too large leaves no names.
TEST_F(SettingsStoreTest, ExcludedListIsReadAsFarAsItIsSound) {
    startWatching();
    using Names = std::vector<std::u16string>;
    // Copies the units as they stand and adds no terminator, so each case spells out its own
    // zeros. The sv suffix on the literals keeps the zeros inside them, where a plain pointer
    // would end at the first.
    auto bytesOf = [](std::u16string_view units) {
        return std::vector<BYTE>(reinterpret_cast<const BYTE*>(units.data()),
                                 reinterpret_cast<const BYTE*>(units.data() + units.size()));
    };
    // Two bytes over the limit, and ended by a zero unit like a proper string.
    std::vector<BYTE> huge(kiv::common::kMaxExcludedValueBytes + 2, 0x61);
    huge[huge.size() - 1] = huge[huge.size() - 2] = 0;
    // Seven characters make 14 bytes, and the 15th is half a character: it is dropped and the name
    // before it stays.
    std::vector<BYTE> odd = bytesOf(u"vlc.exe");
    odd.push_back(0x41);
    struct Case {
        const char* what;
        DWORD type;
        std::vector<BYTE> data;
        Names want;
    };
    using namespace std::string_view_literals;
    // A bad entry costs only itself: after the name of 261 characters, ok.exe is still read. A
    // wrong type or size costs the whole list, unlike Speed, which keeps its last number.
    const Case cases[] = {
        {"two names", REG_MULTI_SZ, bytesOf(u"mstsc.exe\0ACAD.EXE\0\0"sv), {u"mstsc.exe", u"ACAD.EXE"}},
        {"another type", REG_SZ, bytesOf(u"mstsc.exe\0"sv), {}},
        {"no terminator", REG_MULTI_SZ, bytesOf(u"vlc.exe"sv), {u"vlc.exe"}},
        {"an odd byte at the end", REG_MULTI_SZ, odd, {u"vlc.exe"}},
        {"no data", REG_MULTI_SZ, {}, {}},
        {"a name of 261 characters, then one",
         REG_MULTI_SZ,
         bytesOf(std::u16string(261, u'x') + std::u16string(u"\0ok.exe\0\0"sv)),
         {u"ok.exe"}},
        {"larger than any sound list", REG_MULTI_SZ, huge, {}},
    };
    auto key = kiv::win::registry::openKey(HKEY_CURRENT_USER, path_.c_str(), KEY_SET_VALUE);
    ASSERT_TRUE(key);
    for (const auto& [what, type, data, want] : cases) {
        // A list that each case replaces, so that a pass that missed the value shows.
        ASSERT_TRUE(reg("add " + regPath() + " /v Excluded /t REG_MULTI_SZ /d before.exe\\0other.exe /f"));
        ASSERT_TRUE(waitUntil([&] {
            return engine_.excludedPrograms().names() == Names{u"before.exe", u"other.exe"};
        })) << what;
        // Read only once the list from before has arrived, so that the wait below asks for a pass
        // beyond it.
        const std::uint32_t passes = store_.passes();
        ASSERT_EQ(
            RegSetValueExW(key.get(), L"Excluded", 0, type, data.data(), static_cast<DWORD>(data.size())),
            ERROR_SUCCESS)
            << what;
        ASSERT_TRUE(waitForPasses(passes + 1)) << what;
        EXPECT_EQ(engine_.excludedPrograms().names(), want) << what;
    }
    // Puts a name back first, since the last case left the list empty and the deletion would
    // otherwise have nothing to clear.
    ASSERT_TRUE(reg("add " + regPath() + " /v Excluded /t REG_MULTI_SZ /d before.exe /f"));
    ASSERT_TRUE(waitUntil([&] { return engine_.excludedPrograms().names() == Names{u"before.exe"}; }));
    ASSERT_TRUE(reg("delete " + regPath() + " /v Excluded /f"));
    EXPECT_TRUE(waitUntil([&] { return engine_.excludedPrograms().empty(); }))
        << "a deleted list holds nothing";
}

TEST_F(SettingsStoreTest, LoadReadsTheExcludedList) {
    // The text \0 is what reg.exe takes as the separator between strings. No watcher runs here, so
    // the names can come only from the load.
    ASSERT_TRUE(reg("add " + regPath() + " /v Excluded /t REG_MULTI_SZ /d mstsc.exe\\0vmware.exe /f"));
    store_.loadSettings();
    EXPECT_EQ(engine_.excludedPrograms().names(), (std::vector<std::u16string>{u"mstsc.exe", u"vmware.exe"}));
}

// The lookup of a window's program, on windows of this test's own process and of another one.
TEST(ProgramOfAWindow, ItsProcessFileNameMatchesTheList) {
    // STATIC is a class of the system and needs no registration, and without WS_VISIBLE the window
    // never shows.
    const HWND window = CreateWindowExW(0, L"STATIC", L"program of a window", WS_POPUP, 0, 0, 10, 10, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    ProgramLookup lookup;
    ExcludedPrograms list;
    // Upper case here and lower case further down both have to match, so the comparison must
    // ignore case.
    list.replace({u"other.exe", u"ENGINE_SETTINGS_TEST.EXE"});
    EXPECT_TRUE(lookup.excluded(window, list));
    list.replace({u"other.exe"});
    EXPECT_FALSE(lookup.excluded(window, list)) << "the program kept from before, matched with the new list";
    EXPECT_FALSE(lookup.excluded(nullptr, list));
    EXPECT_FALSE(lookup.excludedAt({-30000, -30000}, list)) << "no window there";

    // A (hidden) window of another program, after which this one's is looked up anew.
    kiv::win::testing::ChildProcess minimal =
        kiv::win::testing::ChildProcess::start(siblingProgram("KivMinimalWindow.exe"), "");
    ASSERT_TRUE(minimal);
    HWND other = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        // Other windows of this class may exist, so the search goes on from each one found until
        // the process id is that of the child.
        for (other = FindWindowExA(nullptr, nullptr, "KivMinimalWindow", nullptr); other;
             other = FindWindowExA(nullptr, other, "KivMinimalWindow", nullptr)) {
            DWORD pid = 0;
            if (GetWindowThreadProcessId(other, &pid) && pid == minimal.pid()) return true;
        }
        return false;
    }));
    // The same lookup now alternates between two windows, so a program remembered for one must not
    // answer for the other.
    list.replace({u"kivminimalwindow.exe"});
    EXPECT_TRUE(lookup.excluded(other, list));
    EXPECT_FALSE(lookup.excluded(window, list));
    list.replace({u"engine_settings_test.exe"});
    EXPECT_TRUE(lookup.excluded(window, list));
    EXPECT_FALSE(lookup.excluded(other, list));
    PostMessageA(other, WM_QUIT, 0, 0);
    // The exit is awaited because the posted message only asks the child to end, and its window
    // may outlive the call.
    EXPECT_TRUE(minimal.waitExit());
    DestroyWindow(window);
    // The list still names this program, so only the missing window can make the answer false.
    EXPECT_FALSE(lookup.excluded(window, list)) << "a window that is gone has no program";
    EXPECT_FALSE(lookup.excluded(other, list));
}

TEST_F(SettingsStoreTest, WatcherWithoutAKeyEndsAtOnce) {
    // Called on the test's own thread with no load before it, so the key the constructor deleted
    // is still missing.
    store_.watchSettings();  // returns: nothing to watch
    EXPECT_EQ(store_.passes(), 0u);
}

}  // namespace
