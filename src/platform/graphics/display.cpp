// The display side of the graphics library: the adapter chosen (gr_choose, or the one
// put in place), entering graphics on it, putting the frame on the screen whenever the
// console flushes, and leaving again. Nothing here knows one adapter from another:
// each is its table (adapt.h).
//
// While graphics is on, the console is wrapped: its flush shows the frame (sent again
// only when it changed or the window was resized), and for an adapter with input of
// its own (the X11 window) its wait also blocks there, so a key in either place ends it.
#include <poll.h>

#include <cstdlib>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/term/term.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"

namespace {

const GrAdapterOps *used;             // put in place of detection (the tests'), or null
const GrAdapterOps *adapter;          // null while graphics is off
int mode_w, mode_h, show_w, show_h;

const unsigned char *frame;           // the core's pixel buffer (mode_w x mode_h)
unsigned char *last;                  // the frame as last shown
bool shown;                           // `last` holds what is on the screen
bool show_failed;                     // the last showing failed
unsigned resizes_seen;
unsigned char *pix01;                 // the frame at the shown size, as 0 and 1
const ConsoleOps *inner;              // the console graphics was entered from
ConsoleOps gfx_ops;
char arg[4096];                       // what followed the adapter's name (png:PATH)

void free_buffers()
{
    free(last);
    free(pix01);
    last = pix01 = nullptr;
}

// The frame at the shown size: scaled down where the area is smaller than the mode.
void make_pix01()
{
    if (show_w == mode_w && show_h == mode_h) {
        long n = (long)mode_w * mode_h;
        for (long i = 0; i < n; i++) pix01[i] = frame[i] ? 1 : 0;
    } else {
        gr_scale_frame(frame, mode_w, mode_h, pix01, show_w, show_h);
    }
}

// Puts the frame on the screen if it is not there as it is now.
void show_frame()
{
    if (!frame || !last) return;
    size_t n = (size_t)mode_w * mode_h;
    bool resized = adapter->on_terminal && term_resizes() != resizes_seen;
    if (shown && !resized && memcmp(last, frame, n) == 0) return;
    bool anew = resized || !shown;
    memcpy(last, frame, n);
    shown = true;
    resizes_seen = term_resizes();
    make_pix01();
    show_failed = !adapter->show(pix01, show_w, show_h, anew);
}

void gfx_flush()
{
    // A picture of its own (a file, a window) leaves the text screen showing.
    if (!adapter->on_terminal) inner->flush();
    // A window made too small shows the notice, as the text screen does, while keys
    // are held; the picture comes back (sent anew) once the size is right again.
    if (adapter->on_terminal && term_too_small()) {
        if (shown && adapter->hide) adapter->hide();
        shown = false;
        inner->flush();
        return;
    }
    show_frame();
}

// The keys of the adapter's own input (the X11 window) count as the console's: the
// wait blocks on both.
bool gfx_poll(ConEvent *ev, int timeout_ms)
{
    if (!adapter->event) return inner->poll_event(ev, timeout_ms);
    uint64_t start = clock_us();
    for (;;) {
        if (adapter->event(ev)) return true;
        int left = timeout_ms;
        if (timeout_ms >= 0) {
            uint64_t spent_ms = (clock_us() - start) / 1000;
            left = spent_ms >= (uint64_t)timeout_ms ? 0 : timeout_ms - (int)spent_ms;
        }
        if (inner->poll_event(ev, left)) return true;
        if (left == 0) return false;
        // The wait ended without a key: look again only if the window has news.
        struct pollfd fd = { adapter->input_fd(), POLLIN, 0 };
        if (poll(&fd, 1, 0) <= 0) {
            if (timeout_ms < 0) return false;   // the console gave up: so do we
            uint64_t spent_ms = (clock_us() - start) / 1000;
            if (spent_ms >= (uint64_t)timeout_ms) return false;
        }
    }
}

void gfx_bell() { inner->bell(); }

}   // namespace

void gr_adapter_use(const GrAdapterOps *a) { used = a; }

const GrDrawOps *gr_draw_ops(void)
{
    return used && used->draw ? used->draw : &gr_pixel_draw;
}

int gr_display_open(int *w, int *h)
{
    if (adapter) gr_display_close();
    arg[0] = 0;
    GrProbe probe = {};
    GrArea area = {};
    const GrAdapterOps *a = used;
    if (a) {
        if (!a->probe(&probe, true, &area)) return grNotDetected;
    } else {
        // "detect,CHOICE": the adapter detection finds, else CHOICE (png:PATH), for a
        // graph that is always kept somewhere (the demo's).
        const char *env = getenv("GLYMARK_GRAPHICS");
        const char *fallback = nullptr;
        if (env && strncmp(env, GR_DETECT_THEN, strlen(GR_DETECT_THEN)) == 0) {
            fallback = env + strlen(GR_DETECT_THEN);
            env = nullptr;
        }
        bool forced;
        GrAdapter want = gr_forced(env, &forced, arg, sizeof arg);
        if (forced && want == GR_NONE) return grNotDetected;
        // A file or a window of its own needs nothing of the terminal.
        if (!forced || want == GR_SIXEL || want == GR_KITTY) gr_probe(&probe);
        int why;
        a = gr_choose(&probe, forced, want, &area, &why);
        gr_probe_release(&probe, a);
        if (!a && fallback) {
            want = gr_forced(fallback, &forced, arg, sizeof arg);
            if (forced && want != GR_NONE) {
                if (want == GR_SIXEL || want == GR_KITTY) gr_probe(&probe);
                a = gr_choose(&probe, true, want, &area, &why);
                gr_probe_release(&probe, a);
            }
        }
        if (!a) return why;
    }

    if (a->fixed_mode) {
        mode_w = show_w = area.w;
        mode_h = show_h = area.h;
    } else if (gr_fit(area.w, area.h, area.keep_h, &mode_w, &mode_h, &show_w, &show_h) != 0) {
        if (!used) gr_probe_release(&probe, nullptr);
        return grTooSmall;
    }
    int rc = a->open(arg, show_w, show_h);
    if (rc < 0) return rc;

    size_t n = (size_t)mode_w * mode_h;
    last = (unsigned char *)malloc(n);
    pix01 = (unsigned char *)malloc((size_t)show_w * show_h);
    if (!last || !pix01) {
        free_buffers();
        a->close();
        return grNoLoadMem;
    }
    adapter = a;
    frame = nullptr;
    shown = false;
    show_failed = false;
    inner = console;
    gfx_ops = { gfx_flush, gfx_poll, gfx_bell, inner->has_mouse };
    console_use(&gfx_ops);
    if (a->input_fd) term_watch_fd(a->input_fd());
    *w = mode_w;
    *h = mode_h;
    return a->driver;
}

void gr_display_frame(const unsigned char *pix, int w, int h)
{
    if (!adapter || w != mode_w || h != mode_h) return;
    frame = pix;
    shown = false;
}

int gr_display_keep(const char **path)
{
    *path = nullptr;
    if (!adapter || !adapter->keeps_picture) return 0;
    show_frame();
    if (show_failed) return grIOerror;
    *path = arg;
    return 1;
}

int gr_display_close(void)
{
    if (!adapter) return 0;
    if (adapter->keeps_picture) show_frame();     // the finished graph, if not shown yet
    if (adapter->input_fd) term_watch_fd(-1);
    adapter->close();
    int rc = show_failed ? grIOerror : 0;
    adapter = nullptr;
    frame = nullptr;
    free_buffers();
    console_use(inner);
    if (term_active()) term_repaint();
    else console->flush();
    return rc;
}
