// nelvix_host (test program, not shipped): loads Nelvix.dll at run time, registers for Wine's virtual mouse
// and leaves in the way its argument names. The exit code says how far it got.
//   end-then-free      ends the registration, frees the library: it must be unloaded; exit 0
//   free-registered    frees the library while registered: the watcher keeps it loaded and still reports;
//                      then main returns and the process must end; exit 0
//   exit-registered    ends the process at once while registered; exit 7
//   free-unregistered  frees the library without any registration: it must be unloaded; exit 0
// Other exit codes: 10 the library did not load or register, 11 wrong messages, 12 the library stayed
// loaded, 13 it went away under a running watcher, 2 an unknown scenario.
#include <windows.h>

#include <dbt.h>

#include <string_view>

#include "test_support.h"

using namespace kiv::nelvix::testing;

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) return 2;
    const std::wstring_view scenario = argv[1];
    if (scenario != L"end-then-free" && scenario != L"free-registered" && scenario != L"exit-registered" &&
        scenario != L"free-unregistered")
        return 2;

    TargetWindow target;
    HMODULE module = LoadLibraryW((buildFolder() + L"\\Nelvix.dll").c_str());
    if (!module) return 10;
    if (scenario == L"free-unregistered") {
        FreeLibrary(module);
        return GetModuleHandleW(L"Nelvix.dll") ? 12 : 0;
    }
    auto registerDevices = exportNumberTwo(module);
    if (!registerDevices || registerDevices(target.hwnd(), &kVirtualMouse, 1) != 0) return 10;
    if (target.take() != std::vector<UINT>{0x0600}) return 11;

    if (scenario == L"exit-registered") ExitProcess(7);
    if (scenario == L"end-then-free") {
        if (registerDevices(target.hwnd(), nullptr, 0) != 0) return 10;
        FreeLibrary(module);
        return GetModuleHandleW(L"Nelvix.dll") ? 12 : 0;
    }
    // free-registered: the program's reference is gone, the watcher's holds the library.
    FreeLibrary(module);
    if (!GetModuleHandleW(L"Nelvix.dll") || !findWatcher()) return 13;
    Notification removal;
    removal.event = DBT_DEVICEREMOVECOMPLETE;
    removal.path = interfacePath(kVirtualMouse.vendorId, kVirtualMouse.productId);
    sendNotification(findWatcher(), removal);
    if (target.take() != std::vector<UINT>{0x0700}) return 11;
    return 0;
}
