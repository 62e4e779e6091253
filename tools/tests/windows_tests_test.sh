#!/usr/bin/env bash
# The Windows build's tests on Windows itself, where no emulator runs them: the x86_64 build configured
# without Wine, as on Windows (KIV_WINDOWS_TESTS_DIRECT), must list every test that the Wine build lists. Those
# that only the Linux harness can run (X input through xdotool, shell scripts, Wine's own devices) carry the
# label linux-only in both and are skipped there, saying why; every other one runs the test program itself.
#
#   windows_tests_test.sh ROOT
root=${1:?usage: windows_tests_test.sh ROOT}
. "$root/tools/tests/expect.sh"

# The x86_64 toolchain without its emulator line: what a Windows PC's compiler gives CMake.
toolchain="$expect_dir/toolchain-mingw64-without-wine.cmake"
printf 'set(KIV_MINGW_TRIPLE x86_64-w64-mingw32)\nset(CMAKE_SYSTEM_PROCESSOR x86_64)\ninclude(%s)\n' \
    "$root/cmake/toolchain-mingw-common.cmake" >"$toolchain"
configure() {
    local folder=$1
    shift
    expect 0 "configure $folder" cmake -S "$root" -B "$expect_dir/$folder" -G Ninja -DCMAKE_BUILD_TYPE=Release "$@"
}
configure wine -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw64.cmake"
configure windows -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DKIV_WINDOWS_TESTS_DIRECT=ON
configure nowhere -DCMAKE_TOOLCHAIN_FILE="$toolchain"

# The names `ctest -N` lists, sorted; further arguments select by label.
names() {
    local folder=$1
    shift
    ctest --test-dir "$expect_dir/$folder" -N "$@" | sed -n 's/^ *Test *#[0-9]*: //p' | sort
}
wine_all=$(names wine)
windows_all=$(names windows)
wine_linux=$(names wine -L linux-only)
windows_linux=$(names windows -L linux-only)
windows_runs=$(names windows -LE linux-only)

[ "$(printf '%s\n' "$wine_all" | wc -l)" -ge 15 ] || expect_fail "the Wine build lists too few tests" "$wine_all"
[ "$windows_all" = "$wine_all" ] ||
    expect_fail "the build without Wine lists other tests than the Wine build" \
        "$(diff <(printf '%s\n' "$wine_all") <(printf '%s\n' "$windows_all"))"
[ "$windows_linux" = "$wine_linux" ] ||
    expect_fail "the linux-only labels differ" "Wine: $wine_linux" "Windows: $windows_linux"
[ "$windows_runs" = "$(comm -23 <(printf '%s\n' "$wine_all") <(printf '%s\n' "$wine_linux"))" ] ||
    expect_fail "on Windows not every test but the linux-only ones runs" "$windows_runs"
for x_only in kivtilt_input_test engine_real_input_test engine_dpi_test; do
    expect_in "$x_only, which drives X, is linux-only" "$windows_linux" "$x_only"
done
for runs in tiltprobe_test kivpanel_test kivtilt_process_test engine_process_test win_helpers_test; do
    expect_in "$runs runs on Windows" "$windows_runs" "$runs"
done
[ -z "$(names nowhere)" ] || expect_fail "a cross build without Wine, not as on Windows, registered tests" "$(names nowhere)"

# On Windows the test programs themselves run, without Wine; the others say why they are skipped (they run
# nothing but CMake, so they run here too).
expect 0 "ctest -N -V of the build as on Windows" ctest --test-dir "$expect_dir/windows" -N -V -LE linux-only
expect_not_in "no test runs through Wine" "$out" "tools/wine-run"
expect_in "the test programs run directly" "$out" "tiltprobe_test.exe"
expect 0 "the linux-only tests as on Windows" ctest --test-dir "$expect_dir/windows" -L linux-only -V
expect_in "they are skipped" "$out" "***Skipped"
expect_not_in "none passes as if it had run" "$out" "   Passed"
expect_in "each says why" "$out" "skipped on Windows: it tilts the wheel of Wine's virtual mouse through xdotool"
expect_in "a script says why" "$out" "skipped on Windows: a shell script runs it under Wine"
expect_done
