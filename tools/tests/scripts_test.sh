#!/usr/bin/env bash
# The project's scripts as a user calls them: every command line is checked before anything runs, an
# unknown word is an error with exit code 2, --help exits 0; and the Wine harness's own rules (the lock on a
# prefix, a failed boot, process look-ups by prefix).
#
#   scripts_test.sh ROOT
root=${1:?usage: scripts_test.sh ROOT}
. "$root/tools/tests/expect.sh"
escape=$'\e]0;owned\a\e[2J'

# expect_usage_error SCRIPT ARGS...: exit code 2, the script's name and its usage on standard error, and no
# byte of the arguments that could act on the terminal.
expect_usage_error() {
    local script=$1
    shift
    expect 2 "$(basename "$script") $*" "$script" "$@"
    expect_in "$(basename "$script") $*: says so" "$err" "$(basename "$script"): "
    expect_in "$(basename "$script") $*: shows the usage" "$err" "usage:"
    expect_not_in "$(basename "$script") $*: raw escape" "$err" $'\e'
}
expect_help() {
    local script=$1
    expect 0 "$(basename "$script") --help" "$script" --help
    expect_in "$(basename "$script") --help: usage" "$out" "usage:"
    expect 0 "$(basename "$script") -h" "$script" -h
}

kiv="$root/kiv"
expect_help "$kiv"
expect 0 "./kiv help" "$kiv" help
for args in "" "bogus" "--bogus" "format --check" "format check extra" "format x" "build bogus" "build native x" \
    "test x" "run --keep" "bench 1" "deps now" "-n" "-n bogus" "fuzz abc" "fuzz 0" "fuzz -5" "fuzz 10 20" \
    "fuzz 9999999" "soak 0" "soak 1441" "soak 2.5" "soak 007" "soak -1" "soak abc" "soak 5 10" "$escape"; do
    # shellcheck disable=SC2086
    expect_usage_error "$kiv" $args
done
expect_usage_error "$kiv" "$(printf 'x%.0s' {1..5000})"
expect_in "./kiv: a long word is cut" "$err" "xxx..."
expect 0 "./kiv -n test" "$kiv" -n test
expect_in "./kiv -n test says what it would run" "$out" "would run: test"
# It lists the stages, in order, and runs none of them.
for stage in "build native native-asan win64 win32" "native tests" "fuzz targets, 20 s each" \
    "Wine tests (x86_64 build)" "static check of the 32-bit product" "clang-format check"; do
    expect_in "./kiv -n test lists \"$stage\"" "$out" "  $stage"
done
[ "$(printf '%s\n' "$out" | grep -n 'native tests$' | cut -d: -f1)" -lt \
    "$(printf '%s\n' "$out" | grep -n 'Wine tests' | cut -d: -f1)" ] || expect_fail "./kiv -n test: stages out of order" "$out"
[ -z "$err" ] || expect_fail "./kiv -n test logged a stage as running" "$err"
expect 0 "./kiv -n -v bench" "$kiv" -n -v bench
expect_in "./kiv -n bench lists the Wine benchmark" "$out" "  KivScroll under Wine"
expect 0 "./kiv --dry-run build native win64" "$kiv" --dry-run build native win64
expect 0 "./kiv -n format check" "$kiv" -n format check
expect 0 "./kiv -n fuzz" "$kiv" -n fuzz
expect 0 "./kiv -n fuzz 60" "$kiv" -n fuzz 60
expect_in "./kiv -n fuzz 60 says what it would run" "$out" "would run: fuzz 60"
expect 0 "./kiv -n soak" "$kiv" -n soak
expect_in "./kiv -n soak runs 60 minutes" "$out" "  Wine: the installed suite under churn for 60 minutes"
expect 0 "./kiv -n soak 1440" "$kiv" -n soak 1440
expect_in "./kiv -n soak 1440 runs 1440 minutes" "$out" "churn for 1440 minutes"
expect 0 "./kiv -n soak 1" "$kiv" -n soak 1
expect 0 "./kiv -n test" "$kiv" -n test
expect_in "./kiv -n test soaks for 2 minutes" "$out" "  Wine: the installed suite under churn for 2 minutes"

