// xflick (tests only, never shipped): wheel clicks on the X display at exact times, for the Wine tests of
// real flicks. Wine can start a Unix program but neither wait for it nor read its output, so everything it
// did goes into a record file that the test reads back through Wine's Z: drive.
//
// Each click is a press and a release of one pointer button through XTest, flushed to the X server at its
// due time on CLOCK_MONOTONIC (clock_nanosleep to an absolute time, so that no lateness adds up from click
// to click). Optionally one process of a Wine prefix is stopped (SIGSTOP) before the first click or a given
// time after the last, and continued (SIGCONT) a given time after the last: a machine that did not schedule
// the program for a while, on the whole road of its input.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr char kUsage[] =
    "usage: xflick --out FILE [--button 4|5] [--clicks N] [--spacing-us US] [--delay-us US]\n"
    "              [--stop MARKER [--wineprefix DIR] [--stop-after-us US] --continue-after-us US]\n"
    "Clicks an X pointer button N times through XTest on $DISPLAY, each press and release flushed at its\n"
    "due time on CLOCK_MONOTONIC, and writes what it did to FILE.\n"
    "  --out FILE              the record; refused when FILE exists, written whole or not at all\n"
    "  --button B              4 (wheel up) or 5 (wheel down); 5 when not given\n"
    "  --clicks N              1 to 1000; 3 when not given\n"
    "  --spacing-us US         from one click's due time to the next; 8000 when not given\n"
    "  --delay-us US           from the start (or the stop) to the first click; 50000 when not given\n"
    "  --stop MARKER           stop (SIGSTOP) the one process that has MARKER as an argument of its command\n"
    "                          line and runs in the Wine prefix DIR; nothing is stopped unless exactly one "
    "does\n"
    "  --wineprefix DIR        the prefix of that process; $WINEPREFIX when not given\n"
    "  --stop-after-us US      stop it US after the last click's due time; before the first when not given\n"
    "  --continue-after-us US  continue (SIGCONT) it US after the last click's due time; needed with --stop\n"
    "  -h, --help              this text\n"
    "The record, one line each, times in nanoseconds: \"clocks monotonic=T monotonic_raw=T boottime=T\" "
    "(read at\n"
    "the start), \"stop pid=P at=T\", \"click I due=T sent=T sent_raw=T\" (sent: on CLOCK_MONOTONIC once "
    "the\n"
    "click was flushed; sent_raw: the same on CLOCK_MONOTONIC_RAW), \"continue pid=P at=T\", last \"done\"; "
    "or\n"
    "\"error TEXT\" when it failed after reading its command line. Exit code 0; 1 when it failed; 2 for a\n"
    "malformed command line.\n";

constexpr std::int64_t kMaxMicros = 60'000'000;  // a minute: no test waits longer for its clicks

struct Options {
    std::string out;
    unsigned button = 5;
    int clicks = 3;
    std::int64_t spacingUs = 8000;
    std::int64_t delayUs = 50000;
    std::optional<std::string> stopMarker;
    std::optional<std::string> winePrefix;
    std::optional<std::int64_t> stopAfterUs;
    std::optional<std::int64_t> continueAfterUs;
};

int usageError(const std::string& problem) {
    std::fprintf(stderr, "xflick: %s\n%s", problem.c_str(), kUsage);
    return 2;
}

std::optional<std::int64_t> number(std::string_view text, std::int64_t low, std::int64_t high) {
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size() || value < low ||
        value > high)
        return std::nullopt;
    return value;
}

