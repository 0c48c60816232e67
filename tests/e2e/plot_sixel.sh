# A plot in a real sixel terminal: xterm as a VT340 under Xvfb. The program downloads
# from metersim, plots with the set-up forms accepted as they come, shows the graph as
# sixel (the screenshot has both axes), and after a key the text screen is back pixel
# for pixel. Skipped (exit 77) where Xvfb, xterm or key injection cannot be had.
source "${E2E_DIR:-$(dirname "$0")}/lib_x.sh"

x_need xterm perl
x_start_display
x_start_meter

# 80 x 25 cells of 10 x 20 pixels: a text area of 800 x 500. The program has no display
# of its own: the graph can only come as sixel.
X_SHOT=800x500
x_start_xterm -fn 10x20 -geometry 80x25+0+0 -- -u DISPLAY
x_plot_to_graph

# The graph: a black screen with a white axis line of most of the width and one of
# most of the height.
x_expect_graph 600 350

x_expect_text_back
x_keys $'\033'
e2e_pass
