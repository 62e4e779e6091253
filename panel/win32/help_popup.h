// A help pop-up: a small borderless topmost window with one to three lines of text and a close button.
#pragma once

#include "panel/win32/form_window.h"

namespace kiv::panel::win32 {

// The pictures every help pop-up draws, decoded once for all four and only when one is first shown: the
// background alone is 1224 x 235 pixels, 1.1 MB at 96 DPI and 4.4 MB at 192, and most sessions never open
// a pop-up. The pop-ups follow the settings window's DPI together, so one set serves them all.
class PopupArt {
  public:
    // Decodes the pictures for dpi unless they already are. Replaced in place: the pop-ups keep pointing at
    // the same two pictures.
    void prepare(unsigned dpi);
    const Picture& background() const noexcept { return background_; }
    const Picture& close() const noexcept { return close_; }

  private:
    unsigned dpi_ = 0;
    Picture background_;
    Picture close_;
};

class HelpPopup : public FormWindow {
  public:
    HelpPopup(Popup popup, const PanelLook& look, PopupArt& art) noexcept
        : FormWindow(look), popup_(popup), art_(art) {}

    // Registers the pop-up classes ("TForm3" to "TForm6").
    static bool registerClasses(HINSTANCE instance) noexcept;

    // Creates the hidden pop-up, owned by the settings window, laid out for dpi.
    bool create(HWND owner, unsigned dpi);

    void showAt(Point topLeft);
    void hide() noexcept;
    int width() const noexcept;
    void setDpi(unsigned dpi);

  protected:
    LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;
    Size designClient() const noexcept override;
    COLORREF background() const noexcept override;
    void onDpiApplied() override;
    void onControlClick(int id) override;

  private:
    LRESULT FormKeyPress(wchar_t key) noexcept;
    void usePictures();

    Popup popup_;
    PopupArt& art_;
};

}  // namespace kiv::panel::win32
