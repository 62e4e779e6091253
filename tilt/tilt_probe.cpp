/*
 * Turns one dry run of the tilt delivery into the words tiltprobe prints. probeTilt freezes the
 * cursor position, lets deliverTilt work against that view with a fresh state and an ActionList in
 * place of the real actions, and only then writes the answer, because the text is built from the
 * outcome, the state and the recorded actions the run leaves behind. The helpers append to one
 * string in reading order: windows, focus, rule, bars, actions. ProbeWatch compares finished
 * answers, and the argument functions decide beforehand what the program was asked to do.
 */
#include "tilt_probe.h"

#include <algorithm>
#include <cinttypes>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "probe_texts.h"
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
    // vsnprintf returns the length the whole text would have had: for 600 characters n is 600,
    // though only 511 and the terminator fit in line. The min keeps the append inside the buffer,
    // so a longer piece is cut at 511; a negative n, a formatting error, adds nothing.
    if (n > 0) out.append(line, std::min<std::size_t>(static_cast<std::size_t>(n), sizeof line - 1));
}

// The system's view as of one reading of the cursor: every look of the delivery, and the text the answer is
// printed with, speak of the same point while the user moves the mouse.
class HeldCursorView final : public ForwardingView {
  public:
    HeldCursorView(WindowView& view, Point cursor) noexcept : ForwardingView(view), cursor_(cursor) {}

    // Only the cursor is frozen. The other queries still reach the wrapped view live, so windows
    // can open, close or move during a run.
    Point cursorPos() override { return cursor_; }

  private:
    const Point cursor_;
};

// Pads to at least eight upper-case hex digits, so 0x1A2B prints as 0x00001A2B; a wider handle
// keeps all its digits.
std::string handle(WindowId window) {
    std::string text;
    append(text, "0x%08" PRIXPTR, window);
    return text;
}

// A window as the user sees it in the output: handle and class, and for the desktop window what it is.
std::string named(const ProbeTexts& t, WindowView& view, WindowId window) {
    if (window == kNoWindow) return t.none;
    // className may point into this local buffer, so its characters are copied into text before
    // the function returns.
    ClassNameBuffer buffer;
    const std::string_view className = view.className(window, buffer);
    std::string text = handle(window);
    text += " \"";
    text += className;
    text += '"';
    if (className == "#32769") text += t.theDesktop;
    return text;
}

// Lists the chain from the nearest parent outwards, as "A < B" where B is the parent of A. A
// window without a parent gives the text for none.
std::string parentsOf(const ProbeTexts& t, WindowView& view, WindowId window) {
    // Each link is a fresh query of a live system, so nothing promises that the chain ends; the
    // cap stops the walk after 16 names.
    constexpr int kMostParents = 16;
    std::string text;
    WindowId p = view.parent(window);
    for (int i = 0; p != kNoWindow && i < kMostParents; ++i, p = view.parent(p)) {
        if (!text.empty()) text += " < ";
        text += named(t, view, p);
    }
    return text.empty() ? t.none : text;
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
    // Reached only by a value outside the enumeration. Callers pass the result to string
    // functions, so it must not be null.
    return "?";
}

// The switch has no default label, so a compiler that warns about unhandled enumerators can point
// to a rule added without its text.
const char* reason(const ProbeTexts& t, TiltRule rule) {
    switch (rule) {
        case TiltRule::FocusScrolls:
            return t.becauseFocusScrolls;
        case TiltRule::XpsViewerKey:
            return t.becauseXpsViewer;
        case TiltRule::OperaKey:
            return t.becauseOpera;
        case TiltRule::SweepAtl:
            return t.becauseSweepAtl;
        case TiltRule::SweepInternetExplorer:
            return t.becauseSweepInternetExplorer;
        case TiltRule::SweepNotifySinkBar:
            return t.becauseSweepNotifySinkBar;
        case TiltRule::SweepBarToParents:
            return t.becauseSweepBar;
        case TiltRule::OisCollection:
            return t.becauseOisCollection;
        case TiltRule::TreeView:
            return t.becauseTreeView;
        case TiltRule::MdiClient:
            return t.becauseMdiClient;
        case TiltRule::CornerDialog:
            return t.becauseCornerDialog;
        case TiltRule::CornerNuiScrollbar:
            return t.becauseCornerNuiScrollbar;
        case TiltRule::PublisherPage:
            return t.becausePublisherPage;
    }
    return "?";
}

// The pointer leads into the caller's vector and holds only until that vector changes; null means
// that no key was tapped.
const TiltAction* firstTap(const std::vector<TiltAction>& actions) {
    const auto tap = std::find_if(actions.begin(), actions.end(),
                                  [](const TiltAction& a) { return a.kind == TiltAction::Kind::Key; });
    return tap == actions.end() ? nullptr : &*tap;
}

const char* keyName(const ProbeTexts& t, ArrowKey key) {
    return key == ArrowKey::Right ? t.keyRight : t.keyLeft;
}

