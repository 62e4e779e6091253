// The hidden window of an input engine: raw-input records arrive here, and the window itself shows nothing.
#pragma once

#include <windows.h>

#include <span>

#include "raw_input.h"
#include "window_base.h"

namespace kiv::win {

// The handlers every engine window shares; each engine names them in its own message switch.
class InputWindow : public WindowBase {
  protected:
    // source: the system's raw-input reads, or a test program's stand-in for them.
    explicit InputWindow(RawInputSource& source = systemRawInput()) noexcept
        : source_(source), reader_(source) {}

    // Ends the thread's message loop.
    LRESULT onDestroy() noexcept;
    // Nothing is drawn; validating the window keeps the system from asking again.
    LRESULT onPaint() noexcept;
    // A restart request that names this program is acknowledged at once; the end of the session itself takes
    // the default course, and the engine agrees to end.
    LRESULT onEndSession(UINT msg, WPARAM wp, LPARAM lp) noexcept;
    // Reads the record of a WM_INPUT into the one reused buffer and hands it to onRawRecord; the message then
    // goes on to the default procedure. A record that cannot be read is dropped.
    LRESULT onInput(WPARAM wp, LPARAM lp) noexcept;

    // One record read: size is the number of bytes read, at least a header's, and may be less than the record
    // of its type; deviceName is the interface name of a mouse record's device, empty where it could not be
    // read and for every other record.
    virtual void onRawRecord(const RAWINPUT& input, UINT size, std::span<char> deviceName) noexcept = 0;

  private:
    RawInputSource& source_;
    RawInputReader reader_;
};

}  // namespace kiv::win
