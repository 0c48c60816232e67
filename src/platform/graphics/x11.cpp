// The graph in an X11 window of its own (plain Xlib). A key or a button in the window
// ends the graph's wait as a key of the console would: the left button as Enter, the
// right one and closing the window as Escape.
// Ours first: X.h defines CursorShape as a macro.
#include "platform/term/term.h"
#include "platform/graphics/adapt.h"
#include "platform/graphics/graphics.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

namespace {

Display *dpy;
Window win;
GC gc;
XImage *image;                        // the picture as the server's pixels
Atom wm_delete;
int img_w, img_h;
bool lost;                            // the connection broke (lost_display)

void drop_image()
{
    if (image) XDestroyImage(image);  // frees its pixel data too
    image = nullptr;
}

void put_image()
{
    if (lost) return;
    if (image) XPutImage(dpy, win, gc, image, 0, 0, 0, 0, (unsigned)img_w, (unsigned)img_h);
    XFlush(dpy);
}

// A request the server refuses (a window too large, say) is no reason to end the
// program, which Xlib's own handler would do.
int ignore_error(Display *, XErrorEvent *) { return 0; }

// The connection broke (the server ended, the window was killed). Xlib's own handlers
// would print over the screen and end the program, readings unsaved; these let it go
// on: Xlib is not called again for this display, and the graph's wait ends as by
// Escape, so the text screen comes back.
int quiet_io_error(Display *) { return 0; }
void lost_display(Display *, void *) { lost = true; }

// Forgets the broken display without a call to it (each would fail again). The
// connection's memory is left to the process's end.
void forget_lost()
{
    drop_image();                     // the image is the client's own memory
    dpy = nullptr;
    win = 0;
    gc = nullptr;
    lost = false;
}

bool connect()
{
    if (dpy) return true;
    const char *d = getenv("DISPLAY");
    if (!d || !*d) return false;
    dpy = XOpenDisplay(nullptr);
    if (dpy) {
        XSetErrorHandler(ignore_error);
        XSetIOErrorHandler(quiet_io_error);
        XSetIOErrorExitHandler(dpy, lost_display, nullptr);
    }
    return dpy != nullptr;
}

}   // namespace

bool gr_x11_screen(int *screen_w, int *screen_h)
{
    if (!connect()) return false;
    int s = DefaultScreen(dpy);
    *screen_w = DisplayWidth(dpy, s);
    *screen_h = DisplayHeight(dpy, s);
    return true;
}

bool gr_x11_open(int w, int h)
{
    if (!connect()) return false;
    int s = DefaultScreen(dpy);
    win = XCreateSimpleWindow(dpy, RootWindow(dpy, s), 0, 0, (unsigned)w, (unsigned)h, 0,
                              BlackPixel(dpy, s), BlackPixel(dpy, s));
    XStoreName(dpy, win, "GLYMARK");
    // The window keeps its size: the graph is drawn for it.
    XSizeHints hints;
    memset(&hints, 0, sizeof hints);
    hints.flags = PMinSize | PMaxSize;
    hints.min_width = hints.max_width = w;
    hints.min_height = hints.max_height = h;
    XSetWMNormalHints(dpy, win, &hints);
    wm_delete = XInternAtom(dpy, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(dpy, win, &wm_delete, 1);
    XSelectInput(dpy, win, ExposureMask | KeyPressMask | ButtonPressMask);
    gc = XCreateGC(dpy, win, 0, nullptr);
    XMapRaised(dpy, win);
    XFlush(dpy);
    return true;
}

void gr_x11_show(const unsigned char *pix01, int w, int h)
{
    if (!dpy || !win || lost) return;
    int s = DefaultScreen(dpy);
    drop_image();
    Visual *vis = DefaultVisual(dpy, s);
    int depth = DefaultDepth(dpy, s);
    // Room for 32 bits a pixel covers every depth the server may have.
    char *data = (char *)malloc((size_t)w * h * 4);
    if (!data) return;
    image = XCreateImage(dpy, vis, (unsigned)depth, ZPixmap, 0, data, (unsigned)w,
                         (unsigned)h, 32, 0);
    if (!image) {
        free(data);
        return;
    }
    unsigned long ink = WhitePixel(dpy, s), paper = BlackPixel(dpy, s);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            XPutPixel(image, x, y, pix01[(long)y * w + x] ? ink : paper);
    img_w = w;
    img_h = h;
    put_image();
}

int gr_x11_fd(void) { return dpy ? ConnectionNumber(dpy) : -1; }

bool gr_x11_event(ConEvent *ev)
{
    if (!dpy) return false;
    while (!lost && XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        uint16_t key = 0;
        if (e.type == Expose && e.xexpose.count == 0) {
            put_image();
        } else if (e.type == KeyPress) {
            char ch = 0;
            KeySym sym;
            XLookupString(&e.xkey, &ch, 1, &sym, nullptr);
            key = bios_key_for_byte((unsigned char)ch);
            if (!key && !IsModifierKey(sym)) key = KB_ENTER;   // a key without a character
        } else if (e.type == ButtonPress) {
            if (e.xbutton.button == Button1) key = KB_ENTER;
            else if (e.xbutton.button == Button3) key = KB_ESC;
        } else if (e.type == ClientMessage && (Atom)e.xclient.data.l[0] == wm_delete) {
            key = KB_ESC;
        }
        if (key) {
            *ev = { ConEvent::KEY, key, 0, 0, 0 };
            return true;
        }
    }
    if (lost) {
        forget_lost();
        *ev = { ConEvent::KEY, KB_ESC, 0, 0, 0 };
        return true;
    }
    return false;
}

void gr_x11_close(void)
{
    if (lost) forget_lost();
    if (!dpy) return;
    drop_image();
    if (gc) XFreeGC(dpy, gc);
    if (win) XDestroyWindow(dpy, win);
    gc = nullptr;
    win = 0;
    XCloseDisplay(dpy);
    dpy = nullptr;
}

namespace {

// A window of the graph's own size, unless the screen is smaller.
bool probe(GrProbe *p, bool, GrArea *a)
{
    if (!gr_probe_display(p)) return false;
    *a = { GR_MODE_MIN_W, GR_MODE_MIN_H, 0 };
    if (p->x_w < a->w) a->w = p->x_w;
    if (p->x_h < a->h) a->h = p->x_h;
    return true;
}

int open_x11(const char *, int w, int h) { return gr_x11_open(w, h) ? 0 : grError; }

bool show(const unsigned char *pix01, int w, int h, bool)
{
    gr_x11_show(pix01, w, h);
    return true;
}

}   // namespace

const GrAdapterOps gr_x11 = {
    .driver = GR_X11, .name = "x11", .detected = true, .via_tmux = false,
    .on_terminal = false, .probe = probe, .open = open_x11, .show = show,
    .close = gr_x11_close, .input_fd = gr_x11_fd, .event = gr_x11_event,
};
