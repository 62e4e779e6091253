// A timer of a window, identified by its number: WM_TIMER arrives at the window until it is stopped.
#pragma once

#include <windows.h>

#include <chrono>

namespace kiv::win {

class WindowTimer {
  public:
    WindowTimer(HWND window, UINT_PTR id) noexcept : window_(window), id_(id) {}
    WindowTimer(const WindowTimer&) = delete;
    WindowTimer& operator=(const WindowTimer&) = delete;
    ~WindowTimer() { stop(); }

    UINT_PTR id() const noexcept { return id_; }
    bool running() const noexcept { return running_; }

    // Starts the timer anew: the first WM_TIMER comes one interval from now, whether it ran before or not.
    bool restart(std::chrono::milliseconds interval) noexcept {
        running_ = SetTimer(window_, id_, static_cast<UINT>(interval.count()), nullptr) != 0;
        return running_;
    }
    void stop() noexcept {
        if (running_) KillTimer(window_, id_);
        running_ = false;
    }

  private:
    HWND window_;
    UINT_PTR id_;
    bool running_ = false;
};

}  // namespace kiv::win
