// Real wheel flicks of Wine's virtual mouse and the model of each: xdotool clicks the wheel-down button
// three times over a window of Wine's while it has the focus, Wine turns the clicks into raw input of its
// mouse, and every window that asked for raw input reads them, the engine's and this process's alike. The
// model of a flick is the core, with the Wine mouse listed, on the reports' times as the engine takes them,
// run on an exact beat from 20 ms after the last report, as kiv-sim models a run.
//
// The engine takes a report at its read unless its message clock is known to be fine, and then no later than
// the end of the system's stamp's millisecond: messages less than 10 ms apart tell it so. Clicks 10 ms apart
// are taken as read (and read here as the engine reads them, both woken by the same queued input); clicks
// closer together at their stamps, however much later either process gets to them.
#pragma once

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kiv::engine::testing {

// This process's performance counter in microseconds.
std::int64_t counterMicros();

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

enum class FlickTiming { AsRead, AsStamped };

struct FlickSettings {
    std::uint32_t threshold;
    std::uint32_t speed;
    std::uint32_t stop;
};

// What one flick did to a window of text: the notches it scrolled beyond the three real turns once the text
// stood still, the reports read, and the model's notches for them (nothing where they
// were not one fast burst, or the model starts no run).
struct RealFlick {
    long runNotches = 0;
    std::vector<WheelRecorder::Report> reports;
    std::optional<std::int64_t> modelled;
};

// One flick down with the X pointer where it is, three clicks spacingMs apart as xdotool sends them, the
// model timing them as timing says; firstLine tells the text's first visible line, which a notch moves by
// linesPerNotch. Nothing when the clicks did not arrive or the text did not stand still.
std::optional<RealFlick> realFlick(WheelRecorder& recorder, const std::function<long()>& firstLine,
                                   long linesPerNotch, const FlickSettings& settings, int spacingMs = 10,
                                   FlickTiming timing = FlickTiming::AsRead);

// Flicks until one is modelled as a run, three times at most (a loaded machine may hold X's clicks up on
// their way through Wine, and they are no fast burst any more).
std::optional<RealFlick> modelledRealFlick(WheelRecorder& recorder, const std::function<long()>& firstLine,
                                           long linesPerNotch, const FlickSettings& settings,
                                           int spacingMs = 10, FlickTiming timing = FlickTiming::AsRead);

}  // namespace kiv::engine::testing
