/*
 * Replays a text trace of mouse and keyboard reports through the scroll engine on a virtual clock
 * and prints the bursts, runs and notches that result. runTool reads the options, turns each trace
 * line into an event with parseTraceLine and gives it to Simulator::handle, which first advances
 * the clock to a report's time and then lets the engine see the report. Time exists only as due
 * times, one for the quiet timer and one for each active run; nothing sleeps. Events must arrive
 * in non-decreasing time, and finish has to follow the last one to play out what is still pending.
 * An SVG plot, if asked for, is probed before the simulation and written after it.
 */
#include "simulator.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <istream>
#include <limits>
#include <ostream>
#include <utility>

#include "engine/device_profiles.h"

namespace kiv::sim {

using engine::MouseReport;
using engine::RunEnd;
using engine::WheelDirection;

namespace {

// Half of the signed 64-bit range, so that handle can add the quiet time to an event's time with a
// plain sum and still have as much room again above it.
constexpr std::int64_t kMaxTraceTimeUs = std::int64_t{1} << 62;

// The shortest text that reads back as the same double.
std::string fmt(double value) {
    // The shortest form of a double needs at most 24 characters, as in -2.2250738585072014e-308,
    // so the conversion cannot run out of room and its error code is not looked at. No terminator
    // is written; the string is built from the end pointer.
    char buffer[40];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

const char* reasonText(RunEnd end) {
    switch (end) {
        case RunEnd::Decayed:
            return "decayed";
        case RunEnd::Zero:
            return "zero";
        case RunEnd::Stopped:
            return "stopped";
        case RunEnd::StoppedAtStart:
            return "stopped-at-start";
    }
    // Reached only by a value outside the enumerators. Without a default label in the switch,
    // compilers can warn when a new enumerator has no text.
    return "?";
}

// Expects b to be zero or more, since max - b would itself overflow for a negative one. With a at
// max - 5 and b at 8000 the result is max, and a due time that has reached max stays there.
std::int64_t addSaturating(std::int64_t a, std::int64_t b) {
    return a > std::numeric_limits<std::int64_t>::max() - b ? std::numeric_limits<std::int64_t>::max()
                                                            : a + b;
}

// The characters that separate the words of a trace line.
constexpr const char* kBlanks = " \t\r\n\v\f";

// Runs of blanks count as one separator, so no word is empty and callers may read a word's first
// character unchecked.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    for (std::size_t at = line.find_first_not_of(kBlanks); at != std::string::npos;) {
        // For the last word end is npos: substr then takes the rest of the line, and the next
        // search starts past the end and returns npos, which ends the loop.
        const std::size_t end = line.find_first_of(kBlanks, at);
        words.push_back(line.substr(at, end - at));
        at = line.find_first_not_of(kBlanks, end);
    }
    return words;
}

// The whole text must be the number: "12x" stops before the end and is refused, as are a leading
// plus, a blank, an empty text and a value that does not fit T.
template <typename T>
std::optional<T> parseSigned(const std::string& text) {
    T value{};
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
    return value;
}

// Unsigned, decimal or 0x-hex, no sign, at most max.
std::optional<std::uint64_t> parseUnsigned(const std::string& text, std::uint64_t max) {
    // A prefix counts only with something after it: "0x1F" is read as 31, while a bare "0x" stays
    // decimal and fails at the x.
    int base = 10;
    std::string_view digits = text;
    if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
        base = 16;
        digits.remove_prefix(2);
    }
    if (digits.empty() || digits[0] == '+' || digits[0] == '-') return std::nullopt;
    std::uint64_t value = 0;
    const char* end = digits.data() + digits.size();
    auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    if (ec != std::errc{} || ptr != end || value > max) return std::nullopt;
    return value;
}

// Reads 64 bits wide, so that a number too large for the range is still parsed and then refused by
// the comparison. Both bounds must fit 32 bits, or the cast would change the value.
std::optional<std::int32_t> parseInRange(const std::string& text, std::int64_t low, std::int64_t high) {
    auto v = parseSigned<std::int64_t>(text);
    if (!v || *v < low || *v > high) return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

}  // namespace

