#include "panel/win32/app_icon.h"

namespace kiv::panel::win32 {

int smallIconSize(unsigned) noexcept {
    return 16;
}
int largeIconSize(unsigned) noexcept {
    return 32;
}
unique_hicon loadMainIcon(HINSTANCE, int) noexcept {
    return {};
}

}  // namespace kiv::panel::win32
