// The display side of the graphics library: entering graphics on the chosen adapter,
// putting the frame on the screen whenever the console flushes, and leaving again.
//
// While graphics is on, the console is wrapped: its flush shows the frame (sent again
// only when it changed or the window was resized), and for the X11 window its wait
// also blocks on the X connection, so a key in either place ends it.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/clock/clock.h"
#include "platform/term/term.h"
#include "platform/graphics/graphics.h"
#include "platform/graphics/adapt.h"
#include "platform/graphics/display.h"

namespace {

GrAdapter adapter;                    // GR_NONE while graphics is off
bool via_tmux;
char png_path[4096];
int mode_w, mode_h, show_w, show_h;

const unsigned char *frame;           // the core's pixel buffer (mode_w x mode_h)
unsigned char *last;                  // the frame as last shown
bool shown;                           // `last` holds what is on the screen
unsigned resizes_seen;
unsigned char *pix01;                 // the frame at the shown size, as 0 and 1
const ConsoleOps *inner;              // the console graphics was entered from
ConsoleOps gfx_ops;

// The terminal's bytes gather here and go out in large writes.
char out_buf[65536];
size_t out_len;

void out_flush()
{
    term_write(out_buf, out_len);
    out_len = 0;
}

void out_write(void *, const char *s, size_t n)
{
    while (n > 0) {
        if (out_len == sizeof out_buf) out_flush();
        size_t take = sizeof out_buf - out_len;
        if (take > n) take = n;
        memcpy(out_buf + out_len, s, take);
        out_len += take;
        s += take;
        n -= take;
    }
}

GrOut term_out() { return GrOut{ out_write, nullptr, via_tmux }; }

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
    bool resized = adapter != GR_PNG && adapter != GR_X11 && term_resizes() != resizes_seen;
    if (shown && !resized && memcmp(last, frame, n) == 0) return;
    memcpy(last, frame, n);
    shown = true;
    resizes_seen = term_resizes();
    if (adapter == GR_PNG) {
        gr_png_write(png_path, frame, mode_w, mode_h);
        return;
    }
    make_pix01();
    if (adapter == GR_X11) {
        gr_x11_show(pix01, show_w, show_h);
        return;
    }
    term_hide_cursor();
    GrOut o = term_out();
    if (resized) gr_plain(&o, "\033[2J", 4);
    gr_plain(&o, "\033[H", 3);           // the picture's top left corner is the screen's
    if (adapter == GR_SIXEL) gr_sixel_encode(pix01, show_w, show_h, &o);
    else gr_kitty_encode(pix01, show_w, show_h, GR_KITTY_ID, &o);
    out_flush();
}

void gfx_flush()
{
    // A picture of its own (a file, a window) leaves the text screen showing.
    if (adapter == GR_PNG || adapter == GR_X11) inner->flush();
    // A window made too small shows the notice, as the text screen does, while keys
    // are held; the picture comes back (sent anew) once the size is right again.
    if ((adapter == GR_SIXEL || adapter == GR_KITTY) && term_too_small()) {
        if (adapter == GR_KITTY && shown) {
            GrOut o = term_out();
            gr_kitty_delete(GR_KITTY_ID, &o);
            out_flush();
        }
        shown = false;
        inner->flush();
        return;
    }
    show_frame();
}

// The X11 window's keys count as the console's: the wait blocks on both.
bool gfx_poll(ConEvent *ev, int timeout_ms)
{
    if (adapter != GR_X11) return inner->poll_event(ev, timeout_ms);
    uint64_t start = clock_us();
    for (;;) {
        if (gr_x11_event(ev)) return true;
        int left = timeout_ms;
        if (timeout_ms >= 0) {
            uint64_t spent_ms = (clock_us() - start) / 1000;
            left = spent_ms >= (uint64_t)timeout_ms ? 0 : timeout_ms - (int)spent_ms;
        }
        if (inner->poll_event(ev, left)) return true;
        if (left == 0) return false;
        // The wait ended without a key: look again only if the window has news.
        struct pollfd fd = { gr_x11_fd(), POLLIN, 0 };
        if (poll(&fd, 1, 0) <= 0) {
            if (timeout_ms < 0) return false;   // the console gave up: so do we
            uint64_t spent_ms = (clock_us() - start) / 1000;
            if (spent_ms >= (uint64_t)timeout_ms) return false;
        }
    }
}

