// kiv-sim: the hyper-scroll engine's own core on a virtual clock, fed with a trace of reports.
#pragma once

#include <cstdint>
#include <deque>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/momentum_run.h"
#include "engine/scroll_engine.h"

namespace kiv::sim {

struct Options {
    std::uint32_t threshold = 0;  // the values the panel writes on first use
    std::uint32_t speed = 3;
    std::uint32_t stop = 4;
    std::uint32_t enabled = 1;
    std::uint32_t startDelayUs = 20000;    // from the burst's last wheel report to the worker's first tick
    std::uint32_t tickUs = 8000;           // the worker's sleep after every tick
    bool summary = false;                  // bursts, runs and ends only: no notch lines
    std::optional<std::string> svgPath;    // a name ending in .svg
    std::optional<std::string> tracePath;  // standard input when absent or "-"
};

inline constexpr std::uint32_t kMinStartDelayUs = 20000;
// The panel's sliders write 0 to this for the threshold, speed and stop settings.
inline constexpr std::uint32_t kPanelMaxSetting = 7;
// A tick that delivers more notches than this prints them as one line "notch T DELTA count=N".
inline constexpr std::int32_t kFloodNotches = 1000;
// The plot shows the first runs only, so that it stays a size that viewers open.
inline constexpr std::size_t kMaxPlottedRuns = 10;

// A word from the input or the command line as an error message shows it: at most 120 bytes (then "..."),
// and every byte outside printable ASCII written as \xHH, so that no byte of it acts on the terminal.
std::string shownWord(std::string_view word);
inline constexpr const char* kDefaultDevice =
    "\\\\?\\HID#VID_0B7C&PID_4E31&MI_00#7&1F2A3B4C&0&0000#{378DE44C-56EF-11D1-BC8C-00A0C91E6BF6}";

// One trace line, parsed.
struct TraceEvent {
    enum class Kind { Report, Key, Device, Nothing };
    Kind kind = Kind::Nothing;
    std::int64_t timeUs = 0;
    engine::MouseReport report;
    std::uint16_t makeCode = 0;
    std::uint16_t keyFlags = 0;
    std::string device;
};

// Parses one line; on a malformed line returns nothing and sets error.
std::optional<TraceEvent> parseTraceLine(const std::string& line, std::string& error);
// Parses an unsigned 32-bit number, decimal or 0x-hex, as the registry holds it.
std::optional<std::uint32_t> parseU32(const std::string& text);

// Points of one run for the plot.
struct RunPlot {
    std::int64_t startUs = 0;
    engine::WheelDirection direction = engine::WheelDirection::None;
    double launchVelocity = 0.0;
    double minVelocity = 0.0;
    struct Point {
        std::int64_t timeUs;
        double velocity;
        std::int64_t notches;
    };
    std::vector<Point> points;
};

class Simulator {
  public:
    Simulator(const Options& options, std::ostream& out);

    // Handles one event of the trace: first everything that comes before it, then the event itself.
    void handle(const TraceEvent& event);
    // Lets every timer and run that is still pending play out.
    void finish();

    // The first kMaxPlottedRuns runs; how many more ran without being plotted.
    const std::vector<RunPlot>& plots() const { return plots_; }
    std::size_t runsLeftOut() const { return runsLeftOut_; }

  private:
    struct ActiveRun {
        engine::RunRequest request;
        std::optional<engine::MomentumRun> model;  // made when the worker starts
        std::int64_t nextUs = 0;                   // the next check (the first is the start check)
        std::int32_t ticks = 0;
        std::int64_t notches = 0;
        std::optional<std::size_t> plot;  // none for a run beyond the plotted ones
    };

    // Plays the events that come before a report at timeUs: the quiet timer at or before it, run checks
    // strictly before it. With everything set, plays all that is left.
    void advance(std::int64_t timeUs, bool everything);
    void expireQuietTimer(std::int64_t atUs);
    void checkRun(ActiveRun& run);  // returns with run ended or ticked
    bool endRun(ActiveRun& run, std::optional<engine::RunEnd> end, std::int64_t atUs);

    Options options_;
    std::ostream& out_;
    engine::ScrollEngine engine_;
    std::string device_ = kDefaultDevice;
    std::string name_;  // the name handed to the engine, upper-cased in place
    std::optional<std::int64_t> quietTimerUs_;
    std::deque<ActiveRun> runs_;  // in the order they were started
    std::vector<RunPlot> plots_;
    std::size_t runsLeftOut_ = 0;
};

// Writes the velocity and the cumulative notches of each plotted run as an SVG document; runsLeftOut is
// said in its title.
void writeSvg(std::ostream& out, const std::vector<RunPlot>& plots, std::size_t runsLeftOut,
              const Options& options);

// The whole tool: arguments without the program name. standardInputFd names the file behind standardInput
// (-1: none), so that the plot never replaces a trace read from standard input. Returns the exit code.
int runTool(const std::vector<std::string>& args, std::istream& standardInput, std::ostream& out,
            std::ostream& err, int standardInputFd = -1);

}  // namespace kiv::sim
