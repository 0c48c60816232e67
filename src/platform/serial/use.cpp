// The serial port in use: termios unless a test puts its own in.
#include "platform/serial/serial.h"

const SerialOps *serial = &serial_termios;

void serial_use(const SerialOps *ops)
{
    serial = ops ? ops : &serial_termios;
}
