// printer.h - the printer that stands in for the PC's first parallel port.
//
// The program drives it as the BIOS printer service: initialise, print a character,
// read the status. The status byte keeps the BIOS layout; print_data counts it as a
// fault when any of time-out, I/O error or out of paper is set:
//   0x01 time-out   0x08 I/O error   0x10 selected   0x20 out of paper
//   0x40 acknowledge   0x80 not busy
// A fifth call, finish, ends a printout: a spooler needs to be told that the job is
// complete (a parallel port does not), so it is called once after the last character,
// also after a cancel. It does not wait for a printer to take bytes: what a printer
// has not taken by then (after a cancel) is dropped. (Closing a CUPS job is one more
// exchange with the server, under its deadline.)
// Output is gathered, so the last characters of a printout can still be on their way
// when the last one is put: `pending` sends them and says how many are left, and the
// printout waits for them under the same checks as for every character. `why` names
// the printer and what keeps it from being ready, for the error box.
//
// Which printer stands behind the table is chosen once at start-up from GLYMARK_PRINTER:
//   unset         the CUPS default destination, else the first printer device found
//                 (/dev/usb/lp*, then /dev/lp*), else no printer; looked for again at
//                 every printout, so a printer plugged in later is found
//   ""            the CUPS default destination
//   file:PATH     appends to the file PATH
//   /dev/...      a printer device; its status comes from LPGETSTATUS
//   NAME          the CUPS queue NAME
// With no printer every status read is a time-out, as with a printer switched off.
// The setting is never handed to a shell or a command line: CUPS is reached through
// libcups, devices and files through open().
//
// Backends that ask a real printer for its status (CUPS, devices) ask at most every
// 100 ms and answer from the last look in between, so a printout does not cost one
// request per character.
//
// Tests install their own printer (tests/support/fake_printer.h) with printer_use.
#pragma once
#include <cstddef>
#include <cstdint>

enum : unsigned char {
    PRN_TIMEOUT  = 0x01,
    PRN_IOERR    = 0x08,
    PRN_SELECTED = 0x10,
    PRN_NOPAPER  = 0x20,
    PRN_ACK      = 0x40,
    PRN_NOTBUSY  = 0x80,
    PRN_FAULT    = PRN_TIMEOUT | PRN_IOERR | PRN_NOPAPER,   // the bits print_data tests
    PRN_READY    = PRN_SELECTED | PRN_NOTBUSY,              // what a ready printer says
};

struct PrinterOps {
    unsigned char (*init)(void);           // begins a printout; returns the status
    unsigned char (*put)(int ch);          // prints one character; returns the status
    unsigned char (*status)(void);         // the printer's status now
    void (*finish)(void);                  // ends the printout (see above)
    // Sends what waits, blocking at most wait_us (in poll()) for a printer that takes
    // nothing; it returns early only when bytes went or none are left. The bytes still
    // waiting; 0 when all are with the printer (or lost with a failed printer, which
    // the status then reports).
    int (*pending)(int64_t wait_us);
    // "NAME - reason" of the last status read that found a fault, at most cap - 1
    // characters (a long name loses its front); "" when nothing is known.
    void (*why)(char *out, int cap);
    // A spooler prints the job after it has all of it: once pending says 0, where the
    // job is (PRN_JOB_*), with "NAME - what" for the print box in `what` (cap bytes)
    // while it is not printed. Faults on the way show in the status, as before each
    // character. nullptr for printers that print what they are given (devices, files).
    int (*printing)(char *what, int cap);
    // Withdraws the job the spooler holds and has not printed (a cancel while it waits).
    void (*cancel)(void);
};

enum : int {
    PRN_JOB_DONE,        // printed (or nothing to follow)
    PRN_JOB_PRINTING,    // the printer is at it
    PRN_JOB_QUEUED,      // waiting behind other jobs
};

extern const PrinterOps *printer;          // the printer in use; none until one is chosen
void printer_use(const PrinterOps *ops);   // nullptr: no printer

