#include "tilt_probe.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "tilt_delivery.h"

namespace kiv::tilt {

namespace {

// printf-style text appended to out.
[[gnu::format(printf, 2, 3)]] void append(std::string& out, const char* format, ...) {
    char line[512];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0) out.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
}

// The system's view as of one reading of the cursor: every look of the delivery, and the text the answer is
// printed with, speak of the same point while the user moves the mouse.
class HeldCursorView final : public ForwardingView {
  public:
    HeldCursorView(WindowView& view, Point cursor) noexcept : ForwardingView(view), cursor_(cursor) {}

    Point cursorPos() override { return cursor_; }

  private:
    const Point cursor_;
};

std::string handle(WindowId window) {
    std::string text;
    append(text, "0x%08" PRIXPTR, window);
    return text;
}

// A window as the user sees it in the output: handle and class, and for the desktop window what it is.
std::string named(WindowView& view, WindowId window) {
    if (window == kNoWindow) return "none";
    ClassNameBuffer buffer;
    const std::string_view className = view.className(window, buffer);
    std::string text = handle(window);
    text += " \"";
    text += className;
    text += '"';
    if (className == "#32769") text += " (the desktop)";
    return text;
}

std::string parentsOf(WindowView& view, WindowId window) {
    constexpr int kMostParents = 16;
    std::string text;
    WindowId p = view.parent(window);
    for (int i = 0; p != kNoWindow && i < kMostParents; ++i, p = view.parent(p)) {
        if (!text.empty()) text += " < ";
        text += named(view, p);
    }
    return text.empty() ? "none" : text;
}

const char* codeName(ScrollCode code) {
    switch (code) {
        case ScrollCode::LineLeft:
            return "SB_LINELEFT";
        case ScrollCode::LineRight:
            return "SB_LINERIGHT";
        case ScrollCode::PageLeft:
            return "SB_PAGELEFT";
        case ScrollCode::PageRight:
            return "SB_PAGERIGHT";
        case ScrollCode::EndScroll:
            return "SB_ENDSCROLL";
    }
    return "?";
}

const char* reason(TiltRule rule) {
    switch (rule) {
        case TiltRule::FocusScrolls:
            return "the focus window has WS_HSCROLL";
        case TiltRule::XpsViewerKey:
            return "an XPS viewer's focus window";
        case TiltRule::OperaKey:
            return "an \"OperaWindowClass\" focus window";
        case TiltRule::SweepAtl:
            return "an \"ATL:2E8543C0\" in the sweep";
        case TiltRule::SweepInternetExplorer:
            return "an \"Internet Explorer_Server\" in the sweep";
        case TiltRule::SweepNotifySinkBar:
            return "a horizontal \"ScrollBar\" under a \"CtrlNotifySink\"";
        case TiltRule::SweepBarToParents:
            return "a horizontal bar in the sweep";
        case TiltRule::OisCollection:
            return "an \"OIS Collection Window\" under the cursor: the first or the last bar";
        case TiltRule::TreeView:
            return "a \"SysTreeView32\" under the cursor";
        case TiltRule::MdiClient:
            return "an \"MDIClient\" under the cursor";
        case TiltRule::CornerDialog:
            return "a \"#32770\" below the focus window's corner";
        case TiltRule::CornerNuiScrollbar:
            return "an \"NUIScrollbar\" below the focus window's corner";
        case TiltRule::PublisherPage:
            return "an \"MSPPage\" under the cursor, lParam the window below its corner";
    }
    return "?";
}

const TiltAction* firstTap(const std::vector<TiltAction>& actions) {
    const auto tap = std::find_if(actions.begin(), actions.end(),
                                  [](const TiltAction& a) { return a.kind == TiltAction::Kind::Key; });
    return tap == actions.end() ? nullptr : &*tap;
}

const char* keyName(ArrowKey key) {
    return key == ArrowKey::Right ? "right" : "left";
}

void describeRule(std::string& out, const TiltOutcome& outcome, const std::vector<TiltAction>& actions) {
    // A key tap comes before the scroll rules and does not end the delivery: it is named first.
    if (const TiltAction* tap = firstTap(actions)) {
        append(out, "rule: %s: the %s arrow key is tapped; ", reason(tap->rule), keyName(tap->key));
        if (outcome.path == TiltPath::NoRule)
            out += "no scroll rule matches, so no scroll message is sent\n";
        else if (outcome.path == TiltPath::PageUnderCursor)
            out += "then \"MSPPage\" under the cursor: the focus window is scrolled\n";
        else
            out += "then the scroll rules\n";
        return;
    }
    switch (outcome.path) {
        case TiltPath::BlockedUnderCursor:
            out +=
                "rule: list views, tab controls, status bars and dialog boxes under the cursor get nothing\n";
            return;
        case TiltPath::OwnThread:
            out += "rule: the window belongs to the engine's own thread: nothing is sent\n";
            return;
        case TiltPath::JoinFailed:
            out += "rule: the input of the window's thread cannot be joined: nothing is sent\n";
            return;
        case TiltPath::NoFocus:
            out += "rule: that thread has no focus window: nothing is sent\n";
            return;
        case TiltPath::BlockedFocus:
            out += "rule: edit boxes and list views as the focus window get nothing\n";
            return;
        case TiltPath::FocusScrolls:
            out += "rule: the focus window has WS_HSCROLL: it is scrolled\n";
            return;
        case TiltPath::PublisherPath:
            out +=
                "rule: \"MSWinPub\" focus window: the sweep of its parent's descendants, the window under "
                "the "
                "cursor, the window below the focus window's corner\n";
            return;
        case TiltPath::PageUnderCursor:
            out += "rule: \"MSPPage\" under the cursor: the focus window is scrolled\n";
            return;
        case TiltPath::NoRule:
            out += "rule: no rule matches: nothing is sent\n";
            return;
    }
}

bool sameMessage(const TiltAction& a, const TiltAction& b) {
    return a.kind == TiltAction::Kind::Scroll && b.kind == TiltAction::Kind::Scroll && a.target == b.target &&
           a.lParam == b.lParam && a.rule == b.rule;
}

// The paths on which a rule would post scroll messages, given a repeat count above 0.
bool scrollsByRule(TiltPath path) {
    return path == TiltPath::FocusScrolls || path == TiltPath::PublisherPath ||
           path == TiltPath::PageUnderCursor;
}

// What the engine's state does to the dry run: it tells what the running engine would do.
void describeEngine(std::string& out, EngineState engine) {
    constexpr const char* kOther =
        "another mouse program's window (class \"PLX4E08_MOUSE_HSCROLL\", title \"PLX4E08_MOUSE\") is open";
    constexpr const char* kWhatToDo =
        "the two do not work together: quit that program, then start KivTilt.exe (or the suite with "
        "KivStart.exe)";
    if (engine.running && !engine.otherMouseProgram) {
        out += "tilt engine: KivTilt is running\n";
    } else if (engine.running) {
        append(out,
               "tilt engine: KivTilt is running, but %s, so it ends itself at the next tilt and sends "
               "nothing for it; %s\n",
               kOther, kWhatToDo);
    } else if (engine.otherMouseProgram) {
        append(out,
               "tilt engine: KivTilt is not running, and %s, at which KivTilt ends itself at its first "
               "tilt; %s\n",
               kOther, kWhatToDo);
    } else {
        out +=
            "tilt engine: KivTilt is not running, so a tilt sends nothing beyond the system's own "
            "horizontal-wheel message; start KivTilt.exe (or the suite with KivStart.exe) from the suite's "
            "folder\n";
    }
}

// How the answer speaks of a tilt: of one now, or of one the running engine would handle.
const char* tiltNow(EngineState engine) {
    if (!engine.running) return "with KivTilt running, a tilt to the right would";
    if (engine.otherMouseProgram)
        return "without the other mouse program's window, a tilt to the right would";
    return "a tilt to the right would";
}

constexpr char kSystemMessage[] =
    "the program still gets the system's own horizontal-wheel message "
    "(WM_MOUSEHWHEEL)";

// The actions one per line; a run of the same message, or of the same pair of messages, as one line.
void describeActions(std::string& out, WindowView& view, const std::vector<TiltAction>& actions,
                     EngineState engine) {
    if (actions.empty()) {
        append(out, "%s send nothing; %s\n", tiltNow(engine), kSystemMessage);
        return;
    }
    append(out, "%s:\n", tiltNow(engine));
    for (std::size_t i = 0; i < actions.size();) {
        const TiltAction& a = actions[i];
        if (a.kind == TiltAction::Kind::Key) {
            append(out, "  tap the %s arrow key (%s)\n", keyName(a.key), reason(a.rule));
            ++i;
            continue;
        }
        std::size_t unit = 1;
        std::size_t repeats = 1;
        while (i + repeats < actions.size() && actions[i + repeats] == a) ++repeats;
        if (repeats == 1 && i + 1 < actions.size() && sameMessage(a, actions[i + 1]) &&
            actions[i + 1].code != a.code) {
            unit = 2;
            while (i + 2 * repeats + 1 < actions.size() && actions[i + 2 * repeats] == a &&
                   actions[i + 2 * repeats + 1] == actions[i + 1])
                ++repeats;
        }
        std::string codes = codeName(a.code);
        if (unit == 2) codes = codes + " then " + codeName(actions[i + 1].code);
        const std::string lParam = a.lParam == kNoWindow ? std::string("0") : handle(a.lParam);
        append(out, "  post %llu x WM_HSCROLL %s to %s, lParam %s (%s)\n",
               static_cast<unsigned long long>(repeats), codes.c_str(), named(view, a.target).c_str(),
               lParam.c_str(), reason(a.rule));
        i += unit * repeats;
    }
    if (std::none_of(actions.begin(), actions.end(),
                     [](const TiltAction& a) { return a.kind == TiltAction::Kind::Scroll; }))
        append(out, "  and no scroll message: %s\n", kSystemMessage);
}

}  // namespace