// The command line; a message when it is malformed.
std::optional<std::string> parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&]() -> std::optional<std::string_view> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string_view(argv[++i]);
        };
        auto micros = [&](std::optional<std::int64_t>& into) -> std::optional<std::string> {
            const auto text = value();
            if (!text) return std::string(arg) + " needs a value";
            into = number(*text, 0, kMaxMicros);
            if (!into)
                return std::string(arg) + " takes 0 to " + std::to_string(kMaxMicros) + " microseconds";
            return std::nullopt;
        };
        std::optional<std::int64_t> n;
        if (arg == "--out") {
            const auto text = value();
            if (!text || text->empty()) return "--out needs a file";
            o.out = *text;
        } else if (arg == "--button") {
            const auto text = value();
            if (!text || !(n = number(*text, 4, 5))) return "--button takes 4 or 5";
            o.button = static_cast<unsigned>(*n);
        } else if (arg == "--clicks") {
            const auto text = value();
            if (!text || !(n = number(*text, 1, 1000))) return "--clicks takes 1 to 1000";
            o.clicks = static_cast<int>(*n);
        } else if (arg == "--spacing-us") {
            if (auto problem = micros(n)) return problem;
            o.spacingUs = *n;
        } else if (arg == "--delay-us") {
            if (auto problem = micros(n)) return problem;
            o.delayUs = *n;
        } else if (arg == "--stop") {
            const auto text = value();
            if (!text || text->empty()) return "--stop needs a marker";
            o.stopMarker = std::string(*text);
        } else if (arg == "--wineprefix") {
            const auto text = value();
            if (!text || text->empty()) return "--wineprefix needs a folder";
            o.winePrefix = std::string(*text);
        } else if (arg == "--stop-after-us") {
            if (auto problem = micros(o.stopAfterUs)) return problem;
        } else if (arg == "--continue-after-us") {
            if (auto problem = micros(o.continueAfterUs)) return problem;
        } else {
            return "unknown argument \"" + std::string(arg) + "\"";
        }
    }
    if (o.out.empty()) return "--out FILE is needed";
    if (!o.stopMarker && (o.winePrefix || o.stopAfterUs || o.continueAfterUs))
        return "--wineprefix, --stop-after-us and --continue-after-us go with --stop";
    if (o.stopMarker && !o.continueAfterUs) return "--stop needs --continue-after-us";
    if (o.stopAfterUs && *o.stopAfterUs >= *o.continueAfterUs)
        return "--stop-after-us must come before --continue-after-us";
    if (o.stopMarker && !o.winePrefix) {
        const char* prefix = std::getenv("WINEPREFIX");
        if (!prefix || !*prefix) return "--stop needs --wineprefix or WINEPREFIX";
        o.winePrefix = std::string(prefix);
    }
    return std::nullopt;
}

std::int64_t nanosOn(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

std::int64_t monotonicNanos() {
    return nanosOn(CLOCK_MONOTONIC);
}

void sleepUntil(std::int64_t dueNs) {
    timespec due{static_cast<time_t>(dueNs / 1'000'000'000), static_cast<long>(dueNs % 1'000'000'000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &due, nullptr) == EINTR) {
    }
}

// A wake-up from a sleep comes up to a few hundred microseconds late, more on a busy machine: the sleep ends
// that much early and the rest is waited out on the clock.
constexpr std::int64_t kSpinNs = 300'000;

void clickAt(std::int64_t dueNs) {
    sleepUntil(dueNs - kSpinNs);
    while (monotonicNanos() < dueNs) {
    }
}

// The whole of a /proc file, or what could be read of it: a process may end while it is read, and then its
// files fail with ESRCH (which a stream would throw for).
std::string readWhole(const std::string& path) {
    std::string text;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return text;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n > 0) {
            text.append(buffer, static_cast<std::size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    close(fd);
    return text;
}

// The NUL-separated strings of a /proc file.
std::vector<std::string_view> fields(std::string_view text) {
    std::vector<std::string_view> out;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        if (end > 0) out.push_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return out;
}

// The processes other than this one with marker as an argument and WINEPREFIX=prefix in their environment.
std::vector<pid_t> processesWith(const std::string& marker, const std::string& prefix) {
    std::vector<pid_t> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    const std::string wantPrefix = "WINEPREFIX=" + prefix;
    while (const dirent* entry = readdir(proc)) {
        const auto pid = number(entry->d_name, 1, INT32_MAX);
        if (!pid || *pid == getpid()) continue;
        const std::string base = std::string("/proc/") + entry->d_name;
        const std::string cmdline = readWhole(base + "/cmdline");
        bool marked = false;
        for (std::string_view arg : fields(cmdline)) marked = marked || arg == marker;
        if (!marked) continue;
        const std::string environ = readWhole(base + "/environ");
        bool inPrefix = false;
        for (std::string_view var : fields(environ)) inPrefix = inPrefix || var == wantPrefix;
        if (inPrefix) found.push_back(static_cast<pid_t>(*pid));
    }
    closedir(proc);
    return found;
}

// Whether every thread of the process is stopped ('T' in its stat line) or gone.
bool allThreadsStopped(pid_t pid) {
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    DIR* dir = opendir(tasks.c_str());
    if (!dir) return false;
    bool stopped = true;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.') continue;
        const std::string stat = readWhole(tasks + "/" + entry->d_name + "/stat");
        const std::size_t close = stat.rfind(')');
        if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'T' &&
            stat[close + 2] != 't')
            stopped = false;
    }
    closedir(dir);
    return stopped;
}

