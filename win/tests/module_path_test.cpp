/*
 * Checks that a module's path comes back whole for the program and a loaded library, and empty for
 * a bogus handle.
 */
#include "win/module_path.h"

#include <gtest/gtest.h>

using namespace kiv::win;

namespace {

TEST(ModulePath, NamesTheRunningProgramAndLoadedLibrariesWhole) {
    const std::wstring self = modulePath();
    ASSERT_GT(self.size(), 4u);
    EXPECT_EQ(self.substr(self.size() - 4), L".exe");
    EXPECT_NE(self.find(L'\\'), std::wstring::npos);
    // A failed lookup has all bits set, so a clear directory bit also proves that the file exists.
    EXPECT_EQ(GetFileAttributesW(self.c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);

    const std::wstring kernel = modulePath(GetModuleHandleW(L"kernel32.dll"));
    ASSERT_FALSE(kernel.empty());
    EXPECT_NE(GetFileAttributesW(kernel.c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST(ModulePath, IsEmptyForAModuleThatIsNotLoaded) {
    EXPECT_TRUE(modulePath(reinterpret_cast<HMODULE>(static_cast<std::intptr_t>(0x10))).empty());
}

}  // namespace
