// A program bound to Nelvix.dll at load time through the import library, as the panel is: it imports the
// registration by number 2 alone and calls it like any function of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "nelvix.h"
#include "test_support.h"

using namespace kiv::nelvix::testing;

namespace {

struct Imports {
    std::vector<unsigned> ordinals;
    std::vector<std::string> names;
};

// What this program's own import table asks of the named library.
Imports importsFrom(const char* library) {
    Imports imports;
    const auto* base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
    const auto& directory = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    for (auto* entry = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + directory.VirtualAddress);
         entry->Name != 0; ++entry) {
        if (_stricmp(reinterpret_cast<const char*>(base + entry->Name), library) != 0) continue;
        for (auto* thunk = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + entry->OriginalFirstThunk);
             thunk->u1.AddressOfData != 0; ++thunk) {
            if (IMAGE_SNAP_BY_ORDINAL(thunk->u1.Ordinal))
                imports.ordinals.push_back(static_cast<unsigned>(IMAGE_ORDINAL(thunk->u1.Ordinal)));
            else
                imports.names.push_back(reinterpret_cast<const char*>(
                    reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + thunk->u1.AddressOfData)->Name));
        }
    }
    return imports;
}

TEST(NelvixImport, TheProgramBindsTheRegistrationByNumberTwoAlone) {
    const Imports imports = importsFrom("Nelvix.dll");
    EXPECT_EQ(imports.ordinals, std::vector<unsigned>{2});
    EXPECT_TRUE(imports.names.empty());
    EXPECT_NE(GetModuleHandleW(L"Nelvix.dll"), nullptr);
}

TEST(NelvixImport, TheBoundCallRegistersAndReports) {
    TargetWindow target;
    EXPECT_EQ(NelvixRegisterDevices(nullptr, &kVirtualMouse, 1), 1u);
    EXPECT_EQ(NelvixRegisterDevices(target.hwnd(), nullptr, 1), 2u);
    ASSERT_EQ(NelvixRegisterDevices(target.hwnd(), &kVirtualMouse, 1), 0u);
    EXPECT_EQ(target.take(), std::vector<UINT>{0x0600});
    EXPECT_EQ(NelvixRegisterDevices(target.hwnd(), nullptr, 0), 0u);
    EXPECT_EQ(findWatcher(), nullptr);
}

}  // namespace
