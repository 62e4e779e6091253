// Screenshots for the Wine tests: what the screen shows of a window, saved as PNG, and the prefix's display
// settings for one run of a program at another DPI.
#pragma once

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "win/handles.h"

namespace kiv::win::testing {

struct Capture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;  // BGRA, top-down

    // How many different colours the area shows.
    std::size_t colours(RECT area) const;
};

// What the screen shows of the window, as the user sees it.
Capture captureWindow(HWND window);

// Writes the capture as a PNG file through the system's imaging codecs (COM must be initialised).
bool savePng(const Capture& capture, const std::filesystem::path& file);

// Where the screenshots go: the folder named by KIV_SCREENSHOTS (a lane of its own keeps its own), otherwise
// build/win64/screenshots beside the test programs' folder.
std::filesystem::path screenshotFolder();

// The standard controls of window (its children, visible ones) whose text does not fit them, measured with
// GetTextExtentPoint32W in the dialog font face at points (a font handle of another process means nothing in
// this one, so the font is made here, at the window's DPI): one line each, "class "text": what it needs for
// what it has". Static texts that wrap must fit their lines (a line counts when half of it shows), the
// others their width.
std::vector<std::string> textsThatDoNotFit(HWND window, const wchar_t* face, int points);

// The prefix's display DPI, and "IPAPGothic" standing in for "Yu Gothic", for the programs started while it
// lives; put back afterwards. Wine reads both when a process starts.
class DisplaySettings {
  public:
    explicit DisplaySettings(DWORD dpi);
    ~DisplaySettings();
    DisplaySettings(const DisplaySettings&) = delete;
    DisplaySettings& operator=(const DisplaySettings&) = delete;

  private:
    unique_hkey desktop_;
    std::optional<std::uint32_t> previous_;
};

}  // namespace kiv::win::testing
