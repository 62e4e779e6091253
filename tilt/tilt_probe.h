// tiltprobe's core: a dry run of the delivery at the cursor, told in words (English or Japanese), so that a
// user can see why tilting does what it does in some program. It asks the same view as the engine and posts
// nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "common/ui_language.h"
#include "probe_texts.h"
#include "window_view.h"

namespace kiv::tilt {

struct ProbeOptions {
    bool watch = false;
    bool help = false;
};

// "--watch", "--help" alone, or nothing; anything else is an error.
std::optional<ProbeOptions> parseProbeArguments(std::span<const std::string_view> arguments);

// The line that names what is wrong with arguments that parseProbeArguments refuses (the usage follows it).
std::string probeArgumentsError(std::span<const std::string_view> arguments,
                                UiLanguage language = UiLanguage::English);

// The tilt engine as the probe finds it: its window, and the other mouse program's window at whose presence
// the engine ends itself at the next tilt.
struct EngineState {
    bool running = false;
    bool otherMouseProgram = false;
};

struct ProbeAnswer {
    std::string engine;  // whether the engine runs and what to do when it does not: printed first
    std::string cursor;  // where the cursor is and the repeat count: one line
    std::string answer;  // what the delivery sees and would do: the lines that follow
};

// One dry run of a tilt to the right with the given repeat count, from a state as fresh as the engine's at
// its start. The input of the window's thread is joined for the run, as the engine does. The cursor is read
// once: the whole answer is for the point it names, even while the mouse moves.
ProbeAnswer probeTilt(WindowView& system, std::int32_t repeatCount, EngineState engine,
                      UiLanguage language = UiLanguage::English);

// --watch: which answers to print.
class ProbeWatch {
  public:
    // True for the first answer and for every answer that differs from the one before (the engine's state
    // included); the cursor line alone does not count.
    bool changed(const ProbeAnswer& answer);

  private:
    std::optional<std::string> last_;
};

}  // namespace kiv::tilt
