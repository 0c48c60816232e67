# A plot from a sixel terminal too small for the graph, with an X display there: xterm
# as a VT340 with its default font (80 x 25 cells of 6 x 13: a sixel area of 480 x 325,
# under the graph's 640 x 348) gives way to the X11 window, which shows both axes; a key
# typed in the terminal ends the graph, the window goes and the text screen is as it was.
# Skipped (exit 77) where Xvfb, xterm or key injection cannot be had.
set -u
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb xterm import convert compare perl; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

TMP="$(mktemp -d "${TMPDIR:-/tmp}/glymark-x11fb.XXXXXX")"
SHOTS="${E2E_SHOTS:-$PWD}"           # the screenshots are kept for a person to look at
PIDS=()
cleanup()
{
    local p
    for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null; done
    for p in "${PIDS[@]}"; do wait "$p" 2>/dev/null; done
    rm -rf "$TMP"
}
trap cleanup EXIT
trap 'exit 1' INT TERM HUP

# Xvfb picks a free display itself and tells its number.
exec 3> "$TMP/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp > "$TMP/xvfb.log" 2>&1 &
PIDS+=($!)
exec 3>&-
for (( i = 0; i < 50; i++ )); do
    [ -s "$TMP/display" ] && break
    sleep 0.1
done
[ -s "$TMP/display" ] || skip "Xvfb did not start: $(tail -n 3 "$TMP/xvfb.log")"
export DISPLAY=":$(head -n 1 "$TMP/display")"

printf 'baud = 9600\n' > "$TMP/meter.scn"
"$METERSIM_BIN" -s "$TMP/meter.scn" --readings 20 > "$TMP/sim.out" 2> "$TMP/sim.err" &
PIDS+=($!)
SIM_PATH=""
for (( i = 0; i < 50; i++ )); do
    SIM_PATH="$(head -n 1 "$TMP/sim.out" 2>/dev/null)"
    [ -n "$SIM_PATH" ] && break
    sleep 0.1
done
[ -n "$SIM_PATH" ] || fail "metersim gave no pty path: $(cat "$TMP/sim.err")"

# No border, so the text area (80 x 25 cells of the default font) starts at 0, 0, and
# the graph's window (no window manager places it) covers it from the same corner.
# The program keeps the display.
mkdir -p "$TMP/home/.config" "$TMP/work"
cd "$TMP/work" || fail "no work directory"
HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/home/.config" \
xterm -ti vt340 -geometry 80x25+0+0 -b 0 -bw 0 -l -lf "$TMP/out.log" \
    -e env -u TMUX -u GLYMARK_GRAPHICS GLYMARK_PORTS="$SIM_PATH" "$GLYMARK_BIN" \
    > "$TMP/xterm.log" 2>&1 &
PIDS+=($!)
XTERM_PID=$!

# The program's terminal, to type into.
TTY=""
for (( i = 0; i < 50; i++ )); do
    PROG="$(pgrep -P "$XTERM_PID" | head -n 1)"
    [ -n "$PROG" ] && TTY="$(readlink "/proc/$PROG/fd/0" 2>/dev/null)"
    [ -n "$TTY" ] && break
    sleep 0.1
done
[ -n "$TTY" ] || fail "xterm did not start the program: $(cat "$TMP/xterm.log")"

# Keys go in as typed on the terminal (TIOCSTI).
type_keys()
{
    perl -e 'open(my $t, "+<", $ARGV[0]) or die "open: $!\n";
             for my $c (split //, $ARGV[1]) { ioctl($t, 0x5412, $c) or die "TIOCSTI: $!\n" }' \
        "$TTY" "$1" 2> "$TMP/sti.err"
}

# What the program has written so far (xterm's log of it) holds TEXT.
wait_text()
{
    local limit=$(( ${2:-10} * 10 ))
    for (( i = 0; i < limit; i++ )); do
        grep -qaF -- "$1" "$TMP/out.log" 2>/dev/null && return 0
        sleep 0.1
    done
    fail "waited ${2:-10} s for \"$1\""
}

shot() { import -window root -crop 640x480+0+0 +repage "$1" 2>/dev/null; }

# How blue the picture is, 0 to 1: the text screens are blue, the graph is black.
blueness() { convert "$1" -channel B -separate -format "%[fx:mean]" info:; }

# The most light pixels in one row and in one column of the picture: the axes.
axes()
{
    convert "$1" -colorspace gray -threshold 50% -negate -compress none pbm:- |
    awk 'NR == 2 { w = $1; h = $2; next } NR > 2 {
             for (i = 1; i <= NF; i++) { if ($i == 1) { r[int(n / w)]++; c[n % w]++ } n++ } }
         END { for (y in r) if (r[y] > best_r) best_r = r[y]
               for (x in c) if (c[x] > best_c) best_c = c[x]
               print best_r + 0, best_c + 0 }'
}

wait_text "or ESCAPE to exit the program."
type_keys $'\r' || skip "keys cannot be typed into the terminal: $(cat "$TMP/sti.err")"
wait_text "MAIN MENU"
type_keys d
wait_text "METER is attached, or Escape to abort"
type_keys 1
wait_text "Press any key to start" 30
type_keys $'\r'
wait_text "Display METER Data" 30
type_keys l
wait_text "Enter starting and ending"
type_keys $'\r\r'                       # Enter moves to the ending date, then accepts
wait_text "values selected for plotting"   # only what changed reaches the log
sleep 1
shot "$TMP/before.png"

type_keys $'\r\r'
# The graph: a black 640 x 480 window with a white axis line of most of its width
# (557 pixels) and one of most of its height (415 pixels); no sixel was sent.
graph=""
for (( i = 0; i < 50; i++ )); do
    sleep 0.2
    shot "$TMP/graph.png"
    blue="$(blueness "$TMP/graph.png")"
    read -r row col <<< "$(axes "$TMP/graph.png")"
    if awk -v b="$blue" 'BEGIN { exit !(b < 0.1) }' && (( row >= 550 && col >= 400 )); then
        graph=yes
        break
    fi
done
cp "$TMP/before.png" "$SHOTS/e2e_plot_x11_fallback_before.png" 2>/dev/null
cp "$TMP/graph.png" "$SHOTS/e2e_plot_x11_fallback_graph.png" 2>/dev/null
[ -n "$graph" ] ||
    fail "no graph on the screen (blue $blue, longest light row $row, column $col pixels)"
echo "graph shown: axis rows of $row and columns of $col pixels"
grep -qaF $'\033P' "$TMP/out.log" && fail "a sixel picture was sent to the small terminal"
grep -qaF "Adapter cannot switch" "$TMP/out.log" && fail "the plot was refused"

type_keys ' '
# The window gone and the text screen back as it was; the cursor may stand elsewhere.
diff=""
for (( i = 0; i < 50; i++ )); do
    sleep 0.2
    shot "$TMP/after.png"
    diff="$(compare -metric AE "$TMP/before.png" "$TMP/after.png" /dev/null 2>&1)"
    [[ "$diff" =~ ^[0-9]+$ ]] && (( diff <= 400 )) && break
done
cp "$TMP/after.png" "$SHOTS/e2e_plot_x11_fallback_after.png" 2>/dev/null
[[ "$diff" =~ ^[0-9]+$ ]] && (( diff <= 400 )) ||
    fail "the text screen did not come back: $diff pixels differ"
echo "text screen back: $diff pixels differ"

type_keys $'\033'
echo "PASS: ${0##*/}"
exit 0
