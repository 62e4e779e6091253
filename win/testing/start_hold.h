// For the engines' test builds: a start held where it has decided to run and before it makes its window,
// while it holds its start lock, so that a test can start another one exactly then.
#pragma once

namespace kiv::win::testing {

// The environment variable that names the hold: "<NAME>" is an event the test sets to let the start go on,
// "<NAME>.started" one the program sets as it starts, "<NAME>.held" one it sets once it is held.
inline constexpr char kHoldStartVariable[] = "KIV_HOLD_START";

// At the program's start, before anything else: sets "<NAME>.started" when the variable is set.
void noteStartIfAsked() noexcept;
// Holds the start when the variable is set (up to 30 s); does nothing otherwise.
void holdStartIfAsked() noexcept;

}  // namespace kiv::win::testing
