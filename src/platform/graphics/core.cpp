// core.cpp - the drawing core of the graphics library: the pixel buffer and the
// operations the plot uses, each passed to the drawing table in force (display.h).
//
// Lines are drawn exactly between the given pixel coordinates, both end points set,
// and clipped to the buffer pixel by pixel, so a clipped line keeps the pixels it
// would have had unclipped. Text goes through the stroked font of graphics_display.h.
#include "platform/graphics/graphics.h"
#include "platform/graphics/display.h"

#include <cstring>

namespace {

// The largest pixel area the buffer holds; a display that offers more fails as a driver
// that does not fit in memory would.
constexpr int GR_MAX_W = 4096;
constexpr int GR_MAX_H = 4096;

unsigned char gr_pix[GR_MAX_W * GR_MAX_H];   // one byte a pixel: 0 background, 1 ink
int gr_w, gr_h;                              // size of the mode last entered
bool gr_on;                                  // between a successful initgraph and closegraph
bool gr_shown;                               // the display holds the frame
int gr_result;                               // what graphresult reports
int cp_x, cp_y;                              // current position (moveto)
int text_size = 1, text_horiz, text_vert = 2; // settextstyle, settextjustify

inline void put_pixel(long long x, long long y)
{
    if (x >= 0 && y >= 0 && x < gr_w && y < gr_h)
        gr_pix[y * gr_w + x] = 1;
}

// Bresenham's line in closed form: step i along the major axis, the minor axis moves
// round(i * minor / major) with halves rounded up. Only the steps whose major
// coordinate lies inside the buffer are walked, so a long line outside costs nothing.
void draw_line(long long x1, long long y1, long long x2, long long y2)
{
    long long dx = x2 - x1, dy = y2 - y1;
    long long ax = dx < 0 ? -dx : dx, ay = dy < 0 ? -dy : dy;
    int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
    bool xmajor = ax >= ay;
    long long major = xmajor ? ax : ay, minor = xmajor ? ay : ax;
    long long m0 = xmajor ? x1 : y1;         // major coordinate at step 0
    int ms = xmajor ? sx : sy;
    long long limit = (xmajor ? gr_w : gr_h) - 1;

    // Steps i in [lo, hi] keep m0 + ms * i inside 0 .. limit.
    long long lo, hi;
    if (ms > 0) {
        lo = -m0;
        hi = limit - m0;
    } else {
        lo = m0 - limit;
        hi = m0;
    }
    if (lo < 0) lo = 0;
    if (hi > major) hi = major;
    for (long long i = lo; i <= hi; i++) {
        long long step = major ? (2 * i * minor + major) / (2 * major) : 0;
        if (xmajor)
            put_pixel(x1 + sx * i, y1 + sy * step);
        else
            put_pixel(x1 + sx * step, y1 + sy * i);
    }
}

void font_segment(int x1, int y1, int x2, int y2)
{
    draw_line(x1, y1, x2, y2);
}

// The pixels' own operations: what gr_pixel_draw holds.
void px_entered(int, int, int, int) {}
void px_left(void) {}

void px_line(int x1, int y1, int x2, int y2)
{
    if (gr_on)
        draw_line(x1, y1, x2, y2);
}

void px_drawpoly(int n, const int *points)
{
    if (!gr_on)
        return;
    if (n == 1)
        draw_line(points[0], points[1], points[0], points[1]);
    for (int i = 1; i < n; i++)
        draw_line(points[2 * i - 2], points[2 * i - 1], points[2 * i], points[2 * i + 1]);
}

// The direction is taken but every text is drawn horizontally: the plot writes no
// other kind.
void px_settextstyle(int, int, int size) { text_size = size; }

void px_settextjustify(int horiz, int vert)
{
    text_horiz = horiz;
    text_vert = vert;
}

void px_moveto(int x, int y)
{
    cp_x = x;
    cp_y = y;
}

// Draws text at the current position: horizontally 0 from it, 1 centred on it, 2
// ending at it; vertically 0 standing on it, 1 centred on it, 2 hanging from it.
void px_outtext(const char *text)
{
    if (!gr_on)
        return;
    int w = 0, h = 0;
    gr_font_extent(text, text_size, &w, &h);
    int x = text_horiz == 1 ? cp_x - w / 2 : text_horiz == 2 ? cp_x - w : cp_x;
    int y = text_vert == 1 ? cp_y - h / 2 : text_vert == 0 ? cp_y - h : cp_y;
    gr_font_draw(text, x, y, text_size, font_segment);
}

} // namespace

