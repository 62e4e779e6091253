// The icon of a program file at a given size, owned.
#pragma once

#include <windows.h>

#include <string>

#include "win/unique_res.h"

namespace kiv::exclude::win32 {

using unique_hicon = win::unique_res<HICON, &::DestroyIcon>;

// The program's first icon at size × size pixels; the system's application icon when the file has none.
unique_hicon programIcon(const std::u16string& imagePath, int size) noexcept;

}  // namespace kiv::exclude::win32
