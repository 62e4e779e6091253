# Sourced by ./kiv and the tools that run Windows programs: a private X display and a private Wine prefix,
# started once for a whole test, benchmark or run, and stopped again.
#
#   kiv_wine_up PREFIX    locks PREFIX for this run, starts Xvfb, exports DISPLAY, WINEPREFIX and friends
#                         and the locale (KIV_WINE_LOCALE, C.UTF-8 when unset: Wine's English, whatever
#                         the machine's own locale; one glibc does not have as UTF-8 is refused),
#                         boots PREFIX on first use, keeps one persistent wineserver for it (a cold server per
#                         program costs seconds) and warms it up: one window and one message box are shown and
#                         closed, so that the first window's one-time costs are paid here and not inside a
#                         test's deadline
#   kiv_wine_japanese_fonts   Windows' proportional Japanese UI faces replaced by IPAPGothic in the prefix
#   kiv_wine_down         ends that server and everything it runs, the display, and the lock
#   kiv_wine_processes    the Linux processes of this run's prefix, oldest first: "<pid> <command line>"
#   $kiv_wine             the 64-bit Wine loader
#
# Each kind of run has a prefix of its own (./kiv test, ./kiv bench, tools/suite-run), so one run's
# `wineserver -k` never ends another's programs; the lock refuses a second run on the same prefix.

kiv_wine_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
kiv_wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
kiv_wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver)
kiv_wine_warm_up="$kiv_wine_root/build/win64/bin/KivWineWarmUp.exe"
kiv_xvfb_pid=""
kiv_wine_lock_fd=""
kiv_wine_caller_locale=()

kiv_wine_log() { printf '== %s\n' "$*" >&2; }