// Makes text from the trace or the command line fit for a one-line message: a tab becomes \x09,
// and so does every other byte outside printable ASCII in its own hex form. The cut at 120 counts
// input bytes before escaping, so an escape is not split, and the result can reach 480 characters
// plus the dots.
std::string shownWord(std::string_view word) {
    constexpr std::size_t kMaxShown = 120;
    std::string shown;
    for (const char c : word.substr(0, kMaxShown)) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            shown += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            shown += escaped;
        }
    }
    if (word.size() > kMaxShown) shown += "...";
    return shown;
}

std::optional<std::uint32_t> parseU32(const std::string& text) {
    auto v = parseUnsigned(text, std::numeric_limits<std::uint32_t>::max());
    if (!v) return std::nullopt;
    return static_cast<std::uint32_t>(*v);
}

// Has three outcomes: nullopt with error filled in, a default event for a blank or comment line,
// or a complete event. The order of times across lines is left to the caller, as one line cannot
// show it.
std::optional<TraceEvent> parseTraceLine(const std::string& rawLine, std::string& error) {
    std::string line = rawLine;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> words = splitWords(line);
    TraceEvent event;
    if (words.empty() || words[0][0] == '#') return event;  // blank or comment

    auto time = parseUnsigned(words[0], static_cast<std::uint64_t>(kMaxTraceTimeUs));
    // parseUnsigned also takes hex, which is meant for the other fields; without the prefix tests
    // a time of "0x10" would pass as 16.
    if (!time || words[0].rfind("0x", 0) == 0 || words[0].rfind("0X", 0) == 0) {
        error = "the time must be a whole number of microseconds";
        return std::nullopt;
    }
    event.timeUs = static_cast<std::int64_t>(*time);
    if (words.size() < 2) {
        error = "an event kind must follow the time";
        return std::nullopt;
    }
    const std::string& kind = words[1];
    // A surplus word that starts with # gets a hint. In "5 wheel 120 # up" there are five words
    // where three are expected, and words[3] is the #, so the user learns that comments do not go
    // behind an event.
    auto expectWords = [&](std::size_t n, const char* form) {
        if (words.size() == n) return true;
        error = std::string("expected \"") + form + "\"";
        if (words.size() > n && words[n][0] == '#') error += " (a comment takes a line of its own)";
        return false;
    };

    if (kind == "wheel") {
        if (!expectWords(3, "T wheel DELTA")) return std::nullopt;
        auto delta = parseInRange(words[2], -32768, 32767);
        if (!delta) {
            error = "DELTA must be a signed 16-bit number";
            return std::nullopt;
        }
        event.kind = TraceEvent::Kind::Report;
        event.report = {engine::kWheelFlag, static_cast<std::int16_t>(*delta), 0, 0};
    } else if (kind == "move") {
        if (!expectWords(4, "T move DX DY")) return std::nullopt;
        auto dx = parseSigned<std::int32_t>(words[2]);
        auto dy = parseSigned<std::int32_t>(words[3]);
        if (!dx || !dy) {
            error = "DX and DY must be signed 32-bit numbers";
            return std::nullopt;
        }
        event.kind = TraceEvent::Kind::Report;
        event.report = {0, 0, *dx, *dy};
    } else if (kind == "raw") {
        if (!expectWords(6, "T raw FLAGS DELTA DX DY")) return std::nullopt;
        auto flags = parseUnsigned(words[2], 0xFFFF);
        // DELTA as a signed wheel movement, or as the report's raw 16-bit button data.
        auto delta = parseInRange(words[3], -32768, 65535);
        auto dx = parseSigned<std::int32_t>(words[4]);
        auto dy = parseSigned<std::int32_t>(words[5]);
        if (!flags || !delta || !dx || !dy) {
            error =
                "FLAGS must be an unsigned 16-bit number, DELTA a 16-bit number, DX and DY signed 32-bit "
                "numbers";
            return std::nullopt;
        }
        event.kind = TraceEvent::Kind::Report;
        // Both spellings of a wheel movement end as the same value: 65416 wraps to -120 in the
        // signed 16-bit type, and -120 goes through 65416 back to -120.
        event.report = {static_cast<std::uint16_t>(*flags),
                        static_cast<std::int16_t>(static_cast<std::uint16_t>(*delta)), *dx, *dy};
    } else if (kind == "key") {
        if (!expectWords(4, "T key MAKECODE FLAGS")) return std::nullopt;
        auto makeCode = parseUnsigned(words[2], 0xFFFF);
        auto flags = parseUnsigned(words[3], 0xFFFF);
        if (!makeCode || !flags) {
            error = "MAKECODE and FLAGS must be unsigned 16-bit numbers";
            return std::nullopt;
        }
        event.kind = TraceEvent::Kind::Key;
        event.makeCode = static_cast<std::uint16_t>(*makeCode);
        event.keyFlags = static_cast<std::uint16_t>(*flags);
    } else if (kind == "device") {
        // The name is the rest of the line: interface names contain '#' and may contain blanks.
        auto at = line.find_first_not_of(kBlanks);  // the time
        // Skips the time and the kind by position, not by words, to keep the blanks inside the
        // name. In "7 device A B" the kind starts at 2, at moves to 8 and the name starts at 9.
        // The search cannot fail here because two words are known to exist.
        at = line.find_first_not_of(kBlanks, line.find_first_of(kBlanks, at)) + words[1].size();
        const auto nameStart = line.find_first_not_of(kBlanks, at);
        if (nameStart == std::string::npos) {
            error = "expected \"T device NAME\"";
            return std::nullopt;
        }
        // Blanks behind the name are dropped. The search finds something, since the name has at
        // least one character.
        const auto nameEnd = line.find_last_not_of(kBlanks);
        event.kind = TraceEvent::Kind::Device;
        event.device = line.substr(nameStart, nameEnd - nameStart + 1);
    } else {
        error = "unknown event \"" + shownWord(kind) + "\" (wheel, move, raw, key or device)";
        return std::nullopt;
    }
    return event;
}