std::optional<ProbeOptions> parseProbeArguments(std::span<const std::string_view> arguments) {
    ProbeOptions options;
    if (arguments.empty()) return options;
    if (arguments.size() > 1) return std::nullopt;
    if (arguments[0] == "--watch")
        options.watch = true;
    else if (arguments[0] == "--help")
        options.help = true;
    else
        return std::nullopt;
    return options;
}

std::string probeArgumentsError(std::span<const std::string_view> arguments) {
    if (arguments.empty()) return {};
    // The first argument alone is understood when it is an option: then the second is the one too many.
    const std::span<const std::string_view> first = arguments.first(1);
    if (parseProbeArguments(first)) {
        if (arguments.size() < 2) return {};
        return "tiltprobe: one argument at most: \"" + std::string(arguments[1]) + "\" after \"" +
               std::string(arguments[0]) + "\" is one too many\n";
    }
    return "tiltprobe: unknown argument \"" + std::string(arguments[0]) + "\"\n";
}

ProbeAnswer probeTilt(WindowView& system, std::int32_t repeatCount, EngineState engine) {
    ProbeAnswer probe;
    describeEngine(probe.engine, engine);
    const Point cursor = system.cursorPos();
    HeldCursorView view(system, cursor);
    append(probe.cursor, "cursor at (%d, %d); horizontal scroll characters: %d\n", cursor.x, cursor.y,
           repeatCount);

    DeliveryState state;
    ActionList dryRun;
    const TiltOutcome outcome = deliverTilt(TiltDirection::Right, repeatCount, state, view, dryRun);

    std::string& out = probe.answer;
    if (outcome.underCursor == kNoWindow) {
        out += "window under the cursor: none\n";
    } else {
        append(out, "window under the cursor: %s, thread %u\n", named(view, outcome.underCursor).c_str(),
               static_cast<unsigned>(view.threadOf(outcome.underCursor)));
        append(out, "  parents: %s\n", parentsOf(view, outcome.underCursor).c_str());
    }
    switch (outcome.path) {
        case TiltPath::BlockedUnderCursor:
            out += "focus window of that thread: not looked up\n";
            break;
        case TiltPath::JoinFailed:
            out += "focus window of that thread: unknown\n";
            break;
        case TiltPath::NoFocus:
            out += "focus window of that thread: none\n";
            break;
        default:
            append(out, "focus window of that thread: %s, style 0x%08X\n", named(view, outcome.focus).c_str(),
                   static_cast<unsigned>(view.style(outcome.focus)));
            append(out, "  parents: %s\n", parentsOf(view, outcome.focus).c_str());
            break;
    }
    describeRule(out, outcome, dryRun.actions);
    if (repeatCount <= 0 && scrollsByRule(outcome.path))
        append(
            out,
            "  the system's horizontal scroll setting is %d characters, so the rule sends no scroll message: "
            "set \"Horizontal Scrolling\" (Mouse settings, Wheel) to 1 or more\n",
            repeatCount);
    if (outcome.path == TiltPath::PublisherPath) {
        out += "  bars under an \"OIS Collection Window\": ";
        if (state.firstBar == kNoWindow)
            out += "none";
        else
            out += "first " + handle(state.firstBar);
        if (state.lastBar != kNoWindow)
            append(out, ", last %s (top %d)", handle(state.lastBar).c_str(),
                   static_cast<int>(state.lastBarTop));
        // The running engine keeps its first bar from tilts before this one.
        out +=
            " (from a fresh start: the engine keeps the first bar of an earlier tilt until a tilt over an "
            "\"OIS Collection Window\", so its first bar can differ)\n";
    }
    describeActions(out, view, dryRun.actions, engine);
    return probe;
}

bool ProbeWatch::changed(const ProbeAnswer& answer) {
    std::string told = answer.engine + answer.answer;
    if (last_ && *last_ == told) return false;
    last_ = std::move(told);
    return true;
}

}  // namespace kiv::tilt
