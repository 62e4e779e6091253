// Stands in for each program of the launch list: records how it was started and ends.
//
// The record goes to "<name>.txt" in the folder named by KIV_STUB_RECORDS, as UTF-16 lines: the program
// file path, the command line, the current folder and the process creation time (100 ns units).
#include <windows.h>

#include <cstdint>
#include <string>

#include "win/handles.h"
#include "win/module_path.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    wchar_t records[1024] = {};
    if (!GetEnvironmentVariableW(L"KIV_STUB_RECORDS", records, 1024)) return 1;

    const std::wstring path = kiv::win::modulePath();
    std::wstring name = path.substr(path.rfind(L'\\') + 1);
    name = name.substr(0, name.rfind(L'.'));

    wchar_t folder[1024] = {};
    GetCurrentDirectoryW(1024, folder);

    FILETIME created{}, exited{}, kernel{}, user{};
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const std::uint64_t createdAt = (std::uint64_t{created.dwHighDateTime} << 32) | created.dwLowDateTime;

    const std::wstring record =
        path + L"\n" + GetCommandLineW() + L"\n" + folder + L"\n" + std::to_wstring(createdAt) + L"\n";

    // Written under a temporary name and then renamed, so that a reader never sees half a record.
    const std::wstring target = std::wstring(records) + L"\\" + name + L".txt";
    const std::wstring partial = target + L".part";
    {
        kiv::win::unique_file file(CreateFileW(partial.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                               FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file) return 1;
        DWORD written = 0;
        if (!WriteFile(file.get(), record.data(), static_cast<DWORD>(record.size() * sizeof(wchar_t)),
                       &written, nullptr))
            return 1;
    }
    return MoveFileExW(partial.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) ? 0 : 1;
}
