// KivExcludeManyMice: KivExclude's options window, built from the same code, whose Mice page lists a dozen
// made-up mice before the ones the system reports, as a desk with many mice would have them (Wine has one).
// Only the page's source of attached mice differs; its rows, boxes, scrolling and the light of the mouse
// being moved are the product's. A test-only program, never shipped.
#include <windows.h>

#include <commctrl.h>

#include <string>
#include <vector>

#include "exclude/exclude_texts.h"
#include "exclude/win32/options_window.h"
#include "win/start_lock.h"

namespace {

std::vector<kiv::exclude::AttachedMouse> manyMice() {
    std::vector<kiv::exclude::AttachedMouse> mice{
        {"\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1#{378de44c}", u"Kiv mouse"},
        {"\\\\?\\HID#VID_046D&PID_C077#7&2#{378de44c}",
         u"A wireless mouse whose maker gave it a name much longer than any row of the list has room for"},
        {"\\\\?\\HID#VID_1532&PID_0084#7&3#{378de44c}", u""},
    };
    for (int i = 1; i <= 9; ++i) {
        const std::string digits = "000" + std::to_string(i);
        mice.push_back({"\\\\?\\HID#VID_1234&PID_" + digits + "#7&" + std::to_string(i) + "#{378de44c}",
                        u"Desk mouse " + std::u16string(1, static_cast<char16_t>(u'0' + i))});
    }
    for (auto& mouse : kiv::exclude::win32::attachedMice()) mice.push_back(std::move(mouse));
    return mice;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
    // The window's template names KivExclude's class; a test finds this program's window by its process.
    WNDCLASSEXW dialogClass{};
    dialogClass.cbSize = sizeof dialogClass;
    if (!GetClassInfoExW(nullptr, L"#32770", &dialogClass)) return 1;
    dialogClass.hInstance = instance;
    dialogClass.lpszClassName = kiv::exclude::win32::kExcludeClass;
    if (!RegisterClassExW(&dialogClass)) return 1;
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof controls;
    controls.dwICC = ICC_STANDARD_CLASSES | ICC_TAB_CLASSES | ICC_BAR_CLASSES;
    InitCommonControlsEx(&controls);
    kiv::win::StartLock startLock(L"Local\\KivExcludeManyMice.Start");
    kiv::exclude::win32::OptionsWindow window(kiv::exclude::textsFor(GetUserDefaultUILanguage()), startLock,
                                              kiv::exclude::Page::programs);
    window.listMiceForTests(manyMice);
    window.run(instance);
    return 0;
}
