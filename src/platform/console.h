// console.h - where the kit's screen goes and its keys and mouse reports come from.
//
// Two implementations stand behind this table: the real terminal (term_console.cpp,
// ncursesw) and the headless console of the tests (tests/support/headless.h), which
// takes scripted keys and mouse events and lets a test read the cells back.
#pragma once
#include <cstdint>

struct ConEvent {
    enum Type { NONE, KEY, MOUSE } type;
    uint16_t key;       // KEY: BIOS code
    int buttons;        // MOUSE: bit 0 left, bit 1 right, as held after this report
    int x, y;           // MOUSE: pointer in pixels (8 per cell)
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
