// The path of a loaded program file, read whole.
#pragma once

#include <windows.h>

#include <string>

namespace kiv::win {

// The full path of module's file (nullptr: the running program). A path that the system cuts short would
// name the wrong folder, so it is read into a growing buffer; empty when it cannot be read whole.
std::wstring modulePath(HMODULE module = nullptr);

}  // namespace kiv::win