void describeRule(const ProbeTexts& t, std::string& out, const TiltOutcome& outcome,
                  const std::vector<TiltAction>& actions) {
    // A key tap comes before the scroll rules and does not end the delivery: it is named first.
    if (const TiltAction* tap = firstTap(actions)) {
        append(out, t.ruleTap, reason(t, tap->rule), keyName(t, tap->key));
        // Two paths have words of their own after a tap; any other path, FocusScrolls for example,
        // gets the general text about the scroll rules. The switch below is then skipped, so a
        // path is never told twice.
        if (outcome.path == TiltPath::NoRule)
            out += t.ruleTapNoScrollRule;
        else if (outcome.path == TiltPath::PageUnderCursor)
            out += t.ruleTapThenPage;
        else
            out += t.ruleTapThenScrollRules;
        return;
    }
    switch (outcome.path) {
        case TiltPath::BlockedUnderCursor:
            out += t.ruleBlockedUnderCursor;
            return;
        case TiltPath::OwnThread:
            out += t.ruleOwnThread;
            return;
        case TiltPath::JoinFailed:
            out += t.ruleJoinFailed;
            return;
        case TiltPath::NoFocus:
            out += t.ruleNoFocus;
            return;
        case TiltPath::BlockedFocus:
            out += t.ruleBlockedFocus;
            return;
        case TiltPath::FocusScrolls:
            out += t.ruleFocusScrolls;
            return;
        case TiltPath::PublisherPath:
            out += t.rulePublisher;
            return;
        case TiltPath::PageUnderCursor:
            out += t.rulePageUnderCursor;
            return;
        case TiltPath::NoRule:
            out += t.ruleNoRule;
            return;
    }
}

// Compares everything but the scroll code, so that describeActions can recognise two different
// codes sent to one target as a pair. Key taps never match.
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
void describeEngine(const ProbeTexts& t, std::string& out, EngineState engine) {
    // The texts that name the other program take arguments and go through append; the plain ones
    // are added unformatted, with no length limit.
    if (engine.running && !engine.otherMouseProgram)
        out += t.engineRunning;
    else if (engine.running)
        append(out, t.engineRunningButOther, t.otherMouseProgram, t.whatToDo);
    else if (engine.otherMouseProgram)
        append(out, t.engineNotRunningAndOther, t.otherMouseProgram, t.whatToDo);
    else
        out += t.engineNotRunning;
}

// How the answer speaks of a tilt: of one now, or of one the running engine would handle.
const char* tiltNow(const ProbeTexts& t, EngineState engine) {
    // The order matters: the other program changes the wording only when the engine runs, since an
    // engine that is not running handles no tilt either way.
    if (!engine.running) return t.tiltIfRunning;
    if (engine.otherMouseProgram) return t.tiltWithoutOther;
    return t.tiltNow;
}

// The actions one per line; a run of the same message, or of the same pair of messages, as one line.
void describeActions(const ProbeTexts& t, std::string& out, WindowView& view,
                     const std::vector<TiltAction>& actions, EngineState engine) {
    if (actions.empty()) {
        append(out, t.sendsNothing, tiltNow(t, engine), t.systemMessage);
        return;
    }
    append(out, t.actionsHeading, tiltNow(t, engine));
    for (std::size_t i = 0; i < actions.size();) {
        const TiltAction& a = actions[i];
        if (a.kind == TiltAction::Kind::Key) {
            append(out, t.tapLine, keyName(t, a.key), reason(t, a.rule));
            ++i;
            continue;
        }
        // One printed line covers unit * repeats actions. Five equal messages give unit 1 and
        // repeats 5, and i moves on by 5.
        std::size_t unit = 1;
        std::size_t repeats = 1;
        while (i + repeats < actions.size() && actions[i + repeats] == a) ++repeats;
        if (repeats == 1 && i + 1 < actions.size() && sameMessage(a, actions[i + 1]) &&
            actions[i + 1].code != a.code) {
            // A pair repeats only as a whole. For LineRight, EndScroll three times over, repeats
            // grows from 1 to 3 and i moves on by 6. With a single LineRight left after the last
            // pair, the bounds check on the second half stops the count, and that message gets its
            // own line.
            unit = 2;
            while (i + 2 * repeats + 1 < actions.size() && actions[i + 2 * repeats] == a &&
                   actions[i + 2 * repeats + 1] == actions[i + 1])
                ++repeats;
        }
        std::string codes = codeName(a.code);
        if (unit == 2) codes = codes + t.codesThen + codeName(actions[i + 1].code);
        const std::string lParam = a.lParam == kNoWindow ? std::string("0") : handle(a.lParam);
        // The count is cast to the exact type the format reads, since variadic arguments are not
        // converted to fit. The temporary strings behind c_str() live until the call is over.
        append(out, t.postLine, static_cast<unsigned long long>(repeats), codes.c_str(),
               named(t, view, a.target).c_str(), lParam.c_str(), reason(t, a.rule));
        i += unit * repeats;
    }
    // Reached with at least one action, so no scroll message here means that the list holds key
    // taps alone.
    if (std::none_of(actions.begin(), actions.end(),
                     [](const TiltAction& a) { return a.kind == TiltAction::Kind::Scroll; }))
        append(out, t.noScrollMessage, t.systemMessage);
}

}  // namespace

