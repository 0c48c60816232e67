// link.h - talking to the meter: the command exchange, the connection, the download
// and erasing, and the meter queries.
//
// Every conversation goes through xmit_str: one command out, one checksummed reply line
// in (msg_buff, link/port.h), with three attempts and then the retry box. Callers go on
// only when it returns 0; the user has already been told of any failure.
#pragma once
#include <cstdint>

// The status of an exchange (xmit_stat, xmit_str's result).
enum : uint8_t {
    XMIT_OK = 0,                      // reply received (and its checksum right)
    XMIT_TX_TIMEOUT = 1,              // the line did not take a character
    XMIT_RX_TIMEOUT = 2,              // no complete reply line came
    XMIT_CHECKSUM = 3,                // the reply's checksum is wrong
};
// comm_ok (link/port.h): whether the meter has been heard on the open port.
enum : uint8_t { COMM_DOWN = 0, COMM_UP = 1 };

extern uint8_t xmit_stat;             // an XMIT_ value

// Sends out_str and waits for its reply; after three failed attempts shows the retry
// box (any key: three more, Escape: give up, which also sets comm_ok 0 so that the
// next choice needing the meter searches again). A port that went away is opened
// again by the next attempt. Returns and leaves xmit_stat. Leaves the
// receive state armed for the reply: after a short command buff_select 1, rec_trap 1,
// and on success msg_buff holds the reply and a zero byte, rec_buff_ind its length
// (CR included); after "DMP" buff_select 2 and rec_trap 251, the dump still arriving.
uint8_t xmit_str(const char *out_str);

// A conversation that ends once the user gives up: while on, an exchange cancelled in
// the retry box makes every later xmit_str fail at once with that status, sending
// nothing and showing no box, so a silent meter costs one box rather than one per
// command. Turning it on or off forgets an earlier cancel.
void xmit_stop_on_cancel(bool on);
// An exchange was cancelled since xmit_stop_on_cancel(true).
bool xmit_cancelled(void);

// One attempt of xmit_str, without retries or the retry box (whatever was cancelled).
// Returns and leaves xmit_stat.
uint8_t xmit_once(const char *out_str);

// After a failed attempt: what the line brought that tells more than the status (the
// command echoed back, replies ended by LF alone, the port gone away), as a short text
// of at most 29 characters; "" when nothing. Shown by the box that ends the exchange.
const char *xmit_heard(void);

// The port menu and the speed search. On success leaves the port open at the meter's
// speed with comm_ok 1, comm_port and curr_baud set; on Escape or failure comm_ok 0 and
// no port open. init_proc is 1 only while it runs.
void init_comm(void);

// Main-menu 'D': sets buff_status 0, connects when the link is down, switches the meter
// to English, reads its clock, takes and processes the dump (telling, with their
// number, readings the meter sent that could not be read), puts the language back.
// On success (buff_status 1) sets file_name to 12 blanks and runs the data menu, which
// leaves buff_status and the table as its choices made them; otherwise shows why and
// leaves buff_status 0. Sets curr_lang and curr_lang_tag.
void download_data(void);

// Erases the meter ("DMZ") after two confirmations; on success sets clear_flag 0.
// Escape at either question sends nothing and changes nothing.
void clear_memory(void);

// The meter's language and single settings (the reply is read from msg_buff).
extern const char *curr_lang;         // 10-character language name, or 10 blanks
extern unsigned char curr_lang_tag;   // the meter's language digit '0'-'8'

// tag '?' asks the meter ("DMSL?"); else the list letter. Sets curr_lang and
// curr_lang_tag ('0' and blanks for an unknown language or a failed query) and returns
// curr_lang. Sets xmit_stat when it asks.
const char *lang_select(unsigned char tag);
// Sends "DMS" tag1 tag2; returns reply positions 5-10 (msg_buff, cut there by a zero
// byte at 11), or six blanks when the exchange failed. Sets xmit_stat.
const char *param_select(unsigned char tag1, unsigned char tag2);