Simulator::Simulator(const Options& options, std::ostream& out) : options_(options), out_(out) {
    engine_.applyLoadedSettings({.threshold = options.threshold,
                                 .speed = options.speed,
                                 .stop = options.stop,
                                 .enabled = options.enabled});
}

// The clock moves before the engine gets a report, so that timers and run checks due earlier have
// already had their effect. A device line only changes the name for the reports that follow and
// leaves the clock alone.
void Simulator::handle(const TraceEvent& event) {
    switch (event.kind) {
        case TraceEvent::Kind::Nothing:
            return;
        case TraceEvent::Kind::Device:
            device_ = event.device;
            return;
        case TraceEvent::Kind::Key:
            // A run check due at exactly the key's time is held back until the engine has seen the
            // key, so that check already reads the stop signal as the key left it.
            advance(event.timeUs, false);
            engine_.onKeyboardReport(event.makeCode, event.keyFlags);
            return;
        case TraceEvent::Kind::Report:
            advance(event.timeUs, false);
            // The engine gets a working copy, so device_ keeps the trace's spelling for the next
            // report whatever the call does with its argument. Assigning to a member reuses its
            // buffer.
            name_.assign(device_);
            // There is one quiet timer: a report that rearms it replaces the pending expiry, so a
            // burst is evaluated only after the quiet time has passed without another such report.
            if (engine_.onMouseReport(name_, event.report, event.timeUs).rearmQuietTimer)
                quietTimerUs_ = event.timeUs + engine::kQuietTimeUs;
            return;
    }
}

// The flag is needed beside the largest time: a run whose due time has saturated at that value is
// not earlier than it and would otherwise be left over. A burst evaluated here can still start a
// run, which is then played out too.
void Simulator::finish() {
    advance(std::numeric_limits<std::int64_t>::max(), true);
}

// Handles one due item per pass and then looks again, because an expiry can add a run and a check
// can move or remove one. For an event at 1000 with the timer at 1000, a run due at 990 and a tick
// of 8, the order is 990, 998, the timer, and the run waits at 1006.
void Simulator::advance(std::int64_t timeUs, bool everything) {
    for (;;) {
        // The earliest run check; at equal times the run started first goes first.
        ActiveRun* next = nullptr;
        for (ActiveRun& run : runs_)
            if (!next || run.nextUs < next->nextUs) next = &run;
        // Strictly earlier, unlike the timer's comparison: a check due at the event's own time
        // waits until the event has been handled.
        const bool runDue = next && (everything || next->nextUs < timeUs);
        // The quiet timer expires before a report of the same time, and before run checks of the same time.
        const bool timerDue = quietTimerUs_ && (everything || *quietTimerUs_ <= timeUs) &&
                              (!runDue || *quietTimerUs_ <= next->nextUs);
        if (timerDue) {
            expireQuietTimer(*quietTimerUs_);
        } else if (runDue) {
            checkRun(*next);
            // checkRun works on a reference into this vector, so it only marks an ended run with a
            // negative time and the removal happens here, after it has returned.
            std::erase_if(runs_, [](const ActiveRun& r) { return r.nextUs < 0; });
        } else {
            return;
        }
    }
}

