// dump_input.h - what proc_data reads: the link's receive buffers and line counts, and
// the patient name. readings/ declares them; the link and the shell define and fill them.
#pragma once
#include <cstdint>

extern volatile uint8_t rec_trap;     // complete lines wanted: the dump's announced count + 1
extern volatile uint16_t rec_msg;     // complete lines since the last reset
extern unsigned char msg_buff[80];    // reply to the last short command ("DMF" before a dump)
extern unsigned char dump_buff[13100];// the meter's memory dump, zero-terminated
extern char pat_name[26];             // the patient record as last read
