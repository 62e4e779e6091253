#!/usr/bin/env bash
# xflick as the Wine tests run it: its command line, the record it writes, and the one process it stops,
# on a display of its own.
#
#   xflick_test.sh XFLICK
xflick=${1:?usage: xflick_test.sh XFLICK}
. "$(dirname "$0")/../../tests/expect.sh"
dir=$expect_dir

expect 0 "xflick --help" "$xflick" --help
expect_in "--help: usage" "$out" "usage: xflick --out FILE"
for args in "" "--bogus" "--out" "--out $dir/a --clicks 0" "--out $dir/a --clicks 1001" "--out $dir/a --button 3" \
    "--out $dir/a --spacing-us -1" "--out $dir/a --spacing-us 8ms" "--out $dir/a --delay-us 60000001" \
    "--out $dir/a --stop" "--out $dir/a --stop m" "--out $dir/a --continue-after-us 5" \
    "--out $dir/a --stop m --stop-after-us 9 --continue-after-us 9" "--out $dir/a extra"; do
    # shellcheck disable=SC2086
    expect 2 "xflick $args" "$xflick" $args
    expect_in "xflick $args: says so" "$err" "xflick: "
    expect_in "xflick $args: shows the usage" "$err" "usage:"
done
expect 2 "--stop without a prefix" env -u WINEPREFIX "$xflick" --out "$dir/a" --stop m --continue-after-us 5
expect_in "--stop without a prefix: says so" "$err" "xflick: --stop needs --wineprefix or WINEPREFIX"
[ ! -e "$dir/a" ] || expect_fail "a malformed command line wrote a record"

# An existing file is never replaced, before anything else.
echo keep >"$dir/existing"
expect 1 "an existing record" "$xflick" --out "$dir/existing"
expect_in "an existing record: says so" "$err" "xflick: $dir/existing exists; not overwritten"
expect_in "an existing record: kept" "$(cat "$dir/existing")" "keep"

# No display: the failure is in the record too, for the test that waits for it.
expect 1 "no display" env DISPLAY=:none "$xflick" --out "$dir/nodisplay"
expect_in "no display: says so" "$err" "xflick: cannot open the X display \":none\""
expect_in "no display: in the record" "$(cat "$dir/nodisplay")" "error cannot open the X display"

# Xvfb picks a free display itself, but two started at the same moment can trip over each other: one ends
# ("server already running"), or waits on without ever taking a display. Either is started again (a busy
# machine may take a while, so each try has 10 s), up to five times.
display=""
for attempt in 1 2 3 4 5; do
    exec {display_fd}<> <(:)
    Xvfb -displayfd "$display_fd" -nolisten tcp -screen 0 640x480x24 >/dev/null 2>"$dir/xvfb.err" &
    xvfb=$!
    deadline=$((SECONDS + 10))
    # A read cut short by a signal can return at once with nothing read: only a number counts.
    until read -r -t 0.1 display <&"$display_fd" && [ -n "$display" ]; do
        [ $SECONDS -lt $deadline ] && kill -0 "$xvfb" 2>/dev/null || break
    done
    exec {display_fd}<&-
    [ -n "$display" ] && break
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
done
if [ -z "$display" ]; then
    expect_fail "Xvfb did not start in five tries" "$(tail -n 5 "$dir/xvfb.err")"
    expect_done
fi
export DISPLAY=":$display"

