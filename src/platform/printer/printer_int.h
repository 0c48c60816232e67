// printer_int.h - what the printer's backends share with one another (not for the
// program): the target printer_choose set, the search for a printer when nothing is
// set, and the buffered output to a device or a file.
#pragma once
#include <cstdint>

#include <cstddef>

#include "platform/printer/printer.h"

constexpr int PRN_QUEUE_MAX = 128;          // a CUPS queue name and its zero
constexpr int PRN_PATH_MAX = 4096;          // a device or file path and its zero
constexpr uint64_t PRN_LOOK_US = 100000;    // a real printer is asked at most this often

extern char prn_queue[PRN_QUEUE_MAX];       // CUPS queue; "" for the default destination
extern char prn_path[PRN_PATH_MAX];         // device or file path

// "name - why" into out, at most cap - 1 characters: a name too long loses its front
// ("...ame - why"); without a name, or with no room for it, only why; "" without why.
void prn_why_text(char *out, int cap, const char *name, const char *why);
// The reason for the status bits when nothing more is known.
const char *prn_bits_reason(unsigned char bits);

// True when the CUPS server has a default destination.
bool cups_has_default(void);
// True when this printout's CUPS queue was to be the default destination and there is
// none.
bool cups_without_queue(void);
// The first printer device that exists (/dev/usb/lp0.., then /dev/lp0..), into prn_path.
bool find_printer_device(void);

// Bytes on their way to a file descriptor. Characters come one at a time; they are
// gathered so that a printout costs a few writes, not one per character: what waits is
// written when PRN_OUT_CAP bytes wait, when PRN_LOOK_US have passed since the last
// write (so a slow printer is kept fed and a failed write is seen soon), or while the
// printer is behind. Past PRN_OUT_CAP the printer counts as busy, so only the unchecked
// characters (the opening line end, the form feed) use the room above it.
constexpr int PRN_OUT_CAP = 4096;
struct PrnOut {
    int fd;                     // -1 when closed
    int len;                    // bytes waiting in buf
    bool failed;                // a write failed: the rest of this printout is lost
    bool behind;                // the last write left bytes waiting
    uint64_t wrote_us;          // when the last write was made
    unsigned char buf[PRN_OUT_CAP + 16];
};

// Writes what waits when it is due (see above), without waiting.
void out_push(PrnOut *o);
// Writes what waits, blocking in poll() at most wait_us while the printer takes nothing;
// it comes back as soon as some bytes went. The bytes still waiting.
int out_send(PrnOut *o, int64_t wait_us);
// Adds one byte.
void out_put(PrnOut *o, unsigned char c);
// Writes what the printer takes at once, closes and forgets the rest.
void out_close(PrnOut *o);

