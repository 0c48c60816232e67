// display.h - inside the graphics library: what the drawing core
// (core.cpp: the pixel buffer and the operations) needs from the display side (the
// adapters and the one place that chooses among them) and from the font; and the seam
// through which the tests put an adapter of their own in place of detection.
#pragma once

struct GrAdapterOps;

// The drawing operations as a table. The core's own (gr_pixel_draw) draw into the pixel
// buffer; an adapter may put a table of its own in front of them (the tests' recording
// adapter does, and passes every call on).
struct GrDrawOps {
    void (*entered)(int driver, int mode, int w, int h);   // what initgraph ended with
    void (*left)(void);                                     // closegraph
    void (*line)(int x1, int y1, int x2, int y2);
    void (*drawpoly)(int n, const int *points);
    void (*settextstyle)(int font, int direction, int size);
    void (*settextjustify)(int horiz, int vert);
    void (*moveto)(int x, int y);
    void (*outtext)(const char *text);
};
extern const GrDrawOps gr_pixel_draw;

// Puts `a` in place of detection and GLYMARK_GRAPHICS: every initgraph then enters it
// (its probe gives the area). Null goes back to detection.
void gr_adapter_use(const GrAdapterOps *a);
// The drawing operations in force: the adapter put in place's, else the pixels'.
const GrDrawOps *gr_draw_ops(void);

// Chooses the display (the adapter put in place, else GLYMARK_GRAPHICS, else the first
// adapter of the detection order that can show the graph) and enters graphics. Returns
// the adapter's driver number (> 0) with the mode in *w, *h, or a negative failure code
// (grNotDetected when no adapter works, grTooSmall when those that work are too small).
// Detection answers never reach the keys.
int  gr_display_open(int *w, int *h);
// The frame to show: w * h bytes, 0 background, anything else ink; it stays valid until
// gr_display_close. Until then the frame is put on the screen whenever the console
// flushes (before every wait for input), and a key or button in the graph's own window
// counts as a key of the console.
void gr_display_frame(const unsigned char *pix, int w, int h);
// For an adapter whose picture is a file (png:PATH): the frame written there now.
// 1 with the file's name in *path (valid until gr_display_close), 0 when the adapter
// shows the picture on a screen instead, grIOerror when the file was not written.
int  gr_display_keep(const char **path);
// Takes the graph off the screen and repaints the text screen from the kit's cells.
// Returns 0, or grIOerror when the last showing of the picture failed (a file not
// written).
int  gr_display_close(void);

// The pixel buffer of the last graph (one byte a pixel, 0 background, 1 ink).
const unsigned char *graphics_pixels(int *w, int *h);

// The stroked font (Hershey Roman Simplex). `size` is settextstyle's size.
// Extent in pixels of `text` drawn at `size`.
void gr_font_extent(const char *text, int size, int *w, int *h);
// Draws `text` with its box's top left corner at x, y: every stroke as a line segment.
void gr_font_draw(const char *text, int x, int y, int size,
                  void (*segment)(int x1, int y1, int x2, int y2));
