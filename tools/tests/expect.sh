# Sourced by the shell tests: run a command, check its exit code and what it printed, count the failures.
#
#   expect CODE DESCRIPTION COMMAND ...   runs COMMAND with no standard input; $out and $err hold what it
#                                         printed; a wrong exit code is a failure
#   expect_in DESCRIPTION TEXT PART       a failure unless TEXT contains PART
#   expect_not_in DESCRIPTION TEXT PART   a failure if TEXT contains PART
#   expect_done                           prints the count and exits 1 if anything failed
set -u
expect_dir=$(mktemp -d "${TMPDIR:-/tmp}/kiv-shell-test.XXXXXX")
trap 'rm -rf "$expect_dir"' EXIT
expect_failures=0
expect_passes=0
out="" err=""

expect_fail() {
    printf 'FAIL: %s\n' "$1"
    shift
    for line in "$@"; do printf '      %s\n' "$line"; done
    expect_failures=$((expect_failures + 1))
}

expect() {
    local want=$1 what=$2 status=0
    shift 2
    "$@" >"$expect_dir/out" 2>"$expect_dir/err" </dev/null || status=$?
    out=$(cat "$expect_dir/out")
    err=$(cat "$expect_dir/err")
    if [ "$status" -ne "$want" ]; then
        expect_fail "$what: exit code $status, expected $want" "stdout: ${out:0:300}" "stderr: ${err:0:300}"
        return 0
    fi
    expect_passes=$((expect_passes + 1))
}

expect_in() {
    case "$2" in
        *"$3"*) expect_passes=$((expect_passes + 1)) ;;
        *) expect_fail "$1: no \"$3\"" "in: ${2:0:300}" ;;
    esac
}

expect_not_in() {
    case "$2" in
        *"$3"*) expect_fail "$1: unexpected \"$3\"" "in: ${2:0:300}" ;;
        *) expect_passes=$((expect_passes + 1)) ;;
    esac
}

expect_done() {
    printf '%d passed, %d failed\n' "$expect_passes" "$expect_failures"
    [ "$expect_failures" -eq 0 ]
    exit
}
