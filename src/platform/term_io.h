// term_io.h - the real terminal beyond the kit's screen: what the graphics adapters need
// (asking the terminal, sending it pictures, repainting the text screen afterwards).
// Only the platform uses it; every call does nothing while the terminal is not started.
#pragma once
#include <cstddef>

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

// Counts the window's size changes: a picture on the screen must be sent again.
unsigned term_resizes(void);
// The window is below 80 x 25: the flush shows the notice and keys are held.
bool term_too_small(void);
