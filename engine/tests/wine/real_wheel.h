// Real wheel flicks of Wine's virtual mouse and the model of each: xflick (the native build's tools/xflick)
// clicks the wheel-down button three times at exact times over a window of Wine's while it has the focus,
// Wine turns the clicks into raw input of its mouse, and every window that asked for raw input reads them,
// the engine's and this process's alike. The model of a flick is the core, with the Wine mouse listed, on
// the clicks' times as xflick sent them, each put later by as much as the system stamped it later than its
// 1 ms grid allows (a program knows a click only as the system stamped it; this process reads the stamps),
// run on an exact beat from 20 ms after the last report, as kiv-sim models a run. Before each flick the
// mouse moves a few pixels there and back, as a hand moves it before it flicks the wheel.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "xflick_record.h"

namespace kiv::engine::testing {

// The wheel reports of every mouse as this process reads them, on a hidden window of its own; the caller's
// waits pump its messages. One recorder at a time.
class WheelRecorder {
  public:
    struct Report {
        std::int64_t atUs;      // read, on this process's performance counter
        std::uint32_t stampMs;  // the system's time of the message
        std::int16_t delta;
        std::string name;
    };

    WheelRecorder();
    ~WheelRecorder();
    WheelRecorder(const WheelRecorder&) = delete;
    WheelRecorder& operator=(const WheelRecorder&) = delete;

    bool ok() const { return registered_; }
    const std::vector<Report>& reports() const { return reports_; }

  private:
    static LRESULT CALLBACK procedure(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
    void onInput(HRAWINPUT handle);

    HWND window_ = nullptr;
    bool registered_ = false;
    std::vector<Report> reports_;
};

struct FlickSettings {
    std::uint32_t threshold;
    std::uint32_t speed;
    std::uint32_t stop;
};

// What one flick did to a window of text: the notches it scrolled beyond the three real turns once the text
// stood still, the clicks as xflick sent them, the reports read, and the model's notches for them (nothing
// where the model starts no run).
struct RealFlick {
    long runNotches = 0;
    Clicks clicks;
    std::vector<WheelRecorder::Report> reports;
    std::optional<std::int64_t> modelled;
};

// One flick down with the X pointer where it is: three clicks spacingUs apart sent by xflick (its Unix
// path); firstLine tells the text's first visible line, which a notch moves by linesPerNotch. Nothing when
// xflick failed (a test failure says why), the clicks did not arrive or the text did not stand still.
std::optional<RealFlick> realFlick(WheelRecorder& recorder, const std::string& xflick,
                                   const std::function<long()>& firstLine, long linesPerNotch,
                                   const FlickSettings& settings, std::int64_t spacingUs = 8000);

// Flicks until one is modelled as a run, three times at most (xflick's clicks may go out late on a loaded
// machine, and they are no fast burst any more).
std::optional<RealFlick> modelledRealFlick(WheelRecorder& recorder, const std::string& xflick,
                                           const std::function<long()>& firstLine, long linesPerNotch,
                                           const FlickSettings& settings, std::int64_t spacingUs = 8000);

}  // namespace kiv::engine::testing
