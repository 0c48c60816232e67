# lib_x.sh - drives the program in a real graphics terminal on a private X server (Xvfb)
# and checks the plot on screenshots. Builds on lib.sh ($E2E_TMP, $E2E_HOME, $E2E_WORK,
# the meter, e2e_fail, e2e_pass).
#
# Source it from a plot script:
#     source "${E2E_DIR:-$(dirname "$0")}/lib_x.sh"
#     x_need xterm perl                    # skipped (exit 77) where a tool is missing
#     x_start_display
#     x_start_meter
#     X_SHOT=800x500                       # the text area, from the screen's corner
#     x_start_xterm -fn 10x20 -geometry 80x25+0+0 -- -u DISPLAY
#     x_plot_to_graph
#     x_expect_graph 600 350
#     x_expect_text_back
#     x_keys $'\033'
#     e2e_pass
#
# The terminal is reached through two functions: x_keys BYTES (typed as on the keyboard)
# and x_wait_text TEXT [SECONDS] (fails after SECONDS, default 10). Here they are
# xterm's; a script for another terminal defines its own after sourcing this file.
# The screenshots are kept in $E2E_SHOTS (default: the directory the script started
# in) as e2e_<script>_before.png, _graph.png and _after.png, for a person to look at.

source "${E2E_DIR:-$(dirname "${BASH_SOURCE[0]}")}/lib.sh"
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"

X_SHOTS="${E2E_SHOTS:-$PWD}"
X_NAME="${0##*/}"
X_NAME="${X_NAME%.sh}"
X_SHOT=""              # WIDTHxHEIGHT of the screenshots, from the screen's corner
X_PIDS=()              # the X server and the terminal, stopped when the script ends
cd "$E2E_WORK" || e2e_fail "no work directory"

_x_cleanup()
{
    local p
    for p in "${X_PIDS[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${X_PIDS[@]}"; do wait "$p" 2>/dev/null; done
    _e2e_cleanup
}
trap _x_cleanup EXIT

# No tmux screen to show when a check fails: the screenshots tell.
e2e_dump() { echo "screenshots, where taken: $X_SHOTS/e2e_${X_NAME}_*.png"; }

x_skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }

# x_need TOOL... - skips the script unless the tools (and the X server, ImageMagick) are here.
x_need()
{
    local tool
    for tool in Xvfb import convert compare "$@"; do
        command -v "$tool" >/dev/null 2>&1 || x_skip "$tool is not installed"
    done
}

# x_start_display - an X server of the script's own; it picks a free display itself and
# tells its number, which goes to DISPLAY.
x_start_display()
{
    local i
    exec 3> "$E2E_TMP/display"
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$E2E_TMP/xvfb.log" 2>&1 &
    X_PIDS+=($!)
    exec 3>&-
    for (( i = 0; i < 50; i++ )); do
        [ -s "$E2E_TMP/display" ] && break
        sleep 0.1
    done
    [ -s "$E2E_TMP/display" ] || x_skip "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$(head -n 1 "$E2E_TMP/display")"
}

# x_start_meter - the simulated meter at 9600 baud with 20 readings: $E2E_METER_PORT.
x_start_meter()
{
    printf 'baud = 9600\n' > "$E2E_TMP/meter.scn"
    e2e_start_meter -s "$E2E_TMP/meter.scn" --readings 20
}

