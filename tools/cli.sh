# Sourced by the project's scripts: how they speak about their command line.
#
#   cli_shown WORD          WORD as an error message shows it: cut to 40 characters and quoted, so that no
#                           byte of it acts on the terminal
#   cli_fail MESSAGE        MESSAGE and the script's usage (its function `usage`) on standard error; exit 2

cli_shown() {
    local word=$1
    if [ ${#word} -gt 40 ]; then word="${word:0:40}..."; fi
    printf '%q' "$word"
}

cli_fail() {
    printf '%s: %s\n' "$(basename "$0")" "$*" >&2
    usage >&2
    exit 2
}
