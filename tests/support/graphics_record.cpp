// The tests' recording graphics adapter: an adapter table like the real ones, with a
// drawing table in front of the pixels that records every call and passes it on.
#include "graphics_record.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/adapt.h"

namespace {

// A negative rec_fail is what rec_open returns; a positive one becomes the adapter's driver number
// in graphics_test; 0 does neither.
int rec_w = 640, rec_h = 480, rec_fail;
bool rec_show_fails;
int cur_x, cur_y;                            // the position a TEXT is recorded at
constexpr int MAX_OPS = 4096;
constexpr int MAX_PTS = 8192;                // x, y pairs
GrOp ops[MAX_OPS];
int nops;
// npts and MAX_PTS count pairs, so pair i is at pts[2 * i] and pts[2 * i + 1].
int pts[MAX_PTS * 2];
int npts;

// Aborts the run instead of dropping entries, so a test never checks a cut-off record.
[[noreturn]] void out_of_room(const char *what, int cap)
{
    fprintf(stderr, "graphics_record: more than %d %s recorded in one graph\n", cap, what);
    abort();
}

void record(GrOp::Kind kind, int a, int b, int c, int d, const char *text = nullptr)
{
    if (nops >= MAX_OPS) out_of_room("operations", MAX_OPS);
    GrOp &o = ops[nops++];
    o.kind = kind;
    o.a = a;
    o.b = b;
    o.c = c;
    o.d = d;
    // Slots are reused from graph to graph, so an old text must be cleared here.
    o.text[0] = 0;
    if (text) {
        // A text as long as the array is refused too, since strcpy also writes the terminator.
        if (strlen(text) >= sizeof o.text) {
            fprintf(stderr, "graphics_record: a text of %zu characters, room for %zu: %s\n",
                    strlen(text), sizeof o.text - 1, text);
            abort();
        }
        strcpy(o.text, text);
    }
}

void rec_entered(int driver, int mode, int w, int h)
{
    // Clearing on entry, not on leaving, keeps a closed graph readable until the next one starts,
    // and makes INIT operation 0.
    nops = npts = 0;                         // what the last graph recorded is forgotten
    if (driver > 0) cur_x = cur_y = 0;       // initgraph starts at the origin
    record(GrOp::INIT, driver, mode, w, h);
}

void rec_left(void)
{
    record(GrOp::CLOSE, 0, 0, 0, 0);
    gr_pixel_draw.left();
}

void rec_line(int x1, int y1, int x2, int y2)
{
    record(GrOp::LINE, x1, y1, x2, y2);
    gr_pixel_draw.line(x1, y1, x2, y2);
}

void rec_drawpoly(int n, const int *points)
{
    // The POLY entry holds the index of its first pair and the pair count: after a 3-point
    // polyline the next one records 3 and starts at pts[6]. An n of 0 or less records nothing,
    // which also keeps a negative n out of the memcpy size, but the call is still passed on.
    if (n > 0) {
        if (npts + n > MAX_PTS) out_of_room("polyline points", MAX_PTS);
        record(GrOp::POLY, npts, n, 0, 0);
        memcpy(pts + 2 * npts, points, sizeof(int) * 2 * (size_t)n);
        npts += n;
    }
    gr_pixel_draw.drawpoly(n, points);
}

void rec_settextstyle(int font, int direction, int size)
{
    record(GrOp::STYLE, font, direction, size, 0);
    gr_pixel_draw.settextstyle(font, direction, size);
}

void rec_settextjustify(int horiz, int vert)
{
    record(GrOp::JUSTIFY, horiz, vert, 0, 0);
    gr_pixel_draw.settextjustify(horiz, vert);
}

void rec_moveto(int x, int y)
{
    record(GrOp::MOVETO, x, y, 0, 0);
    cur_x = x;
    cur_y = y;
    gr_pixel_draw.moveto(x, y);
}

void rec_outtext(const char *text)
{
    // Recording a text does not advance cur_x, so two texts with no moveto between them record the
    // same position.
    record(GrOp::TEXT, cur_x, cur_y, 0, 0, text);
    gr_pixel_draw.outtext(text);
}

const GrDrawOps rec_draw = { rec_entered, rec_left, rec_line, rec_drawpoly,
                             rec_settextstyle, rec_settextjustify, rec_moveto, rec_outtext };

bool rec_probe(GrProbe *, bool, GrArea *a)
{
    *a = { rec_w, rec_h, 0 };
    return true;
}

int rec_open(const char *, int, int) { return rec_fail < 0 ? rec_fail : 0; }
bool rec_show(const unsigned char *, int, int, bool) { return !rec_show_fails; }
void rec_close(void) {}

// Not const, because graphics_test changes the driver number.
GrAdapterOps rec_adapter = {
    .driver = GR_RECORD_DRIVER, .name = "record", .fixed_mode = true, .probe = rec_probe,
    .open = rec_open, .show = rec_show, .close = rec_close, .draw = &rec_draw,
};

}   // namespace

void graphics_test(bool on, int w, int h, int fail)
{
    rec_w = w;
    rec_h = h;
    rec_fail = fail;
    rec_show_fails = false;
    rec_adapter.driver = fail > 0 ? fail : GR_RECORD_DRIVER;
    nops = npts = 0;
    cur_x = cur_y = 0;
    gr_adapter_use(on ? &rec_adapter : nullptr);
}

void graphics_test_show_fails(bool on) { rec_show_fails = on; }

// Hands out the live array, not a copy: the next graph overwrites it.
int graphics_ops(const GrOp **out)
{
    if (out) *out = ops;
    return nops;
}

const int *graphics_points(void) { return pts; }

const GrOp *graphics_last_op(GrOp::Kind kind)
{
    // The test comes before the decrement, so 3 operations are visited as 2, 1, 0, and an empty
    // record falls through to nullptr.
    for (int i = nops; i-- > 0;)
        if (ops[i].kind == kind) return &ops[i];
    return nullptr;
}
