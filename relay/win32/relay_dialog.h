// The relay's one window: a dialog that is never seen and passes power events on.
#pragma once

#include "relay/power_relay.h"
#include "relay_platform.h"
#include "win/dialog_base.h"
#include "win/start_lock.h"

namespace kiv::relay::win32 {

class CRelayDlg : public kiv::win::DialogBase {
  public:
    // startLock is released once the window exists.
    explicit CRelayDlg(kiv::win::StartLock& startLock) noexcept : startLock_(startLock) {}

    // Runs the dialog until the OK command ends it.
    void run(HINSTANCE instance) noexcept;

  protected:
    INT_PTR onMessage(UINT msg, WPARAM wp, LPARAM lp) noexcept override;

  private:
    INT_PTR OnInitDialog() noexcept;
    INT_PTR OnPowerBroadcast(WPARAM eventCode, LPARAM eventData) noexcept;
    INT_PTR OnWindowPosChanged() noexcept;
    INT_PTR OnCommand(WPARAM command) noexcept;
    INT_PTR OnDestroy() noexcept;

    void hide() noexcept;

    kiv::win::StartLock& startLock_;
    Win32RelayPlatform platform_;
    PowerRelay relay_{platform_};
    bool hiding_ = false;
};

}  // namespace kiv::relay::win32