# x_start_xterm [XTERM OPTION...] -- [ENV OPTION...] - the program in xterm as a VT340
# (sixel) with no border, so the text area starts at the screen's corner; xterm logs
# what the program writes to $E2E_TMP/out.log. The ENV OPTIONs (e.g. -u DISPLAY) go to
# env before the program, which gets the meter's port and no GLYMARK_GRAPHICS.
x_start_xterm()
{
    local -a xopts=() eopts=()
    while [ $# -gt 0 ] && [ "$1" != -- ]; do xopts+=("$1"); shift; done
    [ "${1:-}" = -- ] && shift
    eopts=("$@")
    HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_CONFIG" \
    xterm -ti vt340 "${xopts[@]}" -b 0 -bw 0 -l -lf "$E2E_TMP/out.log" \
        -e env -u TMUX -u GLYMARK_GRAPHICS "${eopts[@]}" GLYMARK_PORTS="$E2E_METER_PORT" \
        "$GLYMARK_BIN" > "$E2E_TMP/xterm.log" 2>&1 &
    local xterm_pid=$! i prog
    X_PIDS+=($xterm_pid)
    # The program's terminal, to type into.
    X_TTY=""
    for (( i = 0; i < 50; i++ )); do
        prog="$(pgrep -P "$xterm_pid" | head -n 1)"
        [ -n "$prog" ] && X_TTY="$(readlink "/proc/$prog/fd/0" 2>/dev/null)"
        [ -n "$X_TTY" ] && return 0
        sleep 0.1
    done
    e2e_fail "xterm did not start the program: $(cat "$E2E_TMP/xterm.log")"
}

# xterm's keys go in as typed on the terminal (TIOCSTI); an error is in $E2E_TMP/keys.err.
x_keys()
{
    perl -e 'open(my $t, "+<", $ARGV[0]) or die "open: $!\n";
             for my $c (split //, $ARGV[1]) { ioctl($t, 0x5412, $c) or die "TIOCSTI: $!\n" }' \
        "$X_TTY" "$1" 2> "$E2E_TMP/keys.err"
}

# What the program has written so far (xterm's log of it) holds TEXT.
x_wait_text()
{
    e2e_poll "${2:-10}" grep -qaF -- "$1" "$E2E_TMP/out.log" ||
        e2e_fail "waited ${2:-10} s for \"$1\""
}

# x_shot FILE - a screenshot of the $X_SHOT area.
x_shot() { import -window root -crop "$X_SHOT+0+0" +repage "$1" 2>/dev/null; }

# x_shot_settled FILE - a screenshot once the screen has stopped changing: two shots in
# a row alike (xterm logs the text before it has drawn all of it), within 10 s.
x_shot_settled()
{
    local prev="$E2E_TMP/settle.png" diff i
    x_shot "$prev"
    for (( i = 0; i < 50; i++ )); do
        sleep 0.2
        x_shot "$1"
        diff="$(compare -metric AE "$prev" "$1" /dev/null 2>&1)"
        [ "$diff" = 0 ] && return 0
        cp "$1" "$prev"
    done
    e2e_fail "the screen did not settle in 10 s for the screenshot $1"
}

# How blue the picture is, 0 to 1: the text screens are blue, the graph is black.
x_blueness() { convert "$1" -channel B -separate -format "%[fx:mean]" info:; }

# The most light pixels in one row and in one column of the picture: the axes.
x_axes()
{
    convert "$1" -colorspace gray -threshold 50% -negate -compress none pbm:- |
    awk 'NR == 2 { w = $1; h = $2; next } NR > 2 {
             for (i = 1; i <= NF; i++) { if ($i == 1) { r[int(n / w)]++; c[n % w]++ } n++ } }
         END { for (y in r) if (r[y] > best_r) best_r = r[y]
               for (x in c) if (c[x] > best_c) best_c = c[x]
               print best_r + 0, best_c + 0 }'
}

# x_plot_to_graph - from the title screen: the download from the meter on COM 1, the
# plot with the set-up forms accepted as they come; the screenshot before the graph is
# $E2E_TMP/before.png, and the last key, which shows the graph, is typed. Skips where
# keys cannot be typed into the terminal.
x_plot_to_graph()
{
    x_wait_text "or ESCAPE to exit the program."
    x_keys $'\r' || x_skip "keys cannot be typed into the terminal: $(cat "$E2E_TMP/keys.err")"
    x_wait_text "MAIN MENU"
    x_keys d
    x_wait_text "METER is attached, or Escape to abort"
    x_keys 1
    x_wait_text "Press any key to start" 30
    x_keys $'\r'
    x_wait_text "Display METER Data" 30
    x_keys l
    x_wait_text "Enter starting and ending"
    x_keys $'\r\r'                          # Enter moves to the ending date, then accepts
    x_wait_text "values selected for plotting"   # in xterm's log only what changed shows
    x_shot_settled "$E2E_TMP/before.png"
    x_keys $'\r\r'
}

# x_expect_graph ROW COL - the graph on the screen within 10 s: a black picture with a
# white axis line of at least ROW pixels across and one of at least COL pixels down.
# Sets $X_ROW and $X_COL to the longest lines found.
x_expect_graph()
{
    local graph="" blue="" i
    X_ROW=0 X_COL=0
    for (( i = 0; i < 50; i++ )); do
        sleep 0.2
        x_shot "$E2E_TMP/graph.png"
        blue="$(x_blueness "$E2E_TMP/graph.png")"
        read -r X_ROW X_COL <<< "$(x_axes "$E2E_TMP/graph.png")"
        if awk -v b="$blue" 'BEGIN { exit !(b < 0.1) }' && (( X_ROW >= $1 && X_COL >= $2 )); then
            graph=yes
            break
        fi
    done
    cp "$E2E_TMP/before.png" "$X_SHOTS/e2e_${X_NAME}_before.png" 2>/dev/null
    cp "$E2E_TMP/graph.png" "$X_SHOTS/e2e_${X_NAME}_graph.png" 2>/dev/null
    [ -n "$graph" ] ||
        e2e_fail "no graph on the screen (blue $blue, longest light row $X_ROW, column $X_COL pixels)"
    echo "graph shown: axis rows of $X_ROW and columns of $X_COL pixels"
}

# x_expect_text_back - a key ends the graph: within 10 s the text screen is as it was
# before it; the cursor may stand elsewhere (two cells' pixels).
x_expect_text_back()
{
    local diff="" i
    x_keys ' '
    for (( i = 0; i < 50; i++ )); do
        sleep 0.2
        x_shot "$E2E_TMP/after.png"
        diff="$(compare -metric AE "$E2E_TMP/before.png" "$E2E_TMP/after.png" /dev/null 2>&1)"
        [[ "$diff" =~ ^[0-9]+$ ]] && (( diff <= 400 )) && break
    done
    cp "$E2E_TMP/after.png" "$X_SHOTS/e2e_${X_NAME}_after.png" 2>/dev/null
    [[ "$diff" =~ ^[0-9]+$ ]] && (( diff <= 400 )) ||
        e2e_fail "the text screen did not come back: $diff pixels differ"
    echo "text screen back: $diff pixels differ"
}
