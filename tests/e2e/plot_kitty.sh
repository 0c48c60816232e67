# A plot in kitty under Xvfb (mesa's software renderer): the program downloads from
# metersim, plots with the set-up forms accepted as they come, shows the graph through
# the kitty graphics protocol (the screenshot has both axes), and after a key the
# picture is deleted and the text screen is back pixel for pixel. kitty's remote control
# reads the screen's text and types the keys. Skipped (exit 77) where Xvfb, kitty or
# ImageMagick cannot be had, or kitty does not start.
set -u
: "${GLYMARK_BIN:?GLYMARK_BIN is not set}"
: "${METERSIM_BIN:?METERSIM_BIN is not set}"

skip() { echo "SKIP: ${0##*/}: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }

for tool in Xvfb kitty import convert compare; do
    command -v "$tool" >/dev/null 2>&1 || skip "$tool is not installed"
done

TMP="$(mktemp -d "${TMPDIR:-/tmp}/glymark-kitty.XXXXXX")"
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

# 80 x 25 cells (of 9 x 20 pixels: 720 x 500) from the screen's corner; no config of
# the user's, no remembered size. The program has no display of its own: the graph can
# only come through kitty.
SOCK="$TMP/kitty.sock"
mkdir -p "$TMP/home/.config" "$TMP/work"
cd "$TMP/work" || fail "no work directory"
HOME="$TMP/home" XDG_CONFIG_HOME="$TMP/home/.config" XDG_CACHE_HOME="$TMP/home/.cache" \
LIBGL_ALWAYS_SOFTWARE=1 \
kitty --config NONE -o remember_window_size=no -o initial_window_width=80c \
    -o initial_window_height=25c -o allow_remote_control=yes -o cursor_blink_interval=0 \
    --listen-on "unix:$SOCK" \
    env -u DISPLAY -u TMUX -u GLYMARK_GRAPHICS GLYMARK_PORTS="$SIM_PATH" "$GLYMARK_BIN" \
    > "$TMP/kitty.log" 2>&1 &
PIDS+=($!)

k() { kitty @ --to "unix:$SOCK" "$@"; }

# The screen's text holds TEXT.
wait_text()
{
    local limit=$(( ${2:-10} * 10 ))
    for (( i = 0; i < limit; i++ )); do
        k get-text 2>/dev/null | grep -qF -- "$1" && return 0
        sleep 0.1
    done
    fail "waited ${2:-10} s for \"$1\""
}

started=""
for (( i = 0; i < 100; i++ )); do
    k get-text 2>/dev/null | grep -qF "or ESCAPE to exit the program." && { started=yes; break; }
    sleep 0.1
done
[ -n "$started" ] || skip "kitty did not start here: $(tail -n 3 "$TMP/kitty.log")"

type_keys() { k send-text -- "$1" > /dev/null || fail "kitty took no keys"; }

shot() { import -window root -crop 720x500+0+0 +repage "$1" 2>/dev/null; }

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

type_keys '\r'
wait_text "MAIN MENU"
type_keys d
wait_text "METER is attached, or Escape to abort"
type_keys 1
wait_text "Press any key to start" 30
type_keys '\r'
wait_text "Display METER Data" 30
type_keys l
wait_text "Enter starting and ending"
type_keys '\r\r'                        # Enter moves to the ending date, then accepts
wait_text "values selected for plotting"
sleep 1
shot "$TMP/before.png"

type_keys '\r\r'
# The graph: a black screen with a white axis line of most of the width (the axis runs
# over 87 % of the 720 pixels) and one of most of the height (90 % of 500).
graph=""
for (( i = 0; i < 50; i++ )); do
    sleep 0.2
    shot "$TMP/graph.png"
    blue="$(blueness "$TMP/graph.png")"
    read -r row col <<< "$(axes "$TMP/graph.png")"
    if awk -v b="$blue" 'BEGIN { exit !(b < 0.1) }' && (( row >= 550 && col >= 380 )); then
        graph=yes
        break
    fi
done
cp "$TMP/before.png" "$SHOTS/e2e_plot_kitty_before.png" 2>/dev/null
cp "$TMP/graph.png" "$SHOTS/e2e_plot_kitty_graph.png" 2>/dev/null
[ -n "$graph" ] ||
    fail "no graph on the screen (blue $blue, longest light row $row, column $col pixels)"
echo "graph shown: axis rows of $row and columns of $col pixels"

type_keys ' '
# The picture deleted and the text screen back as it was; the cursor may stand
# elsewhere (two cells' pixels).
diff=""
for (( i = 0; i < 50; i++ )); do
    sleep 0.2
    shot "$TMP/after.png"
    diff="$(compare -metric AE "$TMP/before.png" "$TMP/after.png" /dev/null 2>&1)"
    [[ "$diff" =~ ^[0-9]+$ ]] && (( diff <= 400 )) && break
done
cp "$TMP/after.png" "$SHOTS/e2e_plot_kitty_after.png" 2>/dev/null
[[ "$diff" =~ ^[0-9]+$ ]] && (( diff <= 400 )) ||
    fail "the text screen did not come back: $diff pixels differ"
echo "text screen back: $diff pixels differ"

type_keys '\x1b'
echo "PASS: ${0##*/}"
exit 0
