/*
 * Finds a module's path by doubling the buffer until the result fits; any failure gives an empty
 * string.
 */
#include "module_path.h"

namespace kiv::win {

std::wstring modulePath(HMODULE module) {
    // Long-path aware systems allow paths of up to 32767 characters.
    constexpr DWORD kLongestPath = 32768;
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD size = static_cast<DWORD>(path.size());
        const DWORD length = GetModuleFileNameW(module, path.data(), size);
        if (length == 0) return {};
        if (length < size) {
            path.resize(length);
            return path;
        }
        // A length equal to size means a cut path: 260 grows to 520 and so on up to 33280, the
        // last try.
        if (size >= kLongestPath) return {};
        path.resize(size * 2);
    }
}

}  // namespace kiv::win
