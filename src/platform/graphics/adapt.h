// adapt.h - the display adapters' own pieces, behind gr_display_open: what the
// detection asks the terminal and makes of its answers, the size rule, the encoders of
// each adapter and where their bytes go. The tests use them one by one.
#pragma once
#include <cstddef>

// The adapters' driver numbers, as initgraph reports them. They stand clear of the old
// adapter numbers (1 to 10), so none of them reads as a low-resolution adapter.
enum GrAdapter {
    GR_NONE = 0,
    GR_SIXEL = 11,
    GR_KITTY = 12,
    GR_X11 = 13,
    GR_PNG = 14,
};

// The smallest area a graph may be shown in (the plot's own limit) and the smallest mode.
constexpr int GR_SHOW_MIN_W = 640, GR_SHOW_MIN_H = 348;
constexpr int GR_MODE_MIN_W = 640, GR_MODE_MIN_H = 480;

// ---- GLYMARK_GRAPHICS ----

// What GLYMARK_GRAPHICS asks for: GR_NONE with *forced false when unset or not one of
// sixel, kitty, x11, png:PATH, none (then the adapters are detected); "none" gives
// GR_NONE with *forced true. For png the path is copied to `path` (cap bytes).
GrAdapter gr_forced(const char *env, bool *forced, char *path, size_t cap);

// ---- The terminal's answers ----

// The queries sent in one write: the kitty graphics query, the sixel geometry read
// (CSI ? 2 ; 1 ; 0 S) and Primary Device Attributes last, which every terminal answers,
// so its answer closes the round.
extern const char GR_QUERY[];
extern const char *const GR_QUERIES[3];   // the same three one by one

// What one round of answers said.
struct GrAnswers {
    bool da;              // Primary Device Attributes came
    bool sixel;           // ... and listed 4
    bool kitty;           // the kitty query was answered OK
    int geo_w, geo_h;     // sixel geometry (0 when not answered or refused)
};

// Reads the answers in `buf`. In tmux two rounds are asked at once, tmux's own and the
// passed-through one: round 0 is what came up to and with the first device attributes
// answer, round 1 what came after it. Bytes that are no answer (keys typed meanwhile)
// are copied to `keys` (room for n bytes; may be null) and counted in *nkeys.
void gr_parse_answers(const char *buf, int n, GrAnswers *round0, GrAnswers *round1,
                      char *keys = nullptr, int *nkeys = nullptr);

// How many device attributes answers `buf` holds (the queries' rounds that are complete).
int gr_count_da(const char *buf, int n);

// ---- Detection ----

// What detection found out about the terminal and the display.
struct GrProbe {
    bool term;                 // a terminal to ask
    bool tmux;                 // inside tmux (TMUX is set)
    GrAnswers direct;          // answers of the terminal itself (in tmux: of tmux)
    GrAnswers passed;          // in tmux: answers that passed through from outside
    int rows, cols;            // the terminal's window in cells (0: unknown)
    int xpix, ypix;            // ... and in pixels (0: unknown)
    bool x11;                  // a display could be opened
    int x_w, x_h;              // its screen's size
};

// How long detection waits for the terminal's answers: 200 ms (a test on a busy machine
// may widen it; answers that come end the wait at once).
extern int gr_answer_ms;

// Asks the terminal (when there is one) and, where the terminal cannot show the graph,
// the display. Answers never reach the keys.
void gr_probe(GrProbe *p);

// The adapter to use: the forced one (where it can work at all), else the first of
// sixel, kitty, the two through tmux, x11 that works; GR_NONE when none does.
// *via_tmux: its sequences go through tmux's passthrough.
GrAdapter gr_choose(const GrProbe *p, GrAdapter forced, bool is_forced, bool *via_tmux);

// The pixel area the chosen adapter can show the graph in; *keep_h: the pixels at its
// foot the picture must leave free (a sixel picture's text row for the cursor), else 0.
void gr_area(const GrProbe *p, GrAdapter a, bool via_tmux, int *w, int *h, int *keep_h);

// ---- The size rule ----

// From the pixel area an adapter can show and the part of it kept free at the foot: the
// mode (the area less that part, but never below 640 x 480) and the size the graph is
// shown at (the mode, scaled down evenly to fit). Returns 0, or -9 when the area itself
// is below 640 x 348: the adapter cannot show the graph at all.
int gr_fit(int area_w, int area_h, int keep_h, int *mode_w, int *mode_h, int *shown_w,
           int *shown_h);

// Scales a frame (0 background, else ink) down to dw x dh into `dst` as 0 and 1. A
// shown pixel is ink when any frame pixel it covers is, so one-pixel lines survive.
void gr_scale_frame(const unsigned char *src, int w, int h, unsigned char *dst, int dw, int dh);

// ---- Where an adapter's bytes go ----

// A byte sink; in tmux every escape sequence is wrapped for passthrough
// (ESC P tmux; ... ESC \ with every ESC inside doubled).
struct GrOut {
    void (*write)(void *ctx, const char *s, size_t n);
    void *ctx;
    bool tmux;
};
void gr_seq_begin(GrOut *o);                          // a sequence starts
void gr_seq_put(GrOut *o, const char *s, size_t n);   // its bytes
void gr_seq_end(GrOut *o);                            // it ends
void gr_plain(GrOut *o, const char *s, size_t n);     // bytes for the terminal itself

// ---- The encoders ----

// Sixel: a 0/1 picture of w x h through libsixel, two colours (black, white), PAL8.
// Returns false when libsixel fails.
bool gr_sixel_encode(const unsigned char *pix01, int w, int h, GrOut *o);

// Kitty: the picture as raw RGB pixels, base64 in chunks of 4096, id `id`, q=2 so the
// terminal answers nothing, C=1 so the cursor stays (the screen never scrolls).
constexpr int GR_KITTY_CHUNK = 4096;
constexpr int GR_KITTY_ID = 4174;
void gr_kitty_encode(const unsigned char *pix01, int w, int h, int id, GrOut *o);
void gr_kitty_delete(int id, GrOut *o);               // a=d: the image and its data

// PNG: the frame (0 background, else ink) as an 8-bit palette PNG, black and white.
// Returns false when the file cannot be written.
bool gr_png_write(const char *path, const unsigned char *pix, int w, int h);

// ---- X11 ----

// Opens a window of w x h at most; false without a display. Its events end the wait.
bool gr_x11_open(int w, int h);                     // the window; false without a display
bool gr_x11_screen(int *screen_w, int *screen_h);     // the display's size, if any
void gr_x11_show(const unsigned char *pix01, int w, int h);
int  gr_x11_fd(void);                                 // the connection, -1 when closed
struct ConEvent;
bool gr_x11_event(ConEvent *ev);                      // a key or button taken, if any
void gr_x11_close(void);

// ---- The font's parsed glyphs (for the tests) ----

struct GrGlyph {
    int left, right;        // the advance is right - left
    int nvert;              // vertices, pen-up marks included
    const signed char *v;   // x, y pairs; a pair of -128 lifts the pen
};
const GrGlyph *gr_font_glyph(unsigned char ch);       // nullptr outside ' ' .. DEL
