#!/usr/bin/env bash
# nelvix-list as a user runs it under Wine: the example of the notes (its output and exit status), the usage,
# an unknown argument and output that cannot be written.
#   nelvix-list-test.sh NELVIX_LIST_EXE NOTES      NOTES: the Markdown page that shows the example
# WINEPREFIX and DISPLAY come from the harness (./kiv test). Standard output and error are kept apart in
# files, so each check sees which stream a text went to.
set -u
exe=$1 notes=$2
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
[ -n "${WINEPREFIX:-}" ] && [ -n "${DISPLAY:-}" ] || { echo "WINEPREFIX and DISPLAY must be set" >&2; exit 2; }
export WINEDEBUG="${WINEDEBUG:--all}"
work=$(mktemp -d "${TMPDIR:-/tmp}/nelvix-list-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Runs nelvix-list with the arguments; leaves out, err (carriage returns kept) and status.
run() {
    "$wine" "$exe" "$@" >"$work/out" 2>"$work/err" </dev/null
    status=$?
    out=$(cat "$work/out")
    err=$(tr -d '\r' <"$work/err")
}
expect_status() { [ "$status" -eq "$1" ] || fail "$2: exit status $status, expected $1"; }

# The notes' transcript: the lines after the command up to the next prompt, then the status it echoes.
prompt='$ tools/wine-program build/win64/bin/nelvix-list.exe'
example=$(awk -v p="$prompt" '$0 == p { on = 1; next } on && /^\$ / { exit } on { print }' "$notes")
example_status=$(awk -v p="$prompt" '$0 == p { on = 1 } on && $0 == "$ echo $?" { getline; print; exit }' "$notes")
if [ -z "$example" ] || [ -z "$example_status" ]; then
    fail "$notes holds no example of nelvix-list (\"$prompt\" followed by its output and \"\$ echo \$?\")"
else
    run
    expect_status "$example_status" "the notes' example"
    [ "$(printf '%s' "$out" | tr -d '\r')" = "$example" ] ||
        fail "the notes' example differs from what nelvix-list prints:"$'\n'"$(printf '%s\n' "$out" | tr -d '\r' |
             diff <(printf '%s\n' "$example") - )"
    [ -z "$err" ] || fail "the listing wrote to the error output: $err"
    # A file gets the system's line ends.
    [ "$(grep -c $'\r$' "$work/out")" -eq "$(wc -l <"$work/out")" ] || fail "a line of the listing does not end in CR LF"
fi

run --help
expect_status 0 "--help"
[ "$(printf '%s' "$out" | tr -d '\r' | head -n 1)" = "usage: nelvix-list [--help]" ] || fail "--help printed: $out"
[ -z "$err" ] || fail "--help wrote to the error output: $err"

for args in "--bogus" "--help --help" "-x"; do
    # shellcheck disable=SC2086
    run $args
    expect_status 2 "$args"
    [ -z "$out" ] || fail "$args wrote to the standard output: $out"
    first=${args%% *}
    [ "$args" = "--help --help" ] && first=--help
    [ "$(printf '%s\n' "$err" | head -n 1)" = "nelvix-list: unknown argument: $first" ] || fail "$args: $err"
    [ "$(printf '%s\n' "$err" | sed -n 2p)" = "usage: nelvix-list [--help]" ] || fail "$args printed no usage: $err"
done

# Output that cannot be written is an error with a message.
"$wine" "$exe" >/dev/full 2>"$work/err" </dev/null
status=$?
err=$(tr -d '\r' <"$work/err")
expect_status 4 "output to a full device"
[[ "$err" == "nelvix-list: the output cannot be written (system error "*")" ]] || fail "full device: $err"

[ "$failures" -eq 0 ] && echo "nelvix-list: all checks passed"
exit $((failures > 0))
