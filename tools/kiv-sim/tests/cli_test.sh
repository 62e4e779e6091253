#!/usr/bin/env bash
# kiv-sim as a user runs it: real files, real standard streams, real exit codes.
#
#   cli_test.sh ROOT KIV_SIM
root=${1:?usage: cli_test.sh ROOT KIV_SIM}
sim=$(realpath "${2:?usage: cli_test.sh ROOT KIV_SIM}")
. "$root/tools/tests/expect.sh"
flick="$root/tools/kiv-sim/examples/flick.trace"
cd "$expect_dir"

expect 0 "--help" "$sim" --help
expect_in "--help shows the usage" "$out" "usage: kiv-sim"
expect_in "--help says the panel's range" "$out" "--stop the values 0 to 7"

# A setting no slider gives: simulated, with a warning on the error output only.
expect 0 "a threshold above the panel's range" "$sim" --summary --threshold 8 "$flick"
expect_in "the warning" "$err" "kiv-sim: warning: --threshold 8 is outside the panel's range 0 to 7"
expect_in "the run is simulated all the same" "$out" "trigger=1.96"

# Output that cannot be written is an error with its reason, whichever output it is.
expect 1 "standard output to a full device" bash -c "'$sim' '$flick' >/dev/full"
expect_in "the reason for standard output" "$err" "kiv-sim: cannot write the output: No space left on device"
expect 2 "--svg to a device that is no plot" "$sim" --svg /dev/full "$flick"
[ -c /dev/full ] || expect_fail "/dev/full is no longer a device"
mkdir -p full && ln -sf /dev/full full/plot.svg
expect 1 "--svg through a link to a full device" "$sim" --svg full/plot.svg "$flick"
expect_in "the reason for the plot" "$err" "kiv-sim: cannot write full/plot.svg: No space left on device"

# The plot never replaces the trace.
cp "$flick" mine.trace
expect 2 "the plot's name forgotten" bash -c "'$sim' --svg mine.trace </dev/null"
cmp -s "$flick" mine.trace || expect_fail "the trace was changed by --svg mine.trace"
cp "$flick" trace.svg
expect 2 "the plot named as the trace read from standard input" bash -c "'$sim' --svg trace.svg - <trace.svg"
expect_in "the reason" "$err" "would replace the trace"
cmp -s "$flick" trace.svg || expect_fail "the trace read from standard input was replaced"
expect 2 "an unwritable plot before the run" "$sim" --svg no/such/folder/run.svg "$flick"
[ -z "$out" ] || expect_fail "the run went ahead although the plot cannot be written" "$out"
expect 0 "a plot" "$sim" --threshold 7 --svg run.svg "$flick"
[ -s run.svg ] || expect_fail "no plot was written"

# Standard input: nothing or "-".
expect 0 "standard input as -" bash -c "'$sim' - <'$flick'"
from_dash=$out
expect 0 "standard input by default" bash -c "'$sim' <'$flick'"
[ "$out" = "$from_dash" ] || expect_fail "- and no trace read differently"

# A million events: the output stays lines of notches, the plot stays a size viewers open.
awk 'BEGIN { for (i = 0; i < 333334; i++) { t = i * 400000; printf "%.0f wheel 120\n%.0f wheel 120\n%.0f wheel 120\n", t, t + 10000, t + 20000 } }' >million.trace
expect 0 "a million events with a plot" bash -c "'$sim' --summary --svg million.svg million.trace >million.out"
expect_in "every run ran" "$(tail -n 1 million.out)" "end "
size=$(stat -c %s million.svg)
[ "$size" -lt 2000000 ] || expect_fail "the plot of a million events has $size bytes"
expect_in "the plot says what it left out" "$(cat million.svg)" "the first 10 plotted, 333324 more left out"

# A flood of notches is counted, not listed.
expect 0 "the largest speed" "$sim" --speed 0xFFFFFFFF "$flick"
lines=$(printf '%s\n' "$out" | wc -l)
[ "$lines" -lt 1000 ] || expect_fail "--speed 0xFFFFFFFF printed $lines lines"
expect_in "a counted notch line" "$out" " count="

expect_done
