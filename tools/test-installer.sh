# Sourced by tools/install-test, tools/soak and tools/suite-run: the installers' files and kiv-sim's figures.
#
#   kiv_stage_product BUILD STAGE      the product component of BUILD (the x86_64 build) into STAGE: the files
#                                      of the release, built for x86_64
#   kiv_stage_test_suite BUILD STAGE   the product component of BUILD (the x86_64 build) into STAGE, with the
#                                      engine's replay build and, in place of the library, the panel tests'
#                                      stand-in Nelvix.dll, which the product's installer never carries
#   kiv_sim_figures KIV_SIM WORK       the notches kiv-sim gives for the tests' flick (three notches, 8 ms
#                                      apart, with the panel's defaults) at Speed 0 to 7, separated by commas;
#                                      WORK is a folder for the trace
#   kiv_sim_launch KIV_SIM WORK        the launch velocity kiv-sim gives the same flick (after kiv_sim_figures)

kiv_stage_product() {
    cmake --install "$1" --component product --prefix "$2" >/dev/null
}

kiv_stage_test_suite() {
    local build=$1 stage=$2
    kiv_stage_product "$build" "$stage"
    cp "$build/bin/KivScrollReplay.exe" "$stage/"
    cp "$build/bin/nelvix-stub/Nelvix.dll" "$stage/Nelvix.dll"
}

kiv_sim_figures() {
    local kiv_sim=$1 work=$2 figures="" speed notches
    printf '0 wheel -120\n8000 wheel -120\n16000 wheel -120\n' >"$work/flick.trace"
    for speed in 0 1 2 3 4 5 6 7; do
        notches=$("$kiv_sim" --summary --threshold 0 --stop 4 --speed "$speed" "$work/flick.trace" |
            sed -n 's/^end .* notches=\([0-9]*\)$/\1/p')
        if [ -z "$notches" ]; then
            echo "$(basename "$0"): kiv-sim gave no run for the tests' flick at Speed $speed" >&2
            return 1
        fi
        figures="$figures${figures:+,}$notches"
    done
    printf '%s\n' "$figures"
}

kiv_sim_launch() {
    "$1" --summary "$2/flick.trace" | sed -n 's/^run .* velocity=\([0-9.]*\) .*$/\1/p'
}