const GrDrawOps gr_pixel_draw = { px_entered, px_left, px_line, px_drawpoly,
                                  px_settextstyle, px_settextjustify, px_moveto, px_outtext };

// Every driver is part of the program: nothing to load.
int registerfarbgidriver(int) { return 0; }
int registerfarbgifont(int) { return 0; }

// Enters graphics: *driver 0 detects (the first display that works, or the adapter put
// in place); a positive driver opens the display again, as after an earlier success; a
// negative one is refused. Leaves gr_w, gr_h set and the buffer cleared.
void initgraph(int *driver, int *mode, const char *)
{
    if (gr_on)
        closegraph();
    gr_result = 0;
    int w = 0, h = 0, got;
    if (*driver < 0) {
        got = grError;
    } else {
        // Detection runs on every call, also with the driver an earlier success left:
        // it finds that adapter again unless the terminal changed (resized, or left
        // for another) since, and then the graph follows the change.
        got = gr_display_open(&w, &h);
        gr_shown = got > 0;
    }
    if (got > 0 && (w <= 0 || h <= 0))
        got = grError;
    else if (got > 0 && (w > GR_MAX_W || h > GR_MAX_H))
        got = grNoLoadMem;
    if (got < 0 && gr_shown) {
        gr_display_close();
        gr_shown = false;
    }

    *driver = got;
    *mode = 0;                               // each adapter has one mode: its pixel area
    if (got > 0) {
        gr_w = w;
        gr_h = h;
        memset(gr_pix, 0, (size_t)w * (size_t)h);
        gr_on = true;
        cp_x = cp_y = 0;
        text_size = 1;
        text_horiz = 0;
        text_vert = 2;
        gr_display_frame(gr_pix, w, h);
    }
    gr_draw_ops()->entered(got, *mode, got > 0 ? w : 0, got > 0 ? h : 0);
}

int getmaxx(void) { return gr_w - 1; }
int getmaxy(void) { return gr_h - 1; }

// Leaves graphics; the buffer keeps the last graph. Safe after a failed initgraph.
void closegraph(void)
{
    gr_draw_ops()->left();
    if (gr_shown) {
        int r = gr_display_close();
        if (r < 0) gr_result = r;
    }
    gr_shown = false;
    gr_on = false;
}

int graphkeep(const char **path)
{
    *path = nullptr;
    if (!gr_on || !gr_shown) return 0;
    return gr_display_keep(path);
}

int graphresult(void)
{
    int r = gr_result;
    gr_result = 0;
    return r;
}

void line(int x1, int y1, int x2, int y2) { gr_draw_ops()->line(x1, y1, x2, y2); }
void drawpoly(int n, const int *points) { gr_draw_ops()->drawpoly(n, points); }
void settextstyle(int font, int direction, int size)
{
    gr_draw_ops()->settextstyle(font, direction, size);
}
void settextjustify(int horiz, int vert) { gr_draw_ops()->settextjustify(horiz, vert); }
void moveto(int x, int y) { gr_draw_ops()->moveto(x, y); }
void outtext(const char *text) { gr_draw_ops()->outtext(text); }

const unsigned char *graphics_pixels(int *w, int *h)
{
    if (w) *w = gr_w;
    if (h) *h = gr_h;
    return gr_pix;
}
