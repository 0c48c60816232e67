// adapt.h - the display adapters behind gr_display_open: what detection asks the
// terminal and makes of its answers, each adapter as one table (GrAdapterOps) and the
// one place that chooses among them (gr_choose), the size rule, the encoders and where
// their bytes go. The tests use them one by one.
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
// GLYMARK_GRAPHICS beginning with this ("detect,"): detection as when it is unset, and
// where it finds no adapter, the choice that follows (detect,png:PATH).
#define GR_DETECT_THEN "detect,"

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
    bool x_asked;              // the display was asked (only once an adapter needs it)
    bool x11;                  // ... and could be opened
    int x_w, x_h;              // its screen's size
};

// How long detection waits for the terminal's answers. Every terminal answers Primary
// Device Attributes, which closes the round, so the wait ends as soon as that answer is
// in; the limit only matters where nothing answers. A terminal over a slow link
// answers late, so it is generous: 1.5 s.
extern int gr_answer_ms;
// How long tmux is given to say whether it passes sequences through (500 ms).
extern int gr_tmux_ms;

// Asks the terminal (when there is one), once a run: later probes take its answers as
// they were and only read the window's size again. Inside tmux, tmux is asked first
// whether it passes sequences through; where it does not, only tmux itself is queried,
// so its own answer ends the wait. Answers never reach the keys. The display is not
// asked here: gr_probe_display does that when an adapter needs it.
void gr_probe(GrProbe *p);
// Forgets the terminal's answers: the next probe asks again (the tests' fresh start).
void gr_probe_forget(void);
// Asks the display for its screen, once per probe; false without one.
bool gr_probe_display(GrProbe *p);
// Lets the display go when the adapter chosen (`keep`, may be null) does not use it.
void gr_probe_release(GrProbe *p, const struct GrAdapterOps *keep);

// ---- The adapters, one table each ----

// The pixel area an adapter can show the graph in, and the pixels at its foot the
// picture must leave free (a sixel picture's text row for the cursor), else 0.
struct GrArea { int w, h, keep_h; };

struct ConEvent;

// One display adapter: how detection finds it and what area it offers, how it enters
// graphics, shows a frame, hides it for a while and leaves. Each adapter of ours is one
// such table (sixel.cpp, kitty.cpp, x11.cpp, png.cpp); gr_choose picks one of them.
struct GrAdapterOps {
    int driver = 0;               // the driver number initgraph reports for it (> 0)
    const char *name = nullptr;   // its GLYMARK_GRAPHICS name
    bool takes_arg = false;       // named with ":ARG" after it (png:PATH), which open gets
    bool detected = false;        // tried by detection (else only when forced by name)
    bool via_tmux = false;        // its sequences go through tmux's passthrough
    bool on_terminal = false;     // it draws over the text screen: sent again after a
                                  // resize, taken off while the window is too small
    bool fixed_mode = false;      // its area is its one mode, used as it is (not fitted)
    bool keeps_picture = false;   // the picture outlives the graph (a file): shown once
                                  // more as it is when graphics is left
    // Whether it can show the graph with what detection found (`forced`: asked for by
    // name, so the terminal's answers need not offer it), and the area it offers.
    bool (*probe)(GrProbe *p, bool forced, GrArea *area) = nullptr;
    // Enters graphics for a picture of w x h; `arg` is what followed the name and a
    // colon in GLYMARK_GRAPHICS (png:PATH), else "". 0, or a negative failure code.
    int (*open)(const char *arg, int w, int h) = nullptr;
    // Puts the picture (w x h, 0 and 1) on the screen; `anew`: the screen was resized
    // or the picture was taken off. False when it could not be shown (a file not written).
    bool (*show)(const unsigned char *pix01, int w, int h, bool anew) = nullptr;
    void (*hide)(void) = nullptr;            // takes the picture off for now; may be null
    void (*close)(void) = nullptr;           // leaves graphics
    // Its own input (the window's keys), or null: the descriptor to wait on and the
    // event it has for the console.
    int (*input_fd)(void) = nullptr;
    bool (*event)(ConEvent *ev) = nullptr;
    const struct GrDrawOps *draw = nullptr;  // drawing in front of the pixels', or null
};

extern const GrAdapterOps gr_sixel, gr_kitty, gr_sixel_tmux, gr_kitty_tmux, gr_x11, gr_png;
// Every adapter, in detection order.
extern const GrAdapterOps *const GR_ADAPTERS[6];

