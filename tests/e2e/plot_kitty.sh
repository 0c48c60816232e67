# A plot in kitty under Xvfb (mesa's software renderer): the program downloads from
# metersim, plots with the set-up forms accepted as they come, shows the graph through
# the kitty graphics protocol (the screenshot has both axes), and after a key the
# picture is deleted and the text screen is back pixel for pixel. kitty's remote control
# reads the screen's text and types the keys. Skipped (exit 77) where Xvfb, kitty or
# ImageMagick cannot be had, or kitty does not start.
source "${E2E_DIR:-$(dirname "$0")}/lib_x.sh"

x_need kitty
x_start_display
x_start_meter

# 80 x 25 cells (of 9 x 20 pixels: 720 x 500) from the screen's corner; no config of
# the user's, no remembered size. The program has no display of its own: the graph can
# only come through kitty.
X_SHOT=720x500
SOCK="$E2E_TMP/kitty.sock"
HOME="$E2E_HOME" XDG_CONFIG_HOME="$E2E_CONFIG" XDG_CACHE_HOME="$E2E_HOME/.cache" \
LIBGL_ALWAYS_SOFTWARE=1 \
kitty --config NONE -o remember_window_size=no -o initial_window_width=80c \
    -o initial_window_height=25c -o allow_remote_control=yes -o cursor_blink_interval=0 \
    --listen-on "unix:$SOCK" \
    env -u DISPLAY -u TMUX -u GLYMARK_GRAPHICS GLYMARK_PORTS="$E2E_METER_PORT" "$GLYMARK_BIN" \
    > "$E2E_TMP/kitty.log" 2>&1 &
X_PIDS+=($!)

k() { kitty @ --to "unix:$SOCK" "$@"; }

# A failed check shows the screen's text.
e2e_dump() { echo "----- kitty's screen -----"; k get-text 2>/dev/null; echo "--------------------------"; }

# The screen's text holds TEXT.
screen_has() { k get-text 2>/dev/null | grep -qF -- "$1"; }
x_wait_text() { e2e_poll "${2:-10}" screen_has "$1" || e2e_fail "waited ${2:-10} s for \"$1\""; }

# The bytes go in as typed. send-text reads Python escapes; Return and Escape go in that
# form (two bare Returns in one send did not reach the program as two keys), and a
# backslash is doubled.
x_keys()
{
    local text="${1//\\/\\\\}"
    text="${text//$'\r'/\\r}"
    text="${text//$'\033'/\\x1b}"
    k send-text -- "$text" > /dev/null || e2e_fail "kitty took no keys"
}

e2e_poll 10 screen_has "or ESCAPE to exit the program." ||
    x_skip "kitty did not start here: $(tail -n 3 "$E2E_TMP/kitty.log")"
x_plot_to_graph

# The graph: a black screen with a white axis line of most of the width (the axis runs
# over 87 % of the 720 pixels) and one of most of the height (90 % of 500).
x_expect_graph 550 380

# The picture deleted and the text screen back as it was.
x_expect_text_back
x_keys $'\033'
e2e_pass
