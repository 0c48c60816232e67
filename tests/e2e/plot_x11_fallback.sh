# A plot from a sixel terminal too small for the graph, with an X display there: xterm
# as a VT340 with its default font (80 x 25 cells of 6 x 13: a sixel area of 480 x 325,
# under the graph's 640 x 348) gives way to the X11 window, which shows both axes; a key
# typed in the terminal ends the graph, the window goes and the text screen is as it was.
# Skipped (exit 77) where Xvfb, xterm or key injection cannot be had.
source "${E2E_DIR:-$(dirname "$0")}/lib_x.sh"

x_need xterm perl
x_start_display
x_start_meter

# The text area (80 x 25 cells of the default font) starts at the screen's corner, and
# the graph's window (no window manager places it) covers it from the same corner.
# The program keeps the display.
X_SHOT=640x480
x_start_xterm -geometry 80x25+0+0 --
x_plot_to_graph

# The graph: a black 640 x 480 window with a white axis line of most of its width
# (557 pixels) and one of most of its height (415 pixels); no sixel was sent.
x_expect_graph 550 400
grep -qaF $'\033P' "$E2E_TMP/out.log" && e2e_fail "a sixel picture was sent to the small terminal"
grep -qaF "Adapter cannot switch" "$E2E_TMP/out.log" && e2e_fail "the plot was refused"

# The window gone and the text screen back as it was.
x_expect_text_back
x_keys $'\033'
e2e_pass
