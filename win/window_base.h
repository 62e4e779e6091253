// One base for every window of the suite: the static procedure finds the instance and forwards to it.
#pragma once

#include <windows.h>

namespace kiv::win {

enum class Charset { Ansi, Wide };

class WindowBase {
  public:
    WindowBase() = default;
    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;
    virtual ~WindowBase();

    HWND hwnd() const noexcept { return hwnd_; }

    // Window procedures for WNDCLASSEX::lpfnWndProc. The instance arrives through CreateWindowEx's lpParam.
    static LRESULT CALLBACK procedureA(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;
    static LRESULT CALLBACK procedureW(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) noexcept;

  protected:
    // Creates the window of a class whose procedure is procedureA (Ansi) or procedureW (Wide). instance is
    // the module that registered the class: nullptr for the program itself, a library's own handle for the
    // classes a library registers.
    HWND createA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y,
                 int width, int height, HWND parent = nullptr, HMENU menu = nullptr,
                 HINSTANCE instance = nullptr) noexcept;
    HWND createW(DWORD exStyle, const wchar_t* className, const wchar_t* title, DWORD style, int x, int y,
                 int width, int height, HWND parent = nullptr, HMENU menu = nullptr,
                 HINSTANCE instance = nullptr) noexcept;

    // A flat switch of one line per message, each calling a named handler; the rest goes to defaultProcedure.
    virtual LRESULT onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept {
        return defaultProcedure(msg, wp, lp);
    }
    LRESULT defaultProcedure(UINT msg, WPARAM wp, LPARAM lp) const noexcept;

  private:
    static WindowBase* attach(HWND hwnd, UINT msg, LPARAM lp, Charset charset) noexcept;
    static LRESULT dispatch(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp, Charset charset) noexcept;

    HWND hwnd_ = nullptr;
    Charset charset_ = Charset::Wide;
};

}  // namespace kiv::win
