// port.h - the link state and the receive rules.
//
// The serial port (platform/serial/serial.h) has no interrupt here. Whenever the program waits
// for the meter it calls link_pump, which blocks in poll() until bytes arrive or the
// deadline, and hands every byte to new_handler, which applies the receive rules:
// the two buffers and their last-byte rule, the wanted-line limit rec_trap, the line
// count rec_msg, and the dropping of 'T'/'P' display lines outside the set-up. The
// dump buffer takes the meter's lines as a real cable brings them: a line ends at CR or
// LF (each kept line stored with CR LF), empty lines, noise shorter than a line and the
// meter's display lines are set aside, and control bytes are left out of the line.
#pragma once
#include <cstdint>
#include "readings/dump_input.h"  // msg_buff, dump_buff, rec_msg, rec_trap

extern uint16_t comm_port;            // 0 = COM 1 .. 3 = COM 4
extern uint16_t curr_baud;            // index into speed_bauds (platform/serial/serial.h);
                                      // SPEED_COUNT after all failed
extern uint8_t comm_ok;               // 1 once the meter has been heard
extern uint8_t init_proc;             // 1 while the connection set-up runs

extern volatile uint8_t buff_select;  // 1 reply buffer msg_buff, 2 download buffer dump_buff
extern volatile uint16_t rec_buff_ind;// where the next byte goes in the active buffer
extern uint16_t dump_over;            // dump lines that came after the wanted ones, counted
                                      // since the download last set it to 0

// Applies the receive rules to one byte; err: it came with a framing/overrun error.
// Stores it in the active buffer, moves rec_buff_ind and counts a complete line in
// rec_msg; once rec_msg has reached rec_trap it stores nothing (in the dump buffer it
// counts the further lines in dump_over).
void new_handler(unsigned char c, int err);
// Waits for bytes until `timeout_us` has passed (0: only takes what is waiting) and
// feeds them to new_handler; returns as soon as at least one byte was handled.
void link_pump(int64_t timeout_us);

// Opens COM comm_port+1 and leaves it open (raw, 8N1); returns 0 or the errno value.
int  open_port(void);
// Arms the receiver at curr_baud: sets rec_buff_ind and rec_msg to 0, then the speed.
void set_speed(void);
// Puts the port back as found and closes it; comm_ok and the rest of the state stay.
void clean_up(void);

// The port that open_port opened has gone away since (a hang-up, EIO or ENODEV closed
// it: a USB adapter pulled out). False once clean_up has run.
bool port_lost(void);
// Opens the same port again at curr_baud (a replugged adapter); 0 or the errno value.
int reopen_port(void);
// Feeds every byte that is already waiting to new_handler. A wait whose deadline has
// passed calls it before it declares a timeout: a program that was stopped or starved
// for a while finds the bytes that came meanwhile. Reading is far faster than the
// line, so it ends; the bound only guards a broken port.
void link_drain(void);
