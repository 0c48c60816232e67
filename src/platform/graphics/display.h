// display.h - inside the graphics library: what the drawing core
// (core.cpp: the pixel buffer, the operations, the test adapter) needs from
// the display side (the adapters: sixel, kitty, x11, png, none) and from the font.
#pragma once

// Chooses the display (GLYMARK_GRAPHICS, else the first adapter of the detection
// order that works) and enters graphics. Returns the adapter's driver number (> 0) with
// its pixel area in *w, *h (never less than 640 x 480), or a negative failure code
// (grNotDetected when no adapter works). Detection answers never reach the keys.
int  gr_display_open(int *w, int *h);
// The frame to show: w * h bytes, 0 background, anything else ink; it stays valid until
// gr_display_close. Until then the frame is put on the screen whenever the console
// flushes (before every wait for input), and a key or button in the graph's own window
// counts as a key of the console.
void gr_display_frame(const unsigned char *pix, int w, int h);
// Takes the graph off the screen and repaints the text screen from the kit's cells.
void gr_display_close(void);

// The stroked font (Hershey Roman Simplex). `size` is settextstyle's size.
// Extent in pixels of `text` drawn at `size`.
void gr_font_extent(const char *text, int size, int *w, int *h);
// Draws `text` with its box's top left corner at x, y: every stroke as a line segment.
void gr_font_draw(const char *text, int x, int y, int size,
                  void (*segment)(int x1, int y1, int x2, int y2));