std::optional<ProbeOptions> parseProbeArguments(std::span<const std::string_view> arguments) {
    ProbeOptions options;
    if (arguments.empty()) return options;
    // Options do not combine: even "--watch --help" is refused.
    if (arguments.size() > 1) return std::nullopt;
    if (arguments[0] == "--watch")
        options.watch = true;
    else if (arguments[0] == "--help")
        options.help = true;
    else
        return std::nullopt;
    return options;
}

std::string probeArgumentsError(std::span<const std::string_view> arguments, UiLanguage language) {
    const ProbeTexts& t = probeTexts(language);
    std::string text;
    // An empty list is valid and has no error; the check also has to come before first(1), which
    // needs at least one element.
    if (arguments.empty()) return {};
    // The first argument alone is understood when it is an option: then the second is the one too many.
    const std::span<const std::string_view> first = arguments.first(1);
    if (parseProbeArguments(first)) {
        if (arguments.size() < 2) return {};
        // For "--watch --help" this names --help as the extra argument and --watch as the one
        // before it. A string_view need not end in a null character, hence the copies for %s.
        append(text, t.oneArgumentAtMost, std::string(arguments[1]).c_str(),
               std::string(arguments[0]).c_str());
        return text;
    }
    append(text, t.unknownArgument, std::string(arguments[0]).c_str());
    return text;
}

ProbeAnswer probeTilt(WindowView& system, std::int32_t repeatCount, EngineState engine, UiLanguage language) {
    const ProbeTexts& t = probeTexts(language);
    ProbeAnswer probe;
    describeEngine(t, probe.engine, engine);
    const Point cursor = system.cursorPos();
    // From here on the view, not system, has to be asked, or a later look could see another cursor
    // position than the one printed.
    HeldCursorView view(system, cursor);
    append(probe.cursor, t.cursorLine, cursor.x, cursor.y, repeatCount);

    // deliverTilt fills this state, and the bar lines below read it back, so it has to outlive the
    // run. Being new for each call, it carries nothing from one probe to the next.
    DeliveryState state;
    ActionList dryRun;
    const TiltOutcome outcome = deliverTilt(TiltDirection::Right, repeatCount, state, view, dryRun);

    std::string& out = probe.answer;
    if (outcome.underCursor == kNoWindow) {
        out += t.underCursorNone;
    } else {
        append(out, t.underCursor, named(t, view, outcome.underCursor).c_str(),
               static_cast<unsigned>(view.threadOf(outcome.underCursor)));
        append(out, t.parents, parentsOf(t, view, outcome.underCursor).c_str());
    }
    // The outcome's focus window is described only on paths that have one to show; the three cases
    // named here say instead why there is none.
    switch (outcome.path) {
        case TiltPath::BlockedUnderCursor:
            out += t.focusNotLookedUp;
            break;
        case TiltPath::JoinFailed:
            out += t.focusUnknown;
            break;
        case TiltPath::NoFocus:
            out += t.focusNone;
            break;
        default:
            append(out, t.focus, named(t, view, outcome.focus).c_str(),
                   static_cast<unsigned>(view.style(outcome.focus)));
            append(out, t.parents, parentsOf(t, view, outcome.focus).c_str());
            break;
    }
    describeRule(t, out, outcome, dryRun.actions);
    // Explains an answer that would otherwise puzzle: a scroll rule applied, yet with a count of 0
    // or less it posts no scroll messages.
    if (repeatCount <= 0 && scrollsByRule(outcome.path)) append(out, t.zeroCharacters, repeatCount);
    if (outcome.path == TiltPath::PublisherPath) {
        out += t.barsHeading;
        if (state.firstBar == kNoWindow)
            out += t.none;
        else
            out += t.barsFirst + handle(state.firstBar);
        if (state.lastBar != kNoWindow)
            append(out, t.barsLast, handle(state.lastBar).c_str(), static_cast<int>(state.lastBarTop));
        // The running engine keeps its first bar from tilts before this one.
        out += t.barsFromAFreshStart;
    }
    describeActions(t, out, view, dryRun.actions, engine);
    return probe;
}

bool ProbeWatch::changed(const ProbeAnswer& answer) {
    // Each answer is compared with the latest one only: for A, A, B, A the results are true,
    // false, true, true.
    std::string told = answer.engine + answer.answer;
    if (last_ && *last_ == told) return false;
    last_ = std::move(told);
    return true;
}

}  // namespace kiv::tilt