# Three clicks 8 ms apart: each sent on time, in order.
expect 0 "three clicks" "$xflick" --out "$dir/clicks" --button 4 --spacing-us 8000 --delay-us 1000
record=$(cat "$dir/clicks")
expect_in "three clicks: the clocks" "$record" "clocks monotonic="
expect_in "three clicks: done" "$(tail -n1 "$dir/clicks")" "done"
mapfile -t due < <(sed -n 's/^click [0-9]* due=\([0-9]*\) .*/\1/p' "$dir/clicks")
mapfile -t sent < <(sed -n 's/^click .* sent=\([0-9]*\) .*/\1/p' "$dir/clicks")
[ ${#due[@]} -eq 3 ] && [ ${#sent[@]} -eq 3 ] || expect_fail "three clicks: three lines" "$record"
for i in 0 1 2; do
    [ $((due[i] - due[0])) -eq $((i * 8000000)) ] || expect_fail "click $i due 8 ms after the one before" "$record"
    [ "${sent[i]:-0}" -ge "${due[i]:-1}" ] || expect_fail "click $i sent before its due time" "$record"
done
ls "$dir" | grep -q partial && expect_fail "a partial record was left"

# The stop: only the one process of the prefix with the marker, continued after the clicks.
marker="xflick-test-$$"
mkfifo "$dir/fifo"
# A process that waits in the shell itself (no child of its own), with the marker as its $0.
marked_process() { WINEPREFIX=$1 bash -c 'read -r -t 60 _ <>"$1"' "$marker" "$dir/fifo" >/dev/null 2>&1 & }
marked_process "$dir/prefix"
marked=$!
marked_process "$dir/other"
other=$!
expect 0 "stop and continue" "$xflick" --out "$dir/stop" --wineprefix "$dir/prefix" --stop "$marker" \
    --continue-after-us 30000
record=$(cat "$dir/stop")
expect_in "stop: the process" "$record" "stop pid=$marked at="
expect_in "continue: the process" "$record" "continue pid=$marked at="
stopped=$(sed -n 's/^stop pid=[0-9]* at=//p' "$dir/stop")
first=$(sed -n 's/^click 1 .* sent=\([0-9]*\) .*/\1/p' "$dir/stop")
last=$(sed -n 's/^click 3 due=\([0-9]*\) .*/\1/p' "$dir/stop")
continued=$(sed -n 's/^continue pid=[0-9]* at=//p' "$dir/stop")
[ "${stopped:-1}" -lt "${first:-0}" ] || expect_fail "stopped before the first click" "$record"
[ "${continued:-0}" -ge $((${last:-0} + 30000000)) ] || expect_fail "continued 30 ms after the last" "$record"
state=$(cut -d' ' -f3 "/proc/$marked/stat")
[ "$state" != T ] || expect_fail "the process is still stopped"

expect 0 "stop after the clicks" "$xflick" --out "$dir/after" --wineprefix "$dir/prefix" --stop "$marker" \
    --stop-after-us 3000 --continue-after-us 50000
stopped=$(sed -n 's/^stop pid=[0-9]* at=//p' "$dir/after")
last=$(sed -n 's/^click 3 .* sent=\([0-9]*\) .*/\1/p' "$dir/after")
[ "${stopped:-0}" -gt "${last:-1}" ] || expect_fail "stopped after the last click" "$(cat "$dir/after")"

# Two processes with the marker in the prefix: neither is stopped.
marked_process "$dir/prefix"
second=$!
expect 1 "two processes" "$xflick" --out "$dir/two" --wineprefix "$dir/prefix" --stop "$marker" \
    --continue-after-us 1000
expect_in "two processes: says so" "$err" "xflick: 2 processes have the argument \"$marker\" in the Wine prefix"
expect_in "two processes: none stopped" "$(cat "$dir/two")" "; none was stopped"
expect_not_in "two processes: no click" "$(cat "$dir/two")" "click"
expect 1 "no process" "$xflick" --out "$dir/none" --wineprefix "$dir/none" --stop "$marker" --continue-after-us 1
expect_in "no process: says so" "$err" "xflick: 0 processes have the argument"

# A record that cannot be written is an error.
expect 1 "an unwritable record" "$xflick" --out "$dir/missing/record" --delay-us 0
expect_in "an unwritable record: says so" "$err" "xflick: cannot write $dir/missing/record"

kill "$marked" "$other" "$second" "$xvfb" 2>/dev/null
wait 2>/dev/null
expect_done
