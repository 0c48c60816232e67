// sim_serial.h - the serial port of the tests: an in-process meter on the virtual clock.
//
// sim_serial_start builds a Meter from a scenario, switches the clock to virtual time
// (unless a test already did), and installs this port with serial_use. The program
// then sees `ports` serial ports; the meter hangs on one of them. Time moves only
// through the port and the program's own delays:
//   put   hands the byte to the meter and moves the clock on by its time on the wire
//         (10 bits at the speed the program set);
//   wait  moves the clock to the meter's next byte when that comes within the timeout
//         (and returns 1), else by the whole timeout (and returns 0);
//   get   takes what has arrived.
// The speed the program sets goes to the meter's host_speed, so a wrong speed hears
// nothing, exactly as with the pty simulator.
#pragma once
#include "meter.h"
#include "platform/serial/serial.h"

struct SimPorts {
    int ports = 1;              // number of serial ports offered (may exceed 4)
    int meter_port = 0;         // the port the meter hangs on; -1: none
    int open_errno[8] = {};     // open() of port i fails with this errno when not 0
};

void sim_serial_start(const metersim::Scenario &s, const SimPorts &cfg = SimPorts());
// Puts the termios port back and frees the meter.
void sim_serial_stop(void);
// The meter of the running simulation (its log, its state).
metersim::Meter &sim_meter(void);
int sim_open_port(void);        // the port the program has open, or -1
int sim_host_baud(void);        // the speed the program set last, 0 before any

// The port goes away (an adapter pulled out): the open port is closed under the
// program (get says -1, put fails) and opening any port fails with ENOENT until
// sim_serial_replug, after which it opens again with the same meter on it.
void sim_serial_unplug(void);
void sim_serial_replug(void);

extern const SerialOps serial_sim;