# ./kiv format with a word it does not know must not reformat: a copy of the project's scripts in a
# repository of its own, with one badly formatted file.
repo="$expect_dir/repo"
mkdir -p "$repo/tools"
cp "$kiv" "$root/.clang-format" "$repo/"
cp "$root/tools/cli.sh" "$root/tools/wine-env.sh" "$repo/tools/"
printf 'int  main( ) {return 0 ;}\n' >"$repo/bad.cpp"
git -C "$repo" init -q && git -C "$repo" add -A
expect 2 "format --check in a repository" "$repo/kiv" format --check
expect 1 "format check finds the bad file" "$repo/kiv" format check
[ "$(cat "$repo/bad.cpp")" = 'int  main( ) {return 0 ;}' ] || expect_fail "./kiv format --check or check reformatted"
expect 0 "format reformats" "$repo/kiv" format
[ "$(cat "$repo/bad.cpp")" != 'int  main( ) {return 0 ;}' ] || expect_fail "./kiv format did not reformat"

# ./kiv build configures a build folder afresh when its preset changed, not only when it has no cache: a
# small project with the project's scripts and one preset.
project="$expect_dir/project"
mkdir -p "$project/tools" "$project/cmake"
cp "$kiv" "$project/"
cp "$root/tools/cli.sh" "$root/tools/wine-env.sh" "$project/tools/"
cat >"$project/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.23)
project(P LANGUAGES NONE)
set(FLAVOUR "" CACHE STRING "")
add_custom_target(noisy ALL COMMAND ${CMAKE_COMMAND} -E echo a-line-of-the-build)
if(FLAVOUR STREQUAL "broken")
    add_custom_target(broken ALL COMMAND ${CMAKE_COMMAND} -E echo the-reason-it-failed COMMAND ${CMAKE_COMMAND} -E false)
endif()
CMAKE
printf '# no toolchain of its own\n' >"$project/cmake/toolchain-none.cmake"
preset() {
    printf '{"version": 4, "configurePresets": [{"name": "native", "generator": "Ninja",
        "binaryDir": "${sourceDir}/build/native", "cacheVariables": {"FLAVOUR": "%s"}}],
        "buildPresets": [{"name": "native", "configurePreset": "native"}]}\n' "$1" >"$project/CMakePresets.json"
}
flavour() { sed -n 's/^FLAVOUR:STRING=//p' "$project/build/native/CMakeCache.txt"; }
preset first
expect 0 "./kiv build native in a new folder" "$project/kiv" build native
[ "$(flavour)" = first ] || expect_fail "the first configure did not take the preset's value: $(flavour)"
preset second
expect 0 "./kiv build native after the preset changed" "$project/kiv" build native
expect_in "says why it configures again" "$err" "configure native afresh: its preset or toolchain changed"
[ "$(flavour)" = second ] || expect_fail "the changed preset did not reach the build folder: $(flavour)"
expect 0 "./kiv build native with nothing changed" "$project/kiv" build native
expect_not_in "configures only after a change" "$err" "afresh"
# One line per configuration; the build's own lines only with -v or when it fails.
expect_in "./kiv build shows one line" "$err" "== build native ... done in "
expect_not_in "./kiv build hides the build's lines" "$out$err" "a-line-of-the-build"
expect 0 "./kiv -v build native" "$project/kiv" -v build native
expect_in "./kiv -v build shows the build's lines" "$out$err" "a-line-of-the-build"
preset broken
expect 1 "./kiv build native that fails" "$project/kiv" build native
expect_in "a failed build says so" "$err" "== build native ... FAILED after "
expect_in "a failed build shows its output" "$err" "the-reason-it-failed"
preset second

suite="$root/tools/suite-run"
expect_help "$suite"
for args in "--bogus" "--keep" "--keep abc" "--keep -1" "--keep 1 extra" "--keep 99999999" "$escape"; do
    # shellcheck disable=SC2086
    expect_usage_error "$suite" $args
done
expect_in "suite-run --keep abc names the word" "$(
    "$suite" --keep abc 2>&1 >/dev/null
)" "--keep takes a whole number of seconds, not abc"

bench="$root/tools/bench/engine-bench"
expect_help "$bench"
expect_usage_error "$bench" --fast
expect_usage_error "$bench" 1
expect 2 "engine-bench with a bad idle time" env KIV_BENCH_IDLE_SECONDS=abc "$bench"
expect_in "engine-bench names the idle time" "$err" "KIV_BENCH_IDLE_SECONDS takes a whole number"