void Simulator::expireQuietTimer(std::int64_t atUs) {
    // Cleared before anything else, or advance would find the same expiry due again on its next
    // pass.
    quietTimerUs_.reset();
    const engine::BurstEvaluation e = engine_.onQuietTimer();
    // The trigger is what the rate was compared with: the parameters the evaluation used.
    out_ << "burst " << atUs << " notches=" << e.notches << " elapsed=" << e.elapsedUs
         << " rate=" << (e.rate ? fmt(*e.rate) : "-") << " started=" << (e.run ? "yes" : "no")
         << " trigger=" << fmt(engine_.parameters().load().trigger) << '\n';
    if (!e.run) return;
    ActiveRun run;
    run.request = *e.run;
    // The start check comes the start delay after the run's start time, which leaves room for
    // events in between to stop the run before it begins.
    run.nextUs = addSaturating(e.run->startUs, options_.startDelayUs);
    // Runs beyond the limit are simulated and printed like the others; the plot merely counts
    // them. A run keeps an index into plots_, not a pointer, because the vector may move its
    // elements as it grows.
    if (plots_.size() < kMaxPlottedRuns) {
        run.plot = plots_.size();
        plots_.push_back({run.nextUs, e.run->direction, e.run->velocity, 0.0, {}});
    } else {
        ++runsLeftOut_;
    }
    runs_.push_back(std::move(run));
}

// Returns true when the model gave a reason to end, and tells checkRun to leave without a tick.
// The totals printed are those of the ticks before this check.
bool Simulator::endRun(ActiveRun& run, std::optional<RunEnd> end, std::int64_t atUs) {
    if (!end) return false;
    out_ << "end " << atUs << " reason=" << reasonText(*end) << " ticks=" << run.ticks
         << " notches=" << run.notches << '\n';
    run.nextUs = -1;  // removed by the caller
    return true;
}

// The first call builds the model and makes the start check, later calls make the check after a
// sleep; if the run goes on, each call ends with one tick and the next due time. A run refused at
// the start therefore prints its "run" line and then an "end" line with ticks=0.
void Simulator::checkRun(ActiveRun& run) {
    const std::int64_t at = run.nextUs;
    // Read at the moment of the check, so a stop requested during the start delay or since the
    // last tick counts at once.
    const bool stop = engine_.detector().stopSignal(run.request.runId).requested();
    if (!run.model) {
        run.model.emplace(run.request, engine_.parameters().speedFactor());
        const double minimum = run.model->state().minVelocity;
        // The minimum velocity comes from the model, which does not exist when the plot entry is
        // made, so it is filled in here together with the curve's first point.
        if (run.plot) {
            plots_[*run.plot].minVelocity = minimum;
            plots_[*run.plot].points.push_back({at, run.request.velocity, 0});
        }
        out_ << "run " << at << " direction=" << (run.request.direction == WheelDirection::Up ? "up" : "down")
             << " velocity=" << fmt(run.request.velocity) << " min=" << fmt(minimum) << '\n';
        if (endRun(run, run.model->startCheck(stop), at)) return;
    } else if (endRun(run, run.model->checkAfterSleep(stop), at)) {
        return;
    }

    const engine::TickResult t = run.model->tick(at, engine_.parameters().speedFactor());
    const int delta = engine::notchDelta(run.request.direction);
    if (options_.summary) {
        // Bursts, runs and ends only.
    } else if (t.notches > kFloodNotches) {
        // A tick with very many notches takes one line with a count, which keeps the output
        // bounded; the totals below are the same either way.
        out_ << "notch " << at << ' ' << delta << " count=" << t.notches << '\n';
    } else {
        for (std::int32_t i = 0; i < t.notches; ++i) out_ << "notch " << at << ' ' << delta << '\n';
    }
    ++run.ticks;
    run.notches += t.notches;
    // Points are collected only when a plot was asked for, so a long run does not fill memory for
    // nothing.
    if (options_.svgPath && run.plot)
        plots_[*run.plot].points.push_back({at, run.model->state().velocity, run.notches});
    // Counted from the time the check was due, so ticks are evenly spaced: a check at 25000 with a
    // tick of 8000 is followed by 33000 and 41000.
    run.nextUs = addSaturating(at, options_.tickUs);
}

