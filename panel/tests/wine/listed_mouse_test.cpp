// KivPanel beside the real Nelvix.dll, with Wine's virtual mouse on the user's "Mice" list: the library sees
// that mouse attached, so the panel's tray icon shows while the mouse is listed and goes when it leaves the
// list, without a restart of the panel.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "panel_fixture.h"
#include "win/testing/mice_value.h"

using namespace kiv::panel::testing;
using kiv::win::testing::kWineMouseId;
using kiv::win::testing::writeMiceValue;

namespace {

TEST(PanelWithTheRealLibrary, TheTrayIconShowsWhileWinesMouseIsListed) {
    ASSERT_FALSE(FindWindowW(L"TKivUSBOptdeck", L"Optdeck")) << "a panel from elsewhere is running";
    deleteSettingsKey();
    ASSERT_TRUE(writeMiceValue({"VID&0002046D_PID&B023", kWineMouseId}));
    const std::filesystem::path folder = preparePanelFolder(L"real-library");
    ASSERT_TRUE(CopyFileW((buildFolder() / L"Nelvix.dll").c_str(), (folder / L"Nelvix.dll").c_str(), FALSE));
    PanelProcess panel = startPanel(folder);
    ASSERT_TRUE(panel.process);

    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 1; }, 20s)) << "the listed mouse showed no icon";
    ASSERT_TRUE(writeMiceValue({"VID&0002046D_PID&B023"}));
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 0; }, 20s))
        << "the icon stayed after the mouse left";
    ASSERT_TRUE(writeMiceValue({kWineMouseId}));
    EXPECT_TRUE(waitUntil([] { return trayIconCount() == 1; }, 20s))
        << "the mouse listed again showed no icon";

    const HWND window = FindWindowW(L"TKivUSBOptdeck", L"Optdeck");
    ASSERT_NE(window, nullptr);
    PostMessageW(window, WM_QUIT, 0, 0);
    EXPECT_EQ(exitCodeOf(panel, 10s), std::optional<DWORD>(0));
    deleteSettingsKey();
}

}  // namespace
