// The serial port in use: termios unless a test puts its own in; behind the recording
// layer while a trace is written (trace.cpp).
#include "platform/serial/serial.h"
#include "platform/serial/trace.h"

const SerialOps *serial = &serial_termios;

void serial_use(const SerialOps *ops)
{
    const SerialOps *port = ops ? ops : &serial_termios;
    if (port == &serial_traced) return;    // already in place
    trace_inner(port);
    serial = trace_active() ? &serial_traced : port;
}