// Chooses the printer from a GLYMARK_PRINTER value (nullptr when the variable is not
// set), as listed above. A queue name that CUPS could not take (longer than 127
// characters, or holding a blank, a control character, '/', '\\', '#', '?', '\'' or
// '"') chooses no printer. printer_start does it with the environment (and has a
// broken pipe come back as a write error instead of a signal).
void printer_choose(const char *setting);
void printer_start(void);

// The backends printer_choose picks from.
extern const PrinterOps printer_none;      // every status read is a time-out
extern const PrinterOps printer_auto;      // the search made when nothing is set
extern const PrinterOps printer_cups;
extern const PrinterOps printer_device;
extern const PrinterOps printer_file;

// Status look-ups made to a real printer (CUPS requests, device ioctls) since start.
extern unsigned long prn_lookups;

// Every exchange with a CUPS server ends within a deadline: a server that stops
// answering is a printer that is not ready, not a hang. Connecting and asking for the
// queue's state wait at most PRN_CUPS_ASK_MS (libcups adds up to a second of its own to
// a request); the job's exchanges (creating it, each block of data, closing it), which
// follow an answer, at most PRN_CUPS_JOB_MS. A server that did not answer is not asked
// again for PRN_CUPS_QUIET_MS, so the printer's wait ends about on time (a request
// that gets no answer costs about 2 s).
constexpr int PRN_CUPS_ASK_MS = 1000;
constexpr int PRN_CUPS_JOB_MS = 5000;
constexpr int PRN_CUPS_QUIET_MS = 2000;

// How CUPS's printer-state-reasons keywords become status bits. A keyword counts
// with the severity suffix "-error" or with none (IPP reads a bare keyword as an
// error); with "-warning" or "-report" only when `any_severity` is set (CUPS reports
// a printer that does not answer as "offline-report"). A keyword not in the table
// counts as an I/O error when it ends in "-error", else not at all.
struct PrinterReason {
    const char *keyword;
    unsigned char bits;
    bool any_severity;
    const char *text;    // what the error box says of it
};
extern const PrinterReason printer_reasons[];
extern const int printer_reason_count;

// The fault bits of a CUPS queue: its printer-state (3 idle, 4 processing, 5 stopped;
// stopped is a time-out), its printer-state-reasons as one comma-separated list, and
// whether it accepts jobs (a queue that rejects them is an I/O error).
unsigned char cups_state_bits(int state, const char *reasons, bool accepting);
// What the error box says of a queue whose cups_state_bits are not 0: the first
// faulting keyword's text, else the state's.
const char *cups_state_reason(int state, const char *reasons, bool accepting);

// A text job to a queue with a driver carries page margins of PRN_MARGIN_PT on every
// side (some printer descriptions declare the whole page printable, which puts the
// text at the paper's edge) and PRN_CPI characters an inch, at which the 80 columns
// fit between the margins on A4 and Letter (80 / 12 in = 480 pt; A4 leaves 527).
constexpr int PRN_MARGIN_PT = 34;        // 12 mm
constexpr int PRN_CPI = 12;
constexpr int PRN_LPI = 6;
static_assert(80 * 72 / PRN_CPI <= 595 - 2 * PRN_MARGIN_PT, "80 columns fit on A4");

// Where the box says that there is no printer: the setting that gives one, for the
// box's free row; "" when a printer is chosen.
const char *printer_setting_hint(void);

// The BIOS status byte of a printer device's status register as LPGETSTATUS gives it.
// The parallel port's register and the USB printer class's status byte share one
// layout: bit 3 nError (0 on an error), bit 4 selected, bit 5 paper empty, bit 6 nAck,
// bit 7 not busy; the BIOS byte is the register with bits 3 and 6 turned over.
unsigned char lp_status_bits(int raw);

// The text a CUPS queue with a driver gets for `len` printout bytes: code page 437 as
// UTF-8; the tab, the line ends and the form feed (the page break) kept; other control
// characters left out. `out` holds 3 * len bytes. Returns the bytes written.
size_t printer_text(const unsigned char *bytes, int len, char *out);