// The stopped process, continued should this program be ended before it continues it itself.
volatile sig_atomic_t stoppedPid = 0;

extern "C" void continueAndEnd(int signal) {
    if (stoppedPid > 0) kill(static_cast<pid_t>(stoppedPid), SIGCONT);
    _exit(128 + signal);
}

class Record {
  public:
    void line(const std::string& text) { text_ << text << '\n'; }
    std::string text() const { return text_.str(); }

  private:
    std::ostringstream text_;
};

// Writes the record beside its place and links it there, so that a reader never sees part of it and an
// existing file is never replaced. A message when it failed.
std::optional<std::string> writeRecord(const std::string& path, const std::string& text) {
    const std::string partial = path + ".partial-" + std::to_string(getpid());
    const int fd = open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return "cannot write " + partial + ": " + std::strerror(errno);
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t n = write(fd, text.data() + written, text.size() - written);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const std::string problem = "cannot write " + partial + ": " + std::strerror(errno);
            close(fd);
            unlink(partial.c_str());
            return problem;
        }
        written += static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) {
        const std::string problem = "cannot write " + partial + ": " + std::strerror(errno);
        unlink(partial.c_str());
        return problem;
    }
    const int linked = link(partial.c_str(), path.c_str());
    const int linkError = errno;
    unlink(partial.c_str());
    if (linked != 0) {
        if (linkError == EEXIST) return path + " exists; not overwritten";
        return "cannot write " + path + ": " + std::strerror(linkError);
    }
    return std::nullopt;
}

// Ends with the record of a failure, which the waiting test reads at once.
int fail(const Options& o, Record& record, const std::string& problem) {
    std::fprintf(stderr, "xflick: %s\n", problem.c_str());
    record.line("error " + problem);
    if (auto writeProblem = writeRecord(o.out, record.text()))
        std::fprintf(stderr, "xflick: %s\n", writeProblem->c_str());
    return 1;
}

std::string at(const char* what, pid_t pid, std::int64_t ns) {
    return std::string(what) + " pid=" + std::to_string(pid) + " at=" + std::to_string(ns);
}

