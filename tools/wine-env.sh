# Sourced by ./kiv and the tools that run Windows programs: a private X display and a private Wine prefix,
# started once for a whole test, benchmark or run, and stopped again.
#
#   kiv_wine_up PREFIX    exports DISPLAY, WINEPREFIX and friends, starts Xvfb, boots PREFIX on first use and
#                         keeps one persistent wineserver for it (a cold server per program costs seconds)
#   kiv_wine_down         ends that server and the display
#   $kiv_wine             the 64-bit Wine loader

kiv_wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
kiv_wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
kiv_xvfb_pid=""

kiv_wine_up() {
    export WINEPREFIX="$1"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    # Xvfb picks a free display itself and writes its number once it accepts connections: no race with
    # another run starting its own display at the same moment.
    local numfile n=""
    numfile=$(mktemp "${TMPDIR:-/tmp}/kiv-display.XXXXXX")
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" >/dev/null 2>&1 </dev/null &
    kiv_xvfb_pid=$!
    local deadline=$((SECONDS + 20))
    until n=$(head -n 1 "$numfile" 2>/dev/null) && [ -n "$n" ] && [ "$(wc -l <"$numfile")" -ge 1 ]; do
        if [ $SECONDS -ge $deadline ] || ! kill -0 "$kiv_xvfb_pid" 2>/dev/null; then
            echo "Xvfb did not start" >&2
            rm -f "$numfile"
            return 1
        fi
        sleep 0.1
    done
    rm -f "$numfile"
    export DISPLAY=":$n"
    if [ ! -f "$WINEPREFIX/.kiv-booted" ]; then
        printf '== booting the Wine prefix %s (once)\n' "$WINEPREFIX" >&2
        rm -rf "$WINEPREFIX"
        "$kiv_wine" wineboot -i >/dev/null 2>&1 </dev/null || true
        "$kiv_wineserver" -w
        touch "$WINEPREFIX/.kiv-booted"
    fi
    # Standard handles go nowhere: the server outlives this shell's pipes.
    "$kiv_wineserver" -p >/dev/null 2>&1 </dev/null || true
    "$kiv_wine" wineboot >/dev/null 2>&1 </dev/null || true
}

kiv_wine_down() {
    if [ -n "${WINEPREFIX:-}" ]; then "$kiv_wineserver" -k 2>/dev/null || true; fi
    if [ -n "$kiv_xvfb_pid" ]; then kill "$kiv_xvfb_pid" 2>/dev/null || true; fi
    kiv_xvfb_pid=""
}