namespace {

const char* kUsage =
    "usage: kiv-sim [--threshold N] [--speed N] [--stop N] [--enabled N] [--start-delay-us N] [--tick-us N]\n"
    "               [--summary] [--svg FILE.svg] [TRACE | -]\n"
    "Runs the hyper-scroll engine on a virtual clock over a trace of reports (standard input without TRACE "
    "or\n"
    "with -). Settings are unsigned 32-bit numbers, decimal or 0x-hex; --enabled is on only for 1.\n"
    "The panel's sliders give --threshold, --speed and --stop the values 0 to 7 (defaults 0, 3, 4); a value\n"
    "outside them is simulated as given, as the engine would take it from the registry, with a warning.\n"
    "--summary prints bursts, runs and ends only; --svg plots the first runs.\n"
    "Trace lines, times in microseconds, non-decreasing, # starts a comment line:\n"
    "  T wheel DELTA | T move DX DY | T raw FLAGS DELTA DX DY | T key MAKECODE FLAGS | T device NAME\n";

// What went wrong with the system's last call, for a message.
std::string systemReason() {
    // Callers set errno to zero before the operation they report on; otherwise an older failure
    // would appear as the reason. Zero adds nothing to the message.
    return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

bool endsWithSvg(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    // tolower is undefined for negative values, which a plain char can hold, hence the unsigned
    // parameter.
    std::transform(end.begin(), end.end(), end.begin(), [](unsigned char c) { return std::tolower(c); });
    return end == ".svg";
}

// Whether two open or named files are one and the same (the same device and file number).
bool sameFile(const struct stat& a, const struct stat& b) {
    // Comparing names would miss a link or another spelling of the path that leads to the same
    // file.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// The options, or the exit code with the message already written.
struct ParsedOptions {
    std::optional<Options> options;
    // Has a meaning only when options is empty: 0 after the help text, 2 after an error.
    int exitCode = 0;
};

// Stops at the first problem. An option given twice keeps its last value, and the limits on the
// delay and the tick are checked after the loop, on the final values.
ParsedOptions parseOptions(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options options;
    auto fail = [&](const std::string& message) {
        err << "kiv-sim: " << message << '\n' << kUsage;
        return ParsedOptions{std::nullopt, 2};
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string arg = args[i];
        if (arg == "--help" || arg == "-h") {
            out << kUsage;
            return {std::nullopt, 0};
        }
        if (arg == "--summary") {
            options.summary = true;
            continue;
        }
        // A single dash has length one and passes on to the next test, where it is taken as the
        // trace.
        if (arg.size() > 1 && arg[0] == '-' && arg[1] != '-') return fail("unknown option " + shownWord(arg));
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            // Two dashes let a trace name begin with a dash, as in "-- -old.txt". Anything after
            // the trace is refused, options included.
            if (arg == "--" && i + 1 < args.size()) arg = args[++i];
            if (options.tracePath || i + 1 < args.size()) return fail("one trace at most, given last");
            options.tracePath = arg;
            continue;
        }
        std::string value;
        if (const auto eq = arg.find('='); eq != std::string::npos) {
            value = arg.substr(eq + 1);
            arg.resize(eq);
        } else if (i + 1 < args.size()) {
            // The next word is taken whatever it looks like: in "--speed --stop 4" the value is
            // "--stop", which then fails as a number.
            value = args[++i];
        } else {
            return fail(shownWord(arg) + " needs a value");
        }
        if (arg == "--svg") {
            if (!endsWithSvg(value))
                return fail("--svg takes a file name ending in .svg, not \"" + shownWord(value) + "\"");
            options.svgPath = value;
            continue;
        }
        // Every remaining option is an unsigned 32-bit field, so choosing its address lets all of
        // them share one parse and one error message.
        std::uint32_t* target = arg == "--threshold"        ? &options.threshold
                                : arg == "--speed"          ? &options.speed
                                : arg == "--stop"           ? &options.stop
                                : arg == "--enabled"        ? &options.enabled
                                : arg == "--start-delay-us" ? &options.startDelayUs
                                : arg == "--tick-us"        ? &options.tickUs
                                                            : nullptr;
        if (!target) return fail("unknown option " + shownWord(arg));
        const auto number = parseU32(value);
        if (!number)
            return fail(arg + " takes an unsigned 32-bit number, decimal or 0x-hex, not \"" +
                        shownWord(value) + "\"");
        *target = *number;
    }
    if (options.startDelayUs < kMinStartDelayUs)
        return fail("--start-delay-us must be at least " + std::to_string(kMinStartDelayUs) +
                    ": a run cannot start before the quiet time has passed");
    if (options.tickUs < 1) return fail("--tick-us must be at least 1");
    // From here on an absent path means standard input, whether the user gave a dash or nothing.
    if (options.tracePath == "-") options.tracePath.reset();
    return {options, 0};
}

// The plot's file: checked before the run, so that an unwritable name or one that would replace the trace
// is refused at once; written after it. A file that the tool made and could not fill is taken away again.
class SvgOutput {
  public:
    explicit SvgOutput(std::string path) : path_(std::move(path)) {}

    // Refuses the trace's own file and makes sure the plot can be written, without emptying an existing one.
    bool prepare(const std::optional<struct stat>& trace, std::ostream& err) {
        struct stat existing {};
        // Has to be asked before the probe, because opening for appending creates a missing file
        // and the difference would be lost.
        const bool existed = ::stat(path_.c_str(), &existing) == 0;
        if (existed && trace && sameFile(existing, *trace)) {
            err << "kiv-sim: the plot " << shownWord(path_) << " would replace the trace\n";
            return false;
        }
        errno = 0;
        std::FILE* probe = std::fopen(path_.c_str(), "a");
        if (!probe) {
            err << "kiv-sim: cannot write " << shownWord(path_) << systemReason() << '\n';
            return false;
        }
        std::fclose(probe);
        created_ = !existed;
        return true;
    }

    bool write(const Simulator& simulator, const Options& options, std::ostream& err) {
        errno = 0;
        std::ofstream svg(path_, std::ios::trunc);
        if (svg) writeSvg(svg, simulator.plots(), simulator.runsLeftOut(), options);
        // Closing pushes out what is still buffered, so a full disk shows up in the stream's state
        // before the test below.
        if (svg) svg.close();
        if (!svg) {
            err << "kiv-sim: cannot write " << shownWord(path_) << systemReason() << '\n';
            discard();
            return false;
        }
        // The plot is complete and belongs to the user now; a later discard must not remove it.
        created_ = false;
        return true;
    }

    // The run failed: a file that only the check made goes again.
    void discard() {
        if (created_) std::remove(path_.c_str());
        created_ = false;
    }

  private:
    std::string path_;
    bool created_ = false;
};

// A setting the panel cannot write is simulated all the same (the engine clamps nothing), but the user is
// told that no slider position gives it: above 7 the start threshold even runs backwards.
void warnOutsidePanelRange(const Options& options, std::ostream& err) {
    // Only the values that the panel's sliders give are compared. A speed of 8 brings a warning,
    // while --enabled and the two times are not looked at.
    const std::pair<const char*, std::uint32_t> settings[] = {
        {"--threshold", options.threshold}, {"--speed", options.speed}, {"--stop", options.stop}};
    for (const auto& [name, value] : settings)
        if (value > kPanelMaxSetting)
            err << "kiv-sim: warning: " << name << ' ' << value << " is outside the panel's range 0 to "
                << kPanelMaxSetting << "; it is simulated as given, which no slider position gives\n";
}

}  // namespace

// Returns 0 for success or help, 1 when the output or the finished plot cannot be written, and 2
// for bad options, an unusable plot name or a trace that cannot be read or parsed.
int runTool(const std::vector<std::string>& args, std::istream& standardInput, std::ostream& out,
            std::ostream& err, int standardInputFd) {
    const ParsedOptions parsed = parseOptions(args, out, err);
    if (!parsed.options) return parsed.exitCode;
    const Options& options = *parsed.options;
    warnOutsidePanelRange(options, err);

    std::ifstream file;
    std::optional<struct stat> traceFile;
    if (options.tracePath) {
        errno = 0;
        file.open(*options.tracePath);
        struct stat st {};
        if (!file || ::stat(options.tracePath->c_str(), &st) != 0) {
            err << "kiv-sim: cannot read " << shownWord(*options.tracePath) << systemReason() << '\n';
            return 2;
        }
        traceFile = st;
    } else if (struct stat st{}; standardInputFd >= 0 && ::fstat(standardInputFd, &st) == 0) {
        // Covers a redirected trace, so "--svg t.svg < t.svg" is refused as well. With no
        // descriptor, or one that cannot be examined, traceFile stays empty and prepare leaves out
        // the comparison.
        traceFile = st;
    }
    std::istream& trace = options.tracePath ? static_cast<std::istream&>(file) : standardInput;

    std::optional<SvgOutput> svg;
    if (options.svgPath) {
        svg.emplace(*options.svgPath);
        if (!svg->prepare(traceFile, err)) return 2;
    }
    // Output that cannot be written ends the run at once, with the reason.
    auto outputFailed = [&] {
        err << "kiv-sim: cannot write the output" << systemReason() << '\n';
        if (svg) svg->discard();
        return 1;
    };

    Simulator simulator(options, out);
    // This table serves the warnings only; the simulator gets the device's event either way.
    engine::ProfileTable profiles;
    profiles.addProfile(engine::supportedMouseProfile());
    std::int64_t lastUs = 0;
    constexpr std::size_t kOtherDevicesNamed = 3;
    std::size_t otherDeviceLines = 0;
    std::string line;
    errno = 0;
    for (std::size_t number = 1; std::getline(trace, line); ++number) {
        std::string error;
        const auto event = parseTraceLine(line, error);
        // Equal times are accepted. Blank and comment lines stay out of the comparison and do not
        // move lastUs, as they carry no time.
        if (event && event->kind != TraceEvent::Kind::Nothing && event->timeUs < lastUs)
            error = "times must not decrease (" + std::to_string(event->timeUs) + " after " +
                    std::to_string(lastUs) + ")";
        if (!event || !error.empty()) {
            // Results of the earlier lines go out first, so they stand before the message when
            // both streams lead to the same terminal.
            out.flush();
            err << "kiv-sim: line " << number << ": " << error << '\n';
            if (svg) svg->discard();
            return 2;
        }
        if (event->kind != TraceEvent::Kind::Nothing) lastUs = event->timeUs;
        // Matching works on a copy, which leaves the event's own name as written for the warning
        // and the simulator.
        if (std::string name = event->device;
            event->kind == TraceEvent::Kind::Device && !profiles.matchDevice(name)) {
            // The first few are named; a trace of many only counts the rest, so the warnings stay readable.
            if (++otherDeviceLines <= kOtherDevicesNamed)
                err << "kiv-sim: line " << number << ": the device \"" << shownWord(event->device)
                    << "\" is not the supported mouse (VID_0B7C&PID_4E31); its reports are ignored\n";
        }
        simulator.handle(*event);
        if (!out) return outputFailed();
    }
    // The loop ends alike at the end of the trace and on a read error; only the bad state tells
    // them apart.
    if (trace.bad()) {
        err << "kiv-sim: the trace could not be read" << systemReason() << '\n';
        if (svg) svg->discard();
        return 2;
    }
    if (otherDeviceLines > kOtherDevicesNamed) {
        const std::size_t more = otherDeviceLines - kOtherDevicesNamed;
        err << "kiv-sim: " << more << (more == 1 ? " more line names" : " more lines name")
            << " a device that is not the supported mouse; their reports are ignored too\n";
    }
    // The last burst is usually still waiting for its quiet timer when the trace ends, and runs
    // may be under way.
    simulator.finish();
    // Forces buffered text out so that a failed write is noticed; the plot is written only once
    // the text has gone through.
    if (!out.flush()) return outputFailed();
    if (svg && !svg->write(simulator, options, err)) return 1;
    return 0;
}

}  // namespace kiv::sim
