// The owners of the system resources that the suite's programs use.
#pragma once

#include <windows.h>

#include "unique_res.h"

namespace kiv::win {

using unique_handle = unique_res<HANDLE, &::CloseHandle>;
using unique_file = unique_res<HANDLE, &::CloseHandle, -1>;
using unique_hkey = unique_res<HKEY, &::RegCloseKey>;
using unique_hwnd = unique_res<HWND, &::DestroyWindow>;

}  // namespace kiv::win
