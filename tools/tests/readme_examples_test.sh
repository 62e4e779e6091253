#!/usr/bin/env bash
# Runs every example of the README and of the pages under docs/: each ```trace block through kiv-sim, each
# line of a ```sh block as a command (./kiv lines with -n, which checks them and runs nothing: a test cannot
# run ./kiv test itself), and compares an ```output block with what the ```sh block before it printed. A block without a kind is a
# transcript of a Windows program (it must begin with one of the prompts below): a "$ " prompt is run here as
# written, from the project root, and its output and the status its "$ echo $?" shows are compared; the
# tiltprobe transcript needs the test's windows and its own Wine test compares it. ```text blocks (usages,
# layouts) are not examples.
#
#   readme_examples_test.sh ROOT KIV_SIM      KIV_SIM: the kiv-sim program of the build under test
root=${1:?usage: readme_examples_test.sh ROOT KIV_SIM}
kiv_sim=${2:?usage: readme_examples_test.sh ROOT KIV_SIM}
. "$root/tools/tests/expect.sh"

# The examples run in a folder of their own, where build/native/bin/kiv-sim is the program under test and
# tools/ is the project's; what they write stays there.
work="$expect_dir/work"
mkdir -p "$work/build/native/bin"
ln -s "$root/tools" "$work/tools"
ln -s "$(realpath "$kiv_sim")" "$work/build/native/bin/kiv-sim"

# Splits the pages into numbered blocks: block.N.KIND holds the lines of the Nth fenced block, in the order
# of the pages; page.N names the page it is on.
pages=("$root/README.md" "$root"/docs/*.md)
awk -v dir="$expect_dir" -v root="$root/" '
    FNR == 1 { kind = "" }
    /^```/ {
        if (kind == "") {
            kind = substr($0, 4); if (kind == "") kind = "none"; n++
            printf "" > (dir "/block." n "." kind)
            page = FILENAME; sub("^" root, "", page); print page > (dir "/page." n); close(dir "/page." n)
        } else kind = ""
        next
    }
    kind != "" { print >> (dir "/block." n "." kind) }
' "${pages[@]}"

# A "$ COMMAND" transcript: the command is run from the project root; the lines up to "$ echo $?" are its
# output (line ends aside), the line after that its exit status.
transcript() {
    local file=$1 command expected status
    command=$(head -n 1 "$file")
    command=${command#\$ }
    expected=$(awk 'NR > 1 && $0 == "$ echo $?" { exit } NR > 1 { print }' "$file")
    status=$(awk 'found { print; exit } $0 == "$ echo $?" { found = 1 }' "$file")
    if [ -z "$status" ]; then
        expect_fail "$page: transcript \"$command\" shows no \"\$ echo \$?\" and status"
        return
    fi
    commands=$((commands + 1))
    expect "$status" "$page: $command" bash -c "cd '$root' && $command"
    if [ "$(printf '%s\n' "$out" | tr -d '\r')" = "$expected" ]; then
        expect_passes=$((expect_passes + 1))
    else
        expect_fail "$page: transcript \"$command\" differs from what it printed" \
            "$(diff <(printf '%s\n' "$expected") <(printf '%s\n' "$out" | tr -d '\r') | head -n 20)"
    fi
}

blocks=0 traces=0 commands=0 outputs=0
previous_output=""
page=""
while file=$(ls "$expect_dir/block.$((blocks + 1))."* 2>/dev/null) && [ -n "$file" ]; do
    blocks=$((blocks + 1))
    kind=${file##*.}
    # An output block answers the commands before it on its own page.
    [ "$(cat "$expect_dir/page.$blocks")" = "$page" ] || previous_output=""
    page=$(cat "$expect_dir/page.$blocks")
    case "$kind" in
        trace)
            traces=$((traces + 1))
            expect 0 "$page: trace block $blocks runs" bash -c "'$kiv_sim' '$file'"
            expect_in "$page: trace block $blocks starts a run" "$out" "started=yes"
            [ -z "$err" ] || expect_fail "$page: trace block $blocks: kiv-sim said: ${err:0:300}"
            ;;
        sh)
            previous_output=""
            while IFS= read -r line; do
                line=${line%%#*}
                line=$(printf '%s' "$line" | sed 's/[[:space:]]*$//')
                [ -n "$line" ] || continue
                commands=$((commands + 1))
                case "$line" in
                    "./kiv -n "*) expect 0 "$page: $line" "$root/kiv" ${line#./kiv} ;;
                    ./kiv*) expect 0 "$page: $line" "$root/kiv" -n ${line#./kiv} ;;
                    *) expect 0 "$page: $line" bash -c "cd '$work' && $line" ;;
                esac
                previous_output+="$out"$'\n'
            done <"$file"
            ;;
        output)
            outputs=$((outputs + 1))
            if [ "$previous_output" = "$(cat "$file")"$'\n' ]; then
                expect_passes=$((expect_passes + 1))
            else
                expect_fail "$page: output block $blocks differs from what its commands printed" \
                    "printed: ${previous_output:0:400}" "$page:  $(head -c 400 "$file")"
            fi
            ;;
        none)
            case "$(head -n 1 "$file")" in
                "> tiltprobe") ;;                              # tiltprobe_test
                "$ tools/wine-program build/win64/bin/nelvix-list.exe") transcript "$file" ;;
                *) expect_fail "$page: block $blocks has no kind and no Wine test runs it: $(head -n 1 "$file")" ;;
            esac
            ;;
        text) ;;
        *) expect_fail "$page: block $blocks has the kind '$kind', which this test does not know" ;;
    esac
done
[ "$traces" -ge 1 ] && [ "$commands" -ge 5 ] && [ "$outputs" -ge 1 ] ||
    expect_fail "too few examples found: $traces traces, $commands commands, $outputs outputs"
[ -s "$work/run.svg" ] || expect_fail "the --svg example of the pages wrote no run.svg"
expect_done
