// The start-up rule's calls: the "/r" notification and the single-instance mutex.
#pragma once

#include <windows.h>

#include "panel/startup.h"
#include "win/handles.h"

namespace kiv::panel::win32 {

class Win32StartupPlatform : public StartupPlatform {
  public:
    std::optional<WindowHandle> findNotifyTarget() override;
    void postNotify(WindowHandle target) override;
    MutexOutcome createInstanceMutex() override;

  private:
    // Held until the process ends; the system releases it then.
    kiv::win::unique_handle mutex_;
};

}  // namespace kiv::panel::win32
