// graphics.h - the plot's graphics library: a pixel buffer and the operations the
// plot uses, shown on the screen by the first display adapter that works.
//
// initgraph with driver 0 detects an adapter (GLYMARK_GRAPHICS forces one: sixel,
// kitty, x11, png:PATH, none; detect,png:PATH detects and falls back on it), takes a mode of its pixel area but never less than
// 640 x 480 nor more than 4096 a side, and clears the buffer. Drawing goes into the buffer; the picture is shown
// before the program next waits for a key (mschar), and a key typed in the terminal or
// in the graph's own window ends that wait. closegraph leaves graphics and puts the
// text screen back exactly as the kit's cells hold it.
//
// The adapters are tables chosen in one place (display.h); the tests put a recording
// adapter of their own in place of detection through the same seam.
#pragma once

// initgraph's failure codes, left in *driver.
constexpr int grNotDetected = -2;      // no graphics adapter found
constexpr int grNoLoadMem = -5;        // not enough memory for the driver
constexpr int grTooSmall = -9;         // the adapters that work cannot show 640 x 348
constexpr int grError = -11;           // any other failure
constexpr int grIOerror = -12;         // the picture could not be written
// The driver number of a colour graphics adapter (too coarse for the graph); no display
// adapter of ours is one, but the plot refuses it should one report it.
constexpr int CGA = 1;

// The drivers and the font are built in: registering them always succeeds (returns 0).
int registerfarbgidriver(int driver);
int registerfarbgifont(int font);

// driver 0: detect. On success *driver is the adapter's number (> 0) and *mode its
// mode; on failure *driver holds a negative code. `path` is never read.
void initgraph(int *driver, int *mode, const char *path);
int  getmaxx(void);                    // largest x of the mode (width - 1)
int  getmaxy(void);                    // largest y of the mode (height - 1)
void closegraph(void);

void line(int x1, int y1, int x2, int y2);
void drawpoly(int n, const int *points);          // n points as x, y pairs: an open line
void settextstyle(int font, int direction, int size);
void settextjustify(int horiz, int vert);         // 1, 1: centred on the position
void moveto(int x, int y);
void outtext(const char *text);

// Where the graph goes to a file (png:PATH) rather than to a screen: writes the
// finished graph there now, so the program can say where it is before it waits for the
// key that ends the graph. 1 with the file's name in *path (valid until closegraph);
// 0 when the graph is shown on a screen (the wait for its key puts it there);
// grIOerror when the file could not be written (graphresult says so after closegraph).
int graphkeep(const char **path);

// The outcome of the last graph: 0, or grIOerror when its picture could not be kept
// (a PNG file not written, a full disk). Read once after closegraph; reading clears it.
int graphresult(void);