void gfx_bell() { inner->bell(); }

// A path the graph can be written to: a regular file, made now, so a failure is told
// at once. Opened without waiting, so a FIFO put there cannot hang the plot.
bool png_path_ok(const char *path)
{
    int fd = open(path, O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    struct stat st;
    bool regular = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    close(fd);
    return regular;
}

}   // namespace

int gr_display_open(int *w, int *h)
{
    if (adapter != GR_NONE) gr_display_close();
    bool forced;
    GrAdapter want = gr_forced(getenv("GLYMARK_GRAPHICS"), &forced, png_path, sizeof png_path);
    if (forced && want == GR_NONE) return grNotDetected;

    GrProbe probe;
    if (forced && (want == GR_PNG || want == GR_X11)) {
        probe = GrProbe{};               // nothing to ask the terminal
        if (want == GR_X11) probe.x11 = gr_x11_screen(&probe.x_w, &probe.x_h);
    } else {
        gr_probe(&probe);
    }
    GrAdapter a = gr_choose(&probe, want, forced, &via_tmux);
    if (a == GR_NONE) return grNotDetected;
    if (a == GR_PNG && !png_path_ok(png_path)) return grError;

    int area_w, area_h, keep_h;
    gr_area(&probe, a, via_tmux, &area_w, &area_h, &keep_h);
    if (gr_fit(area_w, area_h, keep_h, &mode_w, &mode_h, &show_w, &show_h) != 0) {
        if (a != GR_X11) gr_x11_close();      // the display asked in detection
        return -9;
    }
    if (a != GR_X11) gr_x11_close();
    if (a == GR_X11 && !gr_x11_open(show_w, show_h)) return grError;

    size_t n = (size_t)mode_w * mode_h;
    last = (unsigned char *)malloc(n);
    pix01 = (unsigned char *)malloc((size_t)show_w * show_h);
    if (!last || !pix01) {
        free_buffers();
        gr_x11_close();
        return grNoLoadMem;
    }
    // A file that takes no picture (a full disk, a file of the kernel's) fails here,
    // where its box can still say so, not silently when the graph is done.
    if (a == GR_PNG) {
        memset(last, 0, n);
        if (!gr_png_write(png_path, last, mode_w, mode_h)) {
            free_buffers();
            return grError;
        }
    }
    adapter = a;
    frame = nullptr;
    shown = false;
    inner = console;
    gfx_ops = { gfx_flush, gfx_poll, gfx_bell, inner->has_mouse };
    console_use(&gfx_ops);
    if (a == GR_X11) term_watch_fd(gr_x11_fd());
    *w = mode_w;
    *h = mode_h;
    return a;
}

void gr_display_frame(const unsigned char *pix, int w, int h)
{
    if (adapter == GR_NONE || w != mode_w || h != mode_h) return;
    frame = pix;
    shown = false;
}

void gr_display_close(void)
{
    if (adapter == GR_NONE) return;
    if (adapter == GR_PNG) show_frame();     // the finished graph, if not written yet
    if (adapter == GR_KITTY) {
        GrOut o = term_out();
        gr_kitty_delete(GR_KITTY_ID, &o);
        out_flush();
    }
    if (adapter == GR_X11) {
        term_watch_fd(-1);
        gr_x11_close();
    }
    adapter = GR_NONE;
    frame = nullptr;
    free_buffers();
    console_use(inner);
    if (term_active()) term_repaint();
    else console->flush();
}
