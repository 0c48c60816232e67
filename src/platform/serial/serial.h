// serial.h - the serial port that stands in for the PC's UART.
//
// The ports offered as COM 1 .. COM 4 are the paths in GLYMARK_PORTS (colon-separated),
// else the serial ports found on the machine (USB adapters first, then built-in ports
// that really exist). A port is opened raw, 8N1, no flow control, non-blocking, with
// DTR and RTS raised; ser_close puts back exactly the termios settings and modem lines
// found at opening. A device that goes away (hang-up, EIO, ENODEV) is closed at once. There is no receive interrupt: the link pumps the port whenever it
// waits for the meter (link/port.h), and every byte goes through new_handler.
//
// Two implementations sit behind this table: termios (termios.cpp, the default)
// and the simulated port of the tests (tests/support/sim_serial.h). While a trace is
// written the recording layer (trace.cpp) stands in front of whichever is in use.
#pragma once
#include <cstdint>

// The line speeds in the order the connection set-up tries them. A speed index
// (curr_baud, SerialOps::speed) counts in this table.
constexpr int SPEED_COUNT = 4;
constexpr int speed_bauds[SPEED_COUNT] = { 9600, 2400, 1200, 300 };

struct SerialOps {
    int  (*ports)(void);                 // number of ports offered
    const char *(*path)(int port);       // device path of port 0..3, or ""
    int  (*open)(int port);              // 0, or the errno value that stopped it
    int  (*speed)(int baud_index);       // index into speed_bauds; 0 or errno
    // Sends one byte, waiting at most timeout_us for the line to take it: 1 sent, 0 not.
    int  (*put)(unsigned char c, int64_t timeout_us);
    // Blocks until bytes are waiting or timeout_us passes: 1 bytes waiting (or the
    // line hung up, which get then finds), 0 not.
    int  (*wait)(int64_t timeout_us);
    // Takes what is waiting without blocking: count; err[i] is 1 for a byte received
    // with a framing, parity or overrun error. -1: no port is open - never opened,
    // closed, or gone away (a hang-up, EIO or ENODEV closes it; the next open opens
    // the path afresh). With cap 0 it takes nothing and only tells 0 or -1.
    int  (*get)(unsigned char *buf, unsigned char *err, int cap);
    void (*close)(void);
};

extern const SerialOps *serial;      // the termios port unless a test sets another
void serial_use(const SerialOps *ops);
extern const SerialOps serial_termios;

// Recording (GLYMARK_TRACE=FILE): every byte sent and received, the opening, closing and
// speed changes of the port, appended to FILE one event a line (format in trace.cpp).
// serial_trace_start reads GLYMARK_TRACE once at start, before the terminal is taken: a
// file that cannot be opened, or a final symbolic link (never followed), is told on
// stderr and the program goes on without tracing.
void serial_trace_start(void);
// Traces into path from now on (created with mode 0600); nullptr or "" stops tracing.
// 0, or the errno value that stopped it (ELOOP for a symbolic link).
int serial_trace_to(const char *path);
