// keys.h - turns the bytes a terminal sends into BIOS key codes and mouse reports.
//
// The terminal console feeds every byte it reads into a KeyDecoder and takes events out
// one at a time. A sequence split across reads waits in the decoder for its rest; when
// no more bytes come within the Escape timeout, the console asks again with timed_out
// set, and what is pending is settled: a lone ESC is the Escape key, a cut-off
// sequence is dropped. Sequences the decoder does not know are swallowed whole, never
// passed on as stray characters.
//
// Keys come out as the BIOS keyboard service gives them: scan code in the high byte,
// character in the low byte (0 for extended keys: arrows, F-keys, Alt combinations).
// Mouse reports (SGR form "ESC [ < b ; col ; row M/m", and the older "ESC [ M b x y")
// come out as MOUSE events with the left/right buttons still held after the report and
// the pointer at 8 pixels a cell, clamped to the 80 x 25 screen. A wheel step up or down
// is a MOUSE event with its wheel set and the buttons as they were.
#pragma once
#include "platform/term/term.h"

constexpr int KEYDEC_BUF = 64;         // longest run of pending bytes kept
constexpr int KEYDEC_ESC_MS = 35;      // a lone Escape: no further byte within 35 ms.
                                       // Terminals send a sequence in one write, so
                                       // its bytes arrive well within this, while a
                                       // person sees no lag on Escape.

struct KeyDecoder {
    unsigned char buf[KEYDEC_BUF];     // bytes read but not yet decoded
    int len;
    int buttons;                       // mouse buttons held: bit 0 left, bit 1 right
    bool skipping;                     // dropping the rest of an over-long sequence
    bool in_string;                    // dropping the rest of an over-long ESC _ string
    int refused;                       // characters typed that code page 437 lacks (Ø,
                                       // €): they give no key; the console rings the
                                       // bell for them and sets this back to 0
};

enum KeyDecResult { KD_EMPTY, KD_NEED_MORE, KD_EVENT };

void keydec_init(KeyDecoder *d);

// Adds bytes; returns how many fitted (the rest must be pushed again later).
int keydec_push(KeyDecoder *d, const unsigned char *bytes, int n);

// Room left for bytes.
int keydec_room(const KeyDecoder *d);

// Takes the next event. KD_EVENT: *ev is filled. KD_NEED_MORE: a sequence has begun and
// its rest has not come yet (call again with timed_out once KEYDEC_ESC_MS passed with
// nothing read). KD_EMPTY: nothing pending.
KeyDecResult keydec_next(KeyDecoder *d, ConEvent *ev, bool timed_out);
