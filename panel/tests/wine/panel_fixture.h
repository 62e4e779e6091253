// Runs KivPanel.exe as the system runs it, from a folder of its own beside the stand-in Nelvix.dll, and finds
// its windows, its tray icon and its error boxes. The panel's settings key is emptied before every test.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "win/handles.h"
#include "win/testing/wait.h"
#include "win/testing/x_input.h"

namespace kiv::panel::testing {

using namespace std::chrono_literals;

using kiv::win::testing::waitUntil;

std::filesystem::path buildFolder();

struct PanelProcess {
    kiv::win::unique_handle process;
    DWORD id = 0;
};

// A copy of the panel and the stand-in library in a fresh folder under the build folder.
std::filesystem::path preparePanelFolder(const std::wstring& name);
PanelProcess startPanel(const std::filesystem::path& folder, const std::wstring& arguments = L"");
// Waits for the process to end; its exit code, or nothing when it did not end in time.
std::optional<DWORD> exitCodeOf(const PanelProcess& panel, std::chrono::milliseconds limit);

// The settings key, read and written as the engine and a user would.
void deleteSettingsKey();
std::optional<DWORD> readSetting(const wchar_t* name);
void writeSetting(const wchar_t* name, DWORD value);
void writeStringSetting(const wchar_t* name, const wchar_t* text);
// The names of the key's values.
std::vector<std::wstring> settingNames();

// The window that the stand-in library was given, with the record of the registration.
struct Registration {
    std::uint64_t window = 0;
    DWORD count = 0, vendorId = 0, productId = 0, usagePage = 0, usage = 0, process = 0;
};
std::optional<Registration> recordedRegistration();
void forgetRegistration();

// The icons in Wine's tray window that belong to no other program of this test run.
int trayIconCount();

// The window of the one icon in Wine's tray (made by the shell's process, Wine's explorer), and the tip that
// the tray's tooltip holds for it, as the program handed it to Shell_NotifyIconW. Nothing unless exactly
// one icon is shown.
HWND trayIconWindow();
std::optional<std::wstring> trayTip();

// An error box of the process: the text it shows, or nothing when there is none.
HWND errorBoxOf(DWORD processId);
std::wstring boxText(HWND box);

// A client point of the settings window's 96-DPI design on the screen, at the window's DPI.
POINT screenPoint(HWND window, int designX, int designY, unsigned dpi);

// Real input as the user gives it: a left click through SendInput, the point travelling with each event.
using kiv::win::testing::clickAt;
// Real X pointer events, as steps for one run of xdotool (kiv::win::testing::xdotool), whose events arrive in
// order some time after it starts: the left button pressed at from, moved to to in steps and released there;
// the pointer moved to a point; a click at a point.
std::string xDrag(POINT from, POINT to);
std::string xMove(POINT to);
std::string xClick(POINT at);
void pressKey(WORD key);

// Each test runs one panel, started fresh, and ends it at the end.
class PanelTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the panel from the prepared folder and waits until its window exists and is registered.
    void start(const std::wstring& arguments = L"");
    // Posts a message to the panel's window, as the library and the shell do, and gives the panel a moment.
    // Only a check of what the message does makes sure it was handled.
    void post(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Sends a message as the system does and waits until the panel has handled it; its result.
    LRESULT deliver(UINT msg, WPARAM wp = 0, LPARAM lp = 0);
    // Shows the window as the shell does for a left click on the tray icon with the cursor at `at`.
    void clickTray(POINT at);
    HWND slider(int index) const;
    int sliderPosition(int index) const;
    bool popupVisible(const wchar_t* title) const;

    std::filesystem::path folder_;
    PanelProcess panel_;
    HWND window_ = nullptr;
};

}  // namespace kiv::panel::testing
