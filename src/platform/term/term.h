// term.h - the terminal: its cells, its keys and mouse, and what else it is asked.
//
// What the terminal offers the rest of the program:
//  - the screen as cells: `vram`, the 80 x 25 video memory every screen is drawn into,
//    and `hw_cursor`; the console shows them (flush) and reads keys and mouse reports;
//  - the console seam (ConsoleOps): the real terminal (terminal.cpp, ncursesw) or the
//    headless console of the tests (tests/support/headless.h);
//  - starting and restoring the terminal, also on the ending signals;
//  - the terminal beyond the cells, for the graphics adapters: questions, raw bytes,
//    repaint, size;
//  - code page 437 both ways and the BIOS key code of a byte;
//  - the BIOS key codes by name (keycodes.h: KB_ codes, SCAN_ scan codes, CH_ characters).
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/term/keycodes.h"   // the BIOS key codes by name

// The screen's size in cells.
constexpr int SCR_ROWS = 25, SCR_COLS = 80;

struct Cell {
    unsigned char ch;     // code page 437
    unsigned char attr;   // IBM text attribute
};
extern Cell vram[SCR_ROWS][SCR_COLS];   // the video memory the console shows

// Cursor as the renderer shows it: absolute position and shape (start 32 hides it).
struct CursorShape { int row, col, start, end; };
extern CursorShape hw_cursor;

struct ConEvent {
    enum Type { NONE, KEY, MOUSE } type;
    uint16_t key;       // KEY: BIOS code
    int buttons;        // MOUSE: bit 0 left, bit 1 right, as held after this report
    int x, y;           // MOUSE: pointer in pixels (8 per cell)
    int wheel = 0;      // MOUSE: a wheel step, -1 up (away from the user), +1 down;
                        // 0 for a button report
};

struct ConsoleOps {
    void (*flush)(void);                               // show vram and hw_cursor
    bool (*poll_event)(ConEvent *ev, int timeout_ms);  // wait up to timeout_ms (-1: no
                                                       // limit) for one event
    void (*bell)(void);
    bool has_mouse;
};

extern const ConsoleOps *console;   // never null: a do-nothing console until one is set
void console_use(const ConsoleOps *ops);

// While on, the terminal takes a key sequence it has not seen finished (a lone Escape
// still within its timeout) as finished at once. Keys typed while the program was busy
// are read only when it looks, so their time says nothing of when they were typed;
// the kit turns this on to throw typed-ahead keys away whole (kbflush).
void console_settle_input(bool on);

// The real terminal. term_start: false when stdin/stdout is not a terminal or one that
// cannot place the cursor; term_start_error then says why in one line.
// term_stop restores the terminal exactly; it is also run at exit and on fatal signals.
bool term_start(void);
void term_stop(void);
const char *term_start_error(void);

// Registers a function run on the ending and fatal signal paths (and when the terminal
// hangs up) just before the terminal is restored: the serial link puts its port back
// there. It must be async-signal-safe. Up to 8 functions.
void term_atexit(void (*fn)(void));

// Sets the function run on Ctrl-C, SIGTERM and SIGHUP (and when the terminal hangs up)
// after the terminal has been put back, just before the process ends: it may leave a
// last word on stderr. It runs in a signal handler, so it must be async-signal-safe;
// hang_up is true when it must wait for nothing (the terminal is gone).
void term_at_quit(void (*fn)(bool hang_up));

// ---- The real terminal beyond the cells: what the graphics adapters need (asking the
// terminal, sending it pictures, repainting the text screen afterwards). Every call does
// nothing while the terminal is not started.
// Between term_start and term_stop.
bool term_active(void);

// Sends `q`, then gathers what the terminal sends back into `buf` until done(buf, n)
// says it is complete or timeout_ms passes. Returns the bytes gathered. Keys that were
// already waiting are gathered too: hand back what is no answer with term_give_input.
int  term_ask(const char *q, size_t qlen, char *buf, int cap, int timeout_ms,
              bool (*done)(const char *buf, int n));
// Bytes read on the side that are input after all: decoded before anything read later.
void term_give_input(const char *bytes, int n);

// Raw bytes to the terminal, after anything the screen has sent.
void term_write(const char *s, size_t n);

// The window's size in cells and, where the terminal says, in pixels (0 when not).
bool term_size(int *rows, int *cols, int *xpix, int *ypix);

// Hides the cursor (as the screen's own state, so the next flush shows it again).
void term_hide_cursor(void);

// Sends every cell again from vram, the whole screen cleared first: what a picture
// left on the screen is gone afterwards.
void term_repaint(void);

// While fd >= 0 a wait for input also ends (with no event) when fd can be read.
void term_watch_fd(int fd);

// poll() on fds (at most 8) for at most timeout_ms, the window's size changes handled
// meanwhile as the wait for a key handles them (the "too small" notice, or the screen
// again): a wait on another device keeps the screen right. Returns as poll does.
struct pollfd;
int term_poll_fds(struct pollfd *fds, unsigned long nfds, int timeout_ms);

// Counts the window's size changes: a picture on the screen must be sent again.
unsigned term_resizes(void);
// The window is below 80 x 25: the flush shows the notice and keys are held.
bool term_too_small(void);

// ---- Code page 437 characters as Unicode, both ways.
// The Unicode code point that shows CP437 character c (0 shows as a blank; 1-31 and
// 127 are the PC's glyphs for them, box drawing comes from the U+2500 block).
uint32_t cp437_to_unicode(unsigned char c);

// The CP437 character for a code point, or -1 when the code page has none.
int unicode_to_cp437(uint32_t u);

// The BIOS code of a printable ASCII character or control byte, as a US keyboard gives
// it; 0 for a byte with no key.
uint16_t bios_key_for_byte(unsigned char c);
