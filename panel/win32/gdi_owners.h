// Owners of the GDI objects the panel draws with.
#pragma once

#include <windows.h>

#include "win/unique_res.h"

namespace kiv::panel::win32 {

using unique_hbitmap = kiv::win::unique_res<HBITMAP, &::DeleteObject>;
using unique_hbrush = kiv::win::unique_res<HBRUSH, &::DeleteObject>;
using unique_hpen = kiv::win::unique_res<HPEN, &::DeleteObject>;
using unique_hdc = kiv::win::unique_res<HDC, &::DeleteDC>;
using unique_hicon = kiv::win::unique_res<HICON, &::DestroyIcon>;

}  // namespace kiv::panel::win32
