// printer_int.h - what the printer's backends share with one another (not for the
// program): the target printer_choose set, the search for a printer when nothing is
// set, and the buffered output to a device or a file.
#pragma once
#include <cstdint>

#include "platform/printer/printer.h"

constexpr int PRN_QUEUE_MAX = 128;          // a CUPS queue name and its zero
constexpr int PRN_PATH_MAX = 4096;          // a device or file path and its zero
constexpr uint64_t PRN_LOOK_US = 100000;    // a real printer is asked at most this often

extern char prn_queue[PRN_QUEUE_MAX];       // CUPS queue; "" for the default destination
extern char prn_path[PRN_PATH_MAX];         // device or file path

// True when the CUPS server has a default destination.
bool cups_has_default(void);
// The first printer device that exists (/dev/usb/lp0.., then /dev/lp0..), into prn_path.
bool find_printer_device(void);

// Bytes on their way to a file descriptor. Characters come one at a time; they are
// gathered so that a printout costs a few writes, not one per character.
struct PrnOut {
    int fd;                     // -1 when closed
    int len;                    // bytes waiting in buf
    bool failed;                // a write failed: the rest of this printout is lost
    unsigned char buf[4096];
};
constexpr int PRN_OUT_CAP = (int)sizeof(PrnOut::buf);

// Writes what is waiting, blocking in poll() at most wait_us for a device that is slow
// to take it. True when nothing is left waiting.
bool out_drain(PrnOut *o, int64_t wait_us);
// Adds one byte; a full buffer is drained first, waiting up to PRN_PUT_WAIT_US.
void out_put(PrnOut *o, unsigned char c);
// Drains (waiting up to PRN_PUT_WAIT_US), closes and forgets everything.
void out_close(PrnOut *o);
constexpr int64_t PRN_PUT_WAIT_US = 5000000;