kiv_wine_up() {
    if [ $# -ne 1 ] || [ -z "$1" ]; then
        echo "usage: kiv_wine_up PREFIX" >&2
        return 2
    fi
    local prefix
    prefix=$(realpath -m -- "$1")
    mkdir -p "$(dirname "$prefix")" || return 1
    # Held until kiv_wine_down; the programs this run starts inherit it, the persistent server does not.
    exec {kiv_wine_lock_fd}>>"$prefix.lock"
    if ! flock -n "$kiv_wine_lock_fd"; then
        echo "kiv_wine_up: another run is using the Wine prefix $prefix" >&2
        exec {kiv_wine_lock_fd}>&-
        kiv_wine_lock_fd=""
        return 1
    fi

    local locale=${KIV_WINE_LOCALE:-C.UTF-8}
    if ! kiv_wine_locale_known "$locale"; then
        echo "kiv_wine_up: the locale $locale is not installed here (Debian: apt-get install locales-all);" \
            "Wine would guess a language from it" >&2
        exec {kiv_wine_lock_fd}>&-
        kiv_wine_lock_fd=""
        return 1
    fi
    # The caller's own locale comes back with kiv_wine_down.
    kiv_wine_caller_locale=("${LANG-}" "${LC_ALL-}")
    export LANG="$locale" LC_ALL="$locale"
    export WINEPREFIX="$prefix"
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEARCH=win64
    # A server left by a run that was killed holds the display that died with it: end it (the lock says
    # that no live run owns it).
    "$kiv_wineserver" -k {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || true
    "$kiv_wineserver" -w {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || true

    kiv_wine_start_display || { kiv_wine_down; return 1; }
    if [ ! -f "$WINEPREFIX/.kiv-booted" ]; then
        kiv_wine_boot || { kiv_wine_down; return 1; }
    fi
    # Standard handles go nowhere: the server outlives this shell's pipes.
    "$kiv_wineserver" -p {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || true
    "$kiv_wine" wineboot {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || true
    kiv_wine_warm || { kiv_wine_down; return 1; }
}

# Whether glibc has the locale, as UTF-8: one it does not know still makes Wine pick a language from its
# name, while the programs' C library runs in plain ASCII.
kiv_wine_locale_known() {
    [ "$(LC_ALL=$1 locale charmap 2>/dev/null)" = UTF-8 ]
}

# Xvfb picks a free display itself and writes the number to a descriptor once it accepts connections. Two
# started at the same moment can trip over each other: one ends ("server already running"), or waits on
# without ever taking a display. Either is started again (a busy machine may take a while, so each try has
# 20 s), up to five times.
kiv_wine_start_display() {
    local numfile errfile n="" attempt deadline
    numfile=$(mktemp "${TMPDIR:-/tmp}/kiv-display.XXXXXX")
    errfile=$(mktemp "${TMPDIR:-/tmp}/kiv-xvfb.XXXXXX")
    for attempt in 1 2 3 4 5; do
        : >"$numfile"
        Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$numfile" {kiv_wine_lock_fd}>&- >/dev/null \
            2>"$errfile" </dev/null &
        kiv_xvfb_pid=$!
        deadline=$((SECONDS + 20))
        # The number is complete once its line ends.
        until [ "$(wc -l <"$numfile")" -ge 1 ] && n=$(head -n 1 "$numfile") && [ -n "$n" ]; do
            if [ $SECONDS -ge $deadline ] || ! kill -0 "$kiv_xvfb_pid" 2>/dev/null; then break; fi
            sleep 0.1
        done
        [ -n "$n" ] && break
        kill "$kiv_xvfb_pid" 2>/dev/null
        wait "$kiv_xvfb_pid" 2>/dev/null
    done
    if [ -z "$n" ]; then
        echo "kiv_wine_up: Xvfb did not start in five tries:" >&2
        tail -n 5 "$errfile" >&2
        rm -f "$numfile" "$errfile"
        return 1
    fi
    rm -f "$numfile" "$errfile"
    export DISPLAY=":$n"
}

# A prefix counts as booted only when wineboot succeeded and left the registry and the system folder behind.
kiv_wine_boot() {
    kiv_wine_log "booting the Wine prefix $WINEPREFIX (once)"
    rm -rf "$WINEPREFIX"
    local status=0
    "$kiv_wine" wineboot -i {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || status=$?
    "$kiv_wineserver" -w {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || true
    if [ $status -ne 0 ] || [ ! -f "$WINEPREFIX/system.reg" ] || [ ! -f "$WINEPREFIX/user.reg" ] ||
        [ ! -f "$WINEPREFIX/drive_c/windows/system32/kernel32.dll" ]; then
        echo "kiv_wine_up: booting the Wine prefix $WINEPREFIX failed (wineboot exit code $status)" >&2
        rm -rf "$WINEPREFIX"
        return 1
    fi
    touch "$WINEPREFIX/.kiv-booted"
}

# The first window of a prefix, a server and a machine starts the desktop process and fills the font and
# library caches; that is paid here, once, with a deadline of its own.
kiv_wine_warm() {
    if [ ! -f "$kiv_wine_warm_up" ]; then
        kiv_wine_log "no warm-up: $kiv_wine_warm_up is not built (./kiv build win64)"
        return 0
    fi
    # Output through a file: a helper process that the program starts would hold a pipe open.
    local outfile out status=0 started=$SECONDS
    outfile=$(mktemp "${TMPDIR:-/tmp}/kiv-warm-up.XXXXXX")
    timeout 180 "$kiv_wine" "$kiv_wine_warm_up" {kiv_wine_lock_fd}>&- >"$outfile" 2>&1 </dev/null || status=$?
    out=$(tr -d '\r' <"$outfile")
    rm -f "$outfile"
    if [ $status -ne 0 ]; then
        echo "kiv_wine_up: the Wine warm-up failed (exit code $status): $out" >&2
        return 1
    fi
    kiv_wine_log "Wine ready on display $DISPLAY after $((SECONDS - started)) s of warm-up (${out#warm-up: })"
}

# Windows' proportional Japanese UI faces, which Debian has not, drawn with the proportional IPAPGothic
# (fonts-ipafont-gothic): without it Wine falls back to the fixed-width IPAGothic, whose half-width letters
# are as wide as kana, and the installer's and the panel's texts run out of their boxes. "Yu Gothic" is the
# panel's own face. Wine reads the replacements when a program starts.
kiv_wine_japanese_faces=("ＭＳ Ｐゴシック" "MS UI Gothic" "Yu Gothic UI" "Meiryo UI" "Yu Gothic")
kiv_wine_japanese_fonts() {
    local reg status=0 face
    reg=$(mktemp "${TMPDIR:-/tmp}/kiv-fonts.XXXXXX")
    {
        printf 'Windows Registry Editor Version 5.00\r\n\r\n'
        printf '[HKEY_CURRENT_USER\\Software\\Wine\\Fonts\\Replacements]\r\n'
        for face in "${kiv_wine_japanese_faces[@]}"; do printf '"%s"="IPAPGothic"\r\n' "$face"; done
    } | iconv -f UTF-8 -t UTF-16 >"$reg"
    "$kiv_wine" regedit /S "Z:${reg//\//\\}" {kiv_wine_lock_fd}>&- >/dev/null 2>&1 </dev/null || status=$?
    rm -f "$reg"
    if [ $status -ne 0 ]; then
        echo "kiv_wine_japanese_fonts: regedit failed (exit code $status)" >&2
        return 1
    fi
}

kiv_wine_down() {
    if [ -n "${WINEPREFIX:-}" ]; then
        "$kiv_wineserver" -k >/dev/null 2>&1 </dev/null || true
        "$kiv_wineserver" -w >/dev/null 2>&1 </dev/null || true
    fi
    if [ -n "$kiv_xvfb_pid" ]; then
        kill "$kiv_xvfb_pid" 2>/dev/null || true
        wait "$kiv_xvfb_pid" 2>/dev/null || true
    fi
    kiv_xvfb_pid=""
    if [ -n "$kiv_wine_lock_fd" ]; then exec {kiv_wine_lock_fd}>&-; fi
    kiv_wine_lock_fd=""
    if [ ${#kiv_wine_caller_locale[@]} -eq 2 ]; then
        LANG=${kiv_wine_caller_locale[0]} LC_ALL=${kiv_wine_caller_locale[1]}
        [ -n "$LANG" ] || unset LANG
        [ -n "$LC_ALL" ] || unset LC_ALL
        kiv_wine_caller_locale=()
    fi
}

kiv_wine_processes() {
    local pid args
    ps -eo pid=,args= --sort=start_time | while read -r pid args; do
        tr '\0' '\n' 2>/dev/null <"/proc/$pid/environ" | grep -qxF "WINEPREFIX=$WINEPREFIX" || continue
        printf '%s %s\n' "$pid" "$args"
    done
}
