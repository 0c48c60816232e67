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