// The adapter to use: the one GLYMARK_GRAPHICS names (`forced`, `want`: sixel and
// kitty go through tmux where it passes them and does not show them itself), else the
// first of sixel, kitty, the two through tmux, x11 that can show the graph here. An
// adapter whose area is below 640 x 348 gives way to the next one. Null when none
// can: *why is then grTooSmall when one could show a graph but too small, else
// grNotDetected.
const GrAdapterOps *gr_choose(GrProbe *p, bool forced, GrAdapter want, GrArea *area,
                              int *why);

// ---- The size rule ----

// The largest mode drawn: a larger area gets the graph at this size or less, shown as it
// is; the pixel buffers never grow from what a terminal answers.
constexpr int GR_MODE_MAX = 4096;

// From the pixel area an adapter can show and the part of it kept free at the foot: the
// mode and the size the graph is shown at. The mode is the area less that part, scaled
// down evenly to at most 4096 on a side, its height cut to a multiple of 20 (the plot's
// axis stands at 19 * (H / 20) and its date labels at 0.95 * H: only then do they keep
// apart), but never below 640 x 480; the shown size is the mode, scaled down evenly to
// fit the area. Returns 0, or grTooSmall when the area itself is below 640 x 348: the
// adapter cannot show the graph at all.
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

// ---- On the terminal (sixel, kitty) ----

// Whether the terminal can show the picture as sixel (`sixel`) or kitty, directly or
// through tmux (`via_tmux`), and the area it offers: the sixel geometry where answered,
// bounded by the window's pixels; 640 x 480 where nothing says otherwise. A sixel
// picture keeps its last text row free (the cursor stands below the picture).
bool gr_term_probe(const GrProbe *p, bool forced, bool sixel, bool via_tmux, GrArea *area);
// The terminal's bytes, gathered into large writes; wrapped for tmux when via_tmux.
GrOut gr_term_out(bool via_tmux);
void gr_term_flush(void);
// The whole screen blanked black (text rows the picture leaves uncovered, the kept row
// among them, show nothing of the text screen), the cursor hidden and homed: the
// picture's top left corner is the screen's.
void gr_term_blank(GrOut *o);
// The terminal adapters' open: the picture's bytes go straight to the terminal, or
// through tmux; 0.
int gr_term_open_direct(const char *arg, int w, int h);
int gr_term_open_tmux(const char *arg, int w, int h);
// The open terminal adapter's bytes (through tmux when it was opened so).
GrOut gr_term_picture_out(void);
// Shows a picture on the terminal: the screen blanked, the picture encoded by `encode`,
// everything sent. False when the encoder fails.
bool gr_term_show(bool (*encode)(const unsigned char *pix01, int w, int h, GrOut *o),
                  const unsigned char *pix01, int w, int h);

// ---- The encoders ----

// Sixel: a 0/1 picture of w x h through libsixel, two colours (black, white), PAL8.
// Returns false when libsixel fails.
bool gr_sixel_encode(const unsigned char *pix01, int w, int h, GrOut *o);

// Kitty: the picture as a PNG (f=100; a two-colour picture compresses to about the
// sixel frame's size, where raw RGB would be 74 times it), base64 in chunks of 4096,
// id `id`, q=2 so the terminal answers nothing, C=1 so the cursor stays (the screen
// never scrolls). False when the PNG cannot be made (no memory).
constexpr int GR_KITTY_CHUNK = 4096;
constexpr int GR_KITTY_ID = 4174;
bool gr_kitty_encode(const unsigned char *pix01, int w, int h, int id, GrOut *o);
void gr_kitty_delete(int id, GrOut *o);               // a=d: the image and its data

// PNG: the frame (0 background, else ink) as an 8-bit palette PNG, black and white,
// handed to `put` in pieces (false from it ends the write). False on any failure.
bool gr_png_encode(const unsigned char *pix, int w, int h,
                   bool (*put)(void *ctx, const unsigned char *data, size_t n), void *ctx);
// Whether png:PATH may be written: not a symbolic link, a regular file or none yet.
bool gr_png_path_ok(const char *path);
// The PNG written to a new file beside `path` and renamed into place, so the file is
// whole or as it was; a symbolic link is not followed. False when it cannot be written.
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