footprint="$root/tools/bench/suite-footprint"
expect_help "$footprint"
expect_usage_error "$footprint" --fast
expect 2 "suite-footprint with a bad idle time" env KIV_FOOTPRINT_SECONDS=abc "$footprint"
expect_in "suite-footprint names the idle time" "$err" "KIV_FOOTPRINT_SECONDS takes a whole number"

expect_help "$root/tools/wine-run"
expect_usage_error "$root/tools/wine-run"

# tools/wine-program sets up nothing for a command line it refuses (the README's example runs it for real).
expect_help "$root/tools/wine-program"
expect_usage_error "$root/tools/wine-program"
expect_usage_error "$root/tools/wine-program" "$expect_dir/no-such-program.exe"
expect_in "wine-program names the missing program" "$err" "wine-program: no program /"

checkpe="$root/tools/check-pe"
expect_help "$checkpe"
expect_usage_error "$checkpe"
expect_usage_error "$checkpe" --bogus
expect_usage_error "$checkpe" "$expect_dir" "$expect_dir"
expect 2 "check-pe on a missing folder" "$checkpe" "$expect_dir/no such folder"

icon="$root/engine/win32/res/make_icon.py"
expect 0 "make_icon.py --help" python3 "$icon" --help
expect 2 "make_icon.py with two files" python3 "$icon" "$expect_dir/a.ico" "$expect_dir/b.ico"
expect 2 "make_icon.py --bogus" python3 "$icon" --bogus
[ ! -e "$expect_dir/a.ico" ] || expect_fail "make_icon.py wrote although its command line was refused"
expect 1 "make_icon.py to a full device" python3 "$icon" /dev/full
expect_in "make_icon.py says why" "$err" "cannot write '/dev/full': No space left on device"
expect 0 "make_icon.py" python3 "$icon" "$expect_dir/KivScroll.ico"
cmp -s "$expect_dir/KivScroll.ico" "$root/engine/win32/res/KivScroll.ico" ||
    expect_fail "make_icon.py no longer draws the icon that is kept in the tree"

expect 0 ".ci/run --help" "$root/.ci/run" --help
expect 2 ".ci/run with an argument" "$root/.ci/run" extra

# ./kiv dist and its tools: the command lines, a failed step that writes nothing, and what the dist check
# refuses.
fake_pfx="$expect_dir/fake.pfx"
printf 'not a certificate\n' >"$fake_pfx"
for args in "dist bogus" "dist --sign" "dist --sign $expect_dir/none.pfx" "dist --timestamp http://ts.example" \
    "dist --sign $fake_pfx --timestamp" "dist --sign $fake_pfx --timestamp ftp://ts.example" "dist --sign $fake_pfx x"; do
    # shellcheck disable=SC2086
    expect_usage_error "$kiv" $args
done
expect 0 "./kiv -n dist" "$kiv" -n dist
expect 0 "./kiv -n dist --sign" "$kiv" -n dist --sign "$fake_pfx" --timestamp http://ts.example
expect_in "./kiv -n dist --sign says what it would run" "$out" "would run: dist --sign $fake_pfx --timestamp http://ts.example"

make_installer="$root/tools/make-installer"
expect_help "$make_installer"
stage="$expect_dir/stage"
mkdir -p "$stage"
printf 'MZ stand-in\n' >"$stage/KivStart.exe"
printf 'text\n' >"$stage/notes.txt"
for args in "" "--bogus 1.0.0 $stage $expect_dir/s.exe" "1.0.0 $stage" "x.y 1.0.0 $stage $expect_dir/s.exe" \
    "v1.0.0 $stage $expect_dir/s.exe" "--sign" "--timestamp http://ts.example 1.0.0 $stage $expect_dir/s.exe"; do
    # shellcheck disable=SC2086
    expect_usage_error "$make_installer" $args
done
expect 1 "make-installer into a missing folder" "$make_installer" 1.0.0 "$stage" "$expect_dir/none/s.exe"
expect_in "make-installer names the folder" "$err" "no folder"
expect 1 "make-installer of a folder without KivStart.exe" "$make_installer" 1.0.0 "$expect_dir" "$expect_dir/s.exe"
expect 1 "make-installer with a certificate that is not there" "$make_installer" --sign "$expect_dir/none.pfx" \
    1.0.0 "$stage" "$expect_dir/s.exe"
