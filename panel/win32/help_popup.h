// A help pop-up: a small borderless topmost window with one to three lines of text and a close button.
#pragma once

#include "panel/win32/form_window.h"

namespace kiv::panel::win32 {

class HelpPopup : public FormWindow {
  public:
    HelpPopup(Popup popup, const PanelLook& look) noexcept : FormWindow(look), popup_(popup) {}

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

    Popup popup_;
    Picture background_;
    Picture close_;
};

}  // namespace kiv::panel::win32
