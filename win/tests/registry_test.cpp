/*
 * Exercises the registry helpers against the real registry, below a key named after the process id
 * so that test processes running side by side do not meet. Each test starts without the key and
 * creates it when it needs it; the tree is deleted before and after each test. Values of other
 * types are written with the system's own functions, since the helpers under test write only
 * DWORDs.
 */
#include "win/registry.h"

#include <gtest/gtest.h>

#include <string>

using namespace kiv::win;

namespace {

// Each test process works in a key of its own under HKEY_CURRENT_USER and removes it afterwards.
class RegistryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        path_ = "Software\\KivTests\\registry-" + std::to_string(GetCurrentProcessId());
        // Clears what a process with the same id may have left behind when it ended before
        // TearDown. Usually there is nothing to delete, so the result is not checked.
        RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str());
    }
    void TearDown() override { RegDeleteTreeA(HKEY_CURRENT_USER, path_.c_str()); }

    const char* path() const { return path_.c_str(); }

    std::string path_;
};

TEST_F(RegistryTest, OpenFailsForMissingKeyAndCreateMakesIt) {
    EXPECT_FALSE(registry::openKey(HKEY_CURRENT_USER, path(), KEY_QUERY_VALUE));
    auto created = registry::createKey(HKEY_CURRENT_USER, path(), KEY_WRITE);
    ASSERT_TRUE(created);
    EXPECT_TRUE(registry::openKey(HKEY_CURRENT_USER, path(), KEY_QUERY_VALUE));

    // Starts at a number other than 0, so that the check below passes only if the query has stored
    // its answer.
    DWORD values = 99;
    ASSERT_EQ(RegQueryInfoKeyA(created.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               nullptr, nullptr, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, 0u) << "creating a key writes no value";
}

TEST_F(RegistryTest, DwordRoundTripsThroughTheRealRegistry) {
    auto key = registry::createKey(HKEY_CURRENT_USER, path(), KEY_WRITE | KEY_QUERY_VALUE);
    ASSERT_TRUE(key);
    // Zero must come back as a value and not as a missing one; the two largest have the top bit
    // set and must not change on the way through.
    for (std::uint32_t value : {0u, 7u, 0x80000000u, 0xFFFFFFFFu}) {
        ASSERT_TRUE(registry::writeDword(key.get(), "Speed", value));
        EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, path(), "Speed"), value);
    }
    ASSERT_TRUE(registry::writeDword(key.get(), L"Stop", 4));
    // Widening the path character by character is enough because it holds only ASCII.
    EXPECT_EQ(
        registry::readDword(HKEY_CURRENT_USER, std::wstring(path_.begin(), path_.end()).c_str(), L"Stop"),
        4u);
}

TEST_F(RegistryTest, ReadAcceptsOnlyDwordValues) {
    auto key = registry::createKey(HKEY_CURRENT_USER, path(), KEY_WRITE);
    ASSERT_TRUE(key);
    const char text[] = "7";
    ASSERT_EQ(RegSetValueExA(key.get(), "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(text), sizeof text),
              ERROR_SUCCESS);
    const unsigned long long wide = 7;
    ASSERT_EQ(
        RegSetValueExA(key.get(), "Qword", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&wide), sizeof wide),
        ERROR_SUCCESS);
    const BYTE shortData[2] = {7, 0};
    ASSERT_EQ(RegSetValueExA(key.get(), "Short", 0, REG_BINARY, shortData, sizeof shortData), ERROR_SUCCESS);
    // These bytes have the size of a DWORD and would read as 7, so only a check of the type can
    // refuse them; the two-byte value above could be refused by its size as well.
    const BYTE fourBytes[4] = {7, 0, 0, 0};
    ASSERT_EQ(RegSetValueExA(key.get(), "Binary", 0, REG_BINARY, fourBytes, sizeof fourBytes), ERROR_SUCCESS);

    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, path(), "Text"), std::nullopt);
    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, path(), "Qword"), std::nullopt);
    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, path(), "Short"), std::nullopt);
    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, path(), "Binary"), std::nullopt)
        << "four bytes, not a DWORD";
    EXPECT_EQ(
        registry::readDword(HKEY_CURRENT_USER, std::wstring(path_.begin(), path_.end()).c_str(), L"Binary"),
        std::nullopt);
    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, path(), "Missing"), std::nullopt);
    EXPECT_EQ(registry::readDword(HKEY_CURRENT_USER, "Software\\KivTests\\no-such-key", "Speed"),
              std::nullopt);
}

TEST_F(RegistryTest, KeyOwnerClosesOnReset) {
    auto key = registry::createKey(HKEY_CURRENT_USER, path(), KEY_WRITE);
    ASSERT_TRUE(key);
    // A plain copy of the handle, which stays at hand after its owner has closed the key. No key
    // may be opened between the reset and the write below, since it could be given the same handle
    // value.
    HKEY raw = key.get();
    key.reset();
    EXPECT_FALSE(key);
    EXPECT_EQ(registry::writeDword(raw, "Speed", 1), false) << "the key handle is closed";
}

}  // namespace