int run(const Options& o) {
    Record record;
    // The kernel may defer a timer's expiry by the thread's slack (50 us by default) to batch wake-ups.
    prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    struct stat existing {};
    if (lstat(o.out.c_str(), &existing) == 0) {
        std::fprintf(stderr, "xflick: %s exists; not overwritten\n", o.out.c_str());
        return 1;
    }
    const std::int64_t startMono = nanosOn(CLOCK_MONOTONIC), startRaw = nanosOn(CLOCK_MONOTONIC_RAW),
                       startBoot = nanosOn(CLOCK_BOOTTIME);
    record.line("clocks monotonic=" + std::to_string(startMono) +
                " monotonic_raw=" + std::to_string(startRaw) + " boottime=" + std::to_string(startBoot));

    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return fail(o, record, "cannot open the X display \"" + std::string(XDisplayName(nullptr)) + "\"");
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display, &eventBase, &errorBase, &major, &minor)) {
        XCloseDisplay(display);
        return fail(o, record, "the X display has no XTest extension");
    }

    pid_t target = 0;
    if (o.stopMarker) {
        const std::vector<pid_t> found = processesWith(*o.stopMarker, *o.winePrefix);
        if (found.size() != 1) {
            std::string pids;
            for (pid_t pid : found) pids += " " + std::to_string(pid);
            XCloseDisplay(display);
            return fail(o, record,
                        std::to_string(found.size()) + " processes have the argument \"" + *o.stopMarker +
                            "\" in the Wine prefix " + *o.winePrefix + (pids.empty() ? "" : ":" + pids) +
                            "; none was stopped");
        }
        target = found.front();
        struct sigaction action {};
        action.sa_handler = &continueAndEnd;
        for (int signal : {SIGINT, SIGTERM, SIGHUP}) sigaction(signal, &action, nullptr);
    }

    auto stop = [&]() -> std::optional<std::string> {
        stoppedPid = target;
        if (kill(target, SIGSTOP) != 0)
            return "cannot stop " + std::to_string(target) + ": " + std::strerror(errno);
        // A signal reaches every thread in turn; the stop counts once all of them are still.
        const std::int64_t deadline = monotonicNanos() + 1'000'000'000;
        while (!allThreadsStopped(target)) {
            if (monotonicNanos() > deadline) return "process " + std::to_string(target) + " did not stop";
            sleepUntil(monotonicNanos() + 100'000);
        }
        record.line(at("stop", target, monotonicNanos()));
        return std::nullopt;
    };
    auto resume = [&]() -> std::optional<std::string> {
        const int sent = kill(target, SIGCONT);
        const std::int64_t now = monotonicNanos();
        stoppedPid = 0;
        if (sent != 0) return "cannot continue " + std::to_string(target) + ": " + std::strerror(errno);
        record.line(at("continue", target, now));
        return std::nullopt;
    };
    auto failContinued = [&](const std::string& problem) {
        if (stoppedPid > 0) (void)resume();
        XCloseDisplay(display);
        return fail(o, record, problem);
    };

    if (o.stopMarker && !o.stopAfterUs)
        if (auto problem = stop()) return failContinued(*problem);
    const std::int64_t firstDue = monotonicNanos() + o.delayUs * 1000;
    const std::int64_t lastDue = firstDue + (o.clicks - 1) * o.spacingUs * 1000;
    for (int i = 0; i < o.clicks; ++i) {
        const std::int64_t due = firstDue + i * o.spacingUs * 1000;
        clickAt(due);
        const bool pressed = XTestFakeButtonEvent(display, o.button, True, CurrentTime) != 0;
        const bool released = XTestFakeButtonEvent(display, o.button, False, CurrentTime) != 0;
        XFlush(display);
        const std::int64_t sent = monotonicNanos(), sentRaw = nanosOn(CLOCK_MONOTONIC_RAW);
        if (!pressed || !released) return failContinued("XTest refused click " + std::to_string(i + 1));
        record.line("click " + std::to_string(i + 1) + " due=" + std::to_string(due) +
                    " sent=" + std::to_string(sent) + " sent_raw=" + std::to_string(sentRaw));
    }
    if (o.stopMarker) {
        if (o.stopAfterUs) {
            sleepUntil(lastDue + *o.stopAfterUs * 1000);
            if (auto problem = stop()) return failContinued(*problem);
        }
        sleepUntil(lastDue + *o.continueAfterUs * 1000);
        if (auto problem = resume()) return failContinued(*problem);
    }
    // The clicks are with the server once it has answered a round trip.
    XSync(display, False);
    XCloseDisplay(display);
    record.line("done");
    if (auto problem = writeRecord(o.out, record.text())) {
        std::fprintf(stderr, "xflick: %s\n", problem->c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "-h" || arg == "--help") {
            std::fputs(kUsage, stdout);
            return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
        }
    }
    Options options;
    if (auto problem = parse(argc, argv, options)) return usageError(*problem);
    return run(options);
}
