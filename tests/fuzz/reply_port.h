// reply_port.h - the serial port of the settings fuzz target: a meter that answers each
// command with the next reply of a script, on the virtual clock of console.h.
//
// A reply is a control byte, a length and the line's bytes. Control bits: 0 the meter
// stays silent; 1 the bytes go as they are (else the port ends them with the checksum
// tail and carriage return the meter sends, so the line passes the check); 2 the
// command's first byte is not taken (a transmit timeout); 3 the reply's first byte
// arrives with a framing error. A command after the script has run out gets silence.
#pragma once
#include <cstddef>
#include <cstdint>

// Installs the port (serial_use) and starts the script; the bytes must outlive the run.
void reply_port_start(const uint8_t *script, size_t n);

// Called with every whole command as the program sent it, zero-terminated (the program
// waits for the reply only once its command is out).
extern void (*reply_port_on_command)(const char *cmd, size_t len);
// Commands begun since reply_port_start (each attempt of an exchange counts).
int reply_port_commands(void);
