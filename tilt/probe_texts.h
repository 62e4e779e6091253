// Every text tiltprobe prints, in English and in Japanese (UTF-8). A text that frames figures or names is a
// printf format whose arguments come in the same order in both languages.
#pragma once

#include "common/ui_language.h"

namespace kiv::tilt {

struct ProbeTexts {
    const char* usage;
    const char* writeFailed;
    const char* oneArgumentAtMost;  // the one too many, then the first
    const char* unknownArgument;
    const char* none;
    const char* theDesktop;
    // why a rule picked a window, one per rule
    const char* becauseFocusScrolls;
    const char* becauseXpsViewer;
    const char* becauseOpera;
    const char* becauseSweepAtl;
    const char* becauseSweepInternetExplorer;
    const char* becauseSweepNotifySinkBar;
    const char* becauseSweepBar;
    const char* becauseOisCollection;
    const char* becauseTreeView;
    const char* becauseMdiClient;
    const char* becauseCornerDialog;
    const char* becauseCornerNuiScrollbar;
    const char* becausePublisherPage;
    const char* keyRight;
    const char* keyLeft;
    // the rule that decides
    const char* ruleTap;  // why, then the key
    const char* ruleTapNoScrollRule;
    const char* ruleTapThenPage;
    const char* ruleTapThenScrollRules;
    const char* ruleBlockedUnderCursor;
    const char* ruleOwnThread;
    const char* ruleJoinFailed;
    const char* ruleNoFocus;
    const char* ruleBlockedFocus;
    const char* ruleFocusScrolls;
    const char* rulePublisher;
    const char* rulePageUnderCursor;
    const char* ruleNoRule;
    // the engine
    const char* otherMouseProgram;
    const char* whatToDo;
    const char* engineRunning;
    const char* engineRunningButOther;     // otherMouseProgram, whatToDo
    const char* engineNotRunningAndOther;  // otherMouseProgram, whatToDo
    const char* engineNotRunning;
    const char* tiltIfRunning;
    const char* tiltWithoutOther;
    const char* tiltNow;
    // the actions
    const char* systemMessage;
    const char* sendsNothing;    // tilt, systemMessage
    const char* actionsHeading;  // tilt
    const char* tapLine;         // key, why
    const char* codesThen;
    const char* postLine;         // count, codes, target, lParam, why
    const char* noScrollMessage;  // systemMessage
    // what the delivery looked at
    const char* cursorLine;  // x, y, characters
    const char* underCursorNone;
    const char* underCursor;  // window, thread
    const char* parents;
    const char* focusNotLookedUp;
    const char* focusUnknown;
    const char* focusNone;
    const char* focus;  // window, style
    const char* zeroCharacters;
    const char* barsHeading;
    const char* barsFirst;
    const char* barsLast;  // window, top
    const char* barsFromAFreshStart;
};

const ProbeTexts& probeTexts(UiLanguage language);

}  // namespace kiv::tilt