[ ! -e "$expect_dir/s.exe" ] || expect_fail "a refused make-installer wrote its output"
mkdir -p "$stage/sub"
expect 1 "make-installer of a folder with a folder" "$make_installer" 1.0.0 "$stage" "$expect_dir/s.exe"
[ ! -e "$expect_dir/s.exe" ] || expect_fail "make-installer wrote an installer of a folder with a folder"
rmdir "$stage/sub"
expect 0 "make-installer" "$make_installer" 1.2.3-4-gabc "$stage" "$expect_dir/Kiv-1.2.3-4-gabc-setup.exe"
expect 0 "7z lists the installer" 7z l -slt "$expect_dir/Kiv-1.2.3-4-gabc-setup.exe"
# The files go into the work folder ~kiv-new first; NSIS's plug-ins, and the uninstaller an upgrade leaves
# in a kept earlier folder, lie under folders named by a variable.
listed=$(printf '%s\n' "$out" | sed -n 's/^Path = //p' | grep -v '^\$' | tail -n +2 | sort | tr '\n' ' ')
[ "$listed" = "~kiv-new/KivStart.exe ~kiv-new/notes.txt ~kiv-new/uninstall.exe " ] ||
    expect_fail "the installer holds [$listed]"
expect 0 "the installer's version" bash -c "i686-w64-mingw32-windres -J coff -O rc -i '$expect_dir/Kiv-1.2.3-4-gabc-setup.exe'"
expect_in "the installer's file version" "$out" "FILEVERSION 1, 2, 3, 4"
expect_in "the installer's product version" "$out" 'VALUE "ProductVersion", "1.2.3-4-gabc"'

sign="$root/tools/sign-image"
expect_help "$sign"
for args in "" "--sign" "$fake_pfx" "--bogus" "--sign $fake_pfx"; do
    # shellcheck disable=SC2086
    expect_usage_error "$sign" $args
done
cp "$stage/KivStart.exe" "$expect_dir/image.exe"
expect 1 "sign-image with a file that is no certificate" "$sign" --sign "$fake_pfx" "$expect_dir/image.exe"
expect_in "sign-image says which image" "$err" "could not sign"
cmp -s "$stage/KivStart.exe" "$expect_dir/image.exe" || expect_fail "a failed signing changed the image"
expect 1 "sign-image of a missing image" "$sign" --sign "$fake_pfx" "$expect_dir/none.exe"

dist_check="$root/tools/dist-check"
expect_help "$dist_check"
for args in "" "$expect_dir" "--signed" "--bogus $expect_dir 1.0.0" "$expect_dir 1.0.0 x"; do
    # shellcheck disable=SC2086
    expect_usage_error "$dist_check" $args
