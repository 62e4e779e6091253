#!/usr/bin/env bash
# KivFootprint as the footprint benchmark runs it under Wine: its lines for a running program, with and
# without --wait-ready, a program that is not running or runs twice, malformed command lines and output
# that cannot be written.
#   footprint_test.sh KIVFOOTPRINT_EXE KIVMINIMALWINDOW_EXE
# WINEPREFIX and DISPLAY come from the harness (./kiv test). The program measured is a copy of the minimal
# window program under a name of this run's own, so that other tests' programs never count.
set -u
exe=$1 minimal=$2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
if [ -z "${WINEPREFIX:-}" ] || [ -z "${DISPLAY:-}" ]; then
    echo "WINEPREFIX and DISPLAY must be set" >&2
    exit 2
fi
export WINEDEBUG="${WINEDEBUG:--all}"
work=$(mktemp -d "${TMPDIR:-/tmp}/footprint-test.XXXXXX")
started=()
cleanup() {
    for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs KivFootprint with the arguments; leaves out, err (carriage returns removed) and status.
run() {
    "$wine" "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    out=$(tr -d '\r' <"$work/out")
    err=$(tr -d '\r' <"$work/err")
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1 (out: $out; err: $err)"; }

name="KivFootprintTarget$$.exe"
cp "$minimal" "$work/$name"
start_target() {
    "$wine" "$work/$name" >/dev/null 2>&1 </dev/null &
    started+=($!)
}

# Malformed command lines: exit 2, the problem and the usage on the error output, nothing else.
while IFS='|' read -r args problem; do
    # shellcheck disable=SC2086
    run $args
    expect_status 2 "\"$args\""
    [ -z "$out" ] || fail "\"$args\" wrote to the standard output: $out"
    [ "$(printf '%s\n' "$err" | head -n 1)" = "KivFootprint: $problem" ] || fail "\"$args\": $err"
    [ "$(printf '%s\n' "$err" | sed -n 2p)" = "usage: KivFootprint [--wait-ready SECONDS] PROGRAM.exe ..." ] ||
        fail "\"$args\" printed no usage: $err"
done <<'CASES'
|no program named
--bogus|an argument is neither --wait-ready nor a program's file name (NAME.exe)
notes.txt|an argument is neither --wait-ready nor a program's file name (NAME.exe)
-x.exe|an argument is neither --wait-ready nor a program's file name (NAME.exe)
--wait-ready|--wait-ready needs a number of seconds
--wait-ready 0 a.exe|--wait-ready takes a whole number of seconds from 1 to 3600
--wait-ready 3601 a.exe|--wait-ready takes a whole number of seconds from 1 to 3600
--wait-ready 5s a.exe|--wait-ready takes a whole number of seconds from 1 to 3600
--wait-ready 5|no program named
CASES

# A program that does not run.
run "$name"
expect_status 1 "a program that does not run"
[ -z "$out" ] || fail "a program that does not run: $out"
[ "$err" = "KivFootprint: 0 processes of $name" ] || fail "a program that does not run: $err"

# Waiting for one that starts meanwhile: its line with when its window came, then the latest of them.
run --wait-ready 1 "$name"
expect_status 1 "waiting for a program that does not start"
[ "$err" = "KivFootprint: $name showed no window in time" ] || fail "waiting in vain: $err"
start_target
run --wait-ready 60 "$name"
expect_status 0 "--wait-ready for a program that starts"
line='pid=[0-9]+ handles=[0-9]+ gdi=[0-9]+ user=[0-9]+ windows=[1-9][0-9]* private_kb=[1-9][0-9]*'
first_line="^${name//./\\.} $line ready_ms=[0-9]+\$"
[[ "$(printf '%s\n' "$out" | head -n 1)" =~ $first_line ]] || fail "--wait-ready printed: $out"
[[ "$(printf '%s\n' "$out" | sed -n 2p)" =~ ^ready_ms=[0-9]+$ ]] || fail "no last ready_ms line: $out"
[ "$(printf '%s\n' "$out" | wc -l)" -eq 2 ] || fail "--wait-ready printed more than two lines: $out"
[ -z "$err" ] || fail "--wait-ready wrote to the error output: $err"

# Once running: one line, its name in any case of letters.
upper=$(printf '%s' "$name" | tr '[:lower:]' '[:upper:]')
run "$upper"
expect_status 0 "a running program"
running_line="^${upper//./\\.} $line\$"
[[ "$out" =~ $running_line ]] || fail "a running program: $out"

# Output that cannot be written is an error with a message.
"$wine" "$exe" "$name" >/dev/full 2>"$work/err" </dev/null
status=$?
expect_status 3 "output to a full device"
[ "$(tr -d '\r' <"$work/err")" = "KivFootprint: the output cannot be written" ] ||
    fail "output to a full device: $(cat "$work/err")"

# Two of them: which one is meant cannot be told.
start_target
deadline=$((SECONDS + 60))
while :; do
    run "$name"
    [ "$err" != "KivFootprint: 2 processes of $name" ] || break
    [ $SECONDS -lt $deadline ] || { fail "the second copy never showed: $err"; break; }
    sleep 0.1
done
expect_status 1 "two running copies"

if [ $failures -gt 0 ]; then
    echo "$failures checks failed" >&2
    exit 1
fi
echo "all checks passed"
