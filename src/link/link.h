// link.h - talking to the meter.
#pragma once
#include <cstdint>

extern uint8_t xmit_stat;             // 0 ok, 1 transmit timeout, 2 receive timeout,
                                      // 3 checksum error
// Sends one command and waits for its checksummed reply, with retries and the retry
// box. Returns xmit_stat.
uint8_t xmit_str(const char *out_str);

void init_comm(void);                 // port menu and speed search; sets comm_ok
void download_data(void);             // main-menu 'D': download, process, data menu
void clear_memory(void);              // erase the meter after two confirmations

// The meter's language and single settings (the reply is read from msg_buff).
extern const char *curr_lang;         // 10-character language name, or 10 blanks
extern unsigned char curr_lang_tag;   // the meter's language digit '0'-'8'
// tag '?' asks the meter ("DMSL?"); else the list letter. Sets curr_lang and
// curr_lang_tag ('0' and blanks for an unknown language) and returns curr_lang.
const char *lang_select(unsigned char tag);
// Sends "DMS" tag1 tag2; returns reply positions 5-10, or six blanks when it failed.
const char *param_select(unsigned char tag1, unsigned char tag2);