done
expect 1 "dist-check without the files" "$dist_check" "$expect_dir" 9.9.9
expect_in "dist-check names the missing file" "$err" "Kiv-9.9.9-win32.zip is missing"
# A dist of the wrong files: the list of what is missing and what is extra.
mkdir -p "$expect_dir/wrong/Kiv-1.2.3-4-gabc"
cp "$stage"/* "$expect_dir/wrong/Kiv-1.2.3-4-gabc/"
(cd "$expect_dir/wrong" && zip -q -r "../Kiv-1.2.3-4-gabc-win32.zip" Kiv-1.2.3-4-gabc)
expect 1 "dist-check of a dist of other files" "$dist_check" "$expect_dir" 1.2.3-4-gabc
expect_in "the zip's extra file" "$err" "+Kiv-1.2.3-4-gabc/notes.txt"
expect_in "the zip's missing file" "$err" "-Kiv-1.2.3-4-gabc/KivPanel.exe"
expect_in "the installer's extra file" "$err" "+notes.txt"
expect_in "the installer's missing file" "$err" "-Nelvix.dll"

expect_help "$root/tools/install-test"
expect_usage_error "$root/tools/install-test" --bogus
expect_usage_error "$root/tools/install-test" --japanese --bogus
expect_help "$root/tools/japanese-test"
expect_usage_error "$root/tools/japanese-test" --bogus
# A locale that glibc does not have as UTF-8 is refused before a display or a prefix is made: Wine would still
# speak the language its name says, with the programs' C library in ASCII.
expect 1 "kiv_wine_up under ja_JP.SJIS" env KIV_WINE_LOCALE=ja_JP.SJIS \
    bash -c '. "$1/tools/wine-env.sh" && kiv_wine_up "$2/prefix-sjis"' - "$root" "$expect_dir"
expect_in "kiv_wine_up under ja_JP.SJIS" "$err" "the locale ja_JP.SJIS is not installed here"
[ ! -e "$expect_dir/prefix-sjis" ] || expect_fail "kiv_wine_up made the prefix of a refused locale"

# tools/make-guide: the page of a guide, and never over its guide or a half-written page.
make_guide="$root/tools/make-guide"
expect_help "$make_guide"
expect_usage_error "$make_guide" --bogus
expect_usage_error "$make_guide" "$root/docs/user-guide.md"
expect 2 "make-guide onto a Markdown file" "$make_guide" "$root/docs/user-guide.md" "$expect_dir/page.md"
expect_in "make-guide onto a Markdown file" "$err" "is not an .html file"
mkdir -p "$expect_dir/guide"
cp "$root/docs/user-guide.ja.md" "$expect_dir/guide/"
expect 0 "make-guide of the Japanese guide" "$make_guide" "$expect_dir/guide/user-guide.ja.md" "$expect_dir/guide/page.html"
page=$(cat "$expect_dir/guide/page.html")
expect_in "the page declares UTF-8" "$page" '<meta charset="utf-8">'
expect_in "the page declares Japanese" "$page" '<html lang="ja">'
expect_in "the page's heading anchors keep Japanese" "$page" '<h2 id="対応マウス">対応マウス</h2>'
expect_in "the page's link to the English guide goes to its page" "$page" 'href="user-guide.html"'
expect_in "the page's pictures lie beside it" "$page" 'src="KivPanel-settings.png"'
expect 1 "make-guide into a folder that is not there" "$make_guide" "$root/docs/user-guide.md" "$expect_dir/none/page.html"
expect_in "make-guide into a folder that is not there" "$err" "make-guide: cannot write"
[ ! -e "$expect_dir/none/page.html.partial" ] || expect_fail "make-guide left a partial page"
expect_help "$root/tools/soak"
for args in --bogus 0 1441 2.5 abc "5 10"; do
    # shellcheck disable=SC2086
    expect_usage_error "$root/tools/soak" $args
done

# The Wine harness. kiv_wine_up refuses a prefix that another run holds, without starting anything.
prefix="$expect_dir/wineprefix"
expect 2 "kiv_wine_up without a prefix" bash -c ". '$root/tools/wine-env.sh'; kiv_wine_up"
exec {held}>>"$prefix.lock"
flock -n "$held"
expect 1 "kiv_wine_up on a prefix another run holds" bash -c ". '$root/tools/wine-env.sh'; kiv_wine_up '$prefix'"
expect_in "kiv_wine_up names the holder" "$err" "another run is using the Wine prefix $prefix"
exec {held}>&-
[ ! -e "$prefix" ] || expect_fail "the refused run touched the prefix"

# A boot that fails leaves no prefix that counts as booted, and no display behind.
expect 1 "kiv_wine_up with a failing wineboot" bash -c "
    . '$root/tools/wine-env.sh'
    kiv_wine=false kiv_wineserver=true
    kiv_wine_up '$prefix'"
expect_in "the failed boot is reported" "$err" "booting the Wine prefix $prefix failed"
[ ! -e "$prefix/.kiv-booted" ] || expect_fail "a failed boot marked the prefix as booted"

# Process look-ups see the run's own prefix only.
WINEPREFIX="$prefix" sleep 30 &
mine=$!
WINEPREFIX="$prefix-other" sleep 30 &
other=$!
expect 0 "kiv_wine_processes" bash -c ". '$root/tools/wine-env.sh'; WINEPREFIX='$prefix' kiv_wine_processes"
expect_in "kiv_wine_processes lists the run's process" "$out" "$mine sleep 30"
expect_not_in "kiv_wine_processes leaves another prefix's process" "$out" "$other sleep"
kill "$mine" "$other"

expect_done
