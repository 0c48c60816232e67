// dump_input.h - what proc_data reads: the receive buffers and line counts that the
// link fills, and the patient name that the shell reads from its record. They are
// defined here (dump_input.cpp) so that the model stands on nothing above it.
#pragma once
#include <cstdint>

#include "readings/layout.h"

// The most lines a dump can bring: its header line and one line per reading.
constexpr uint8_t DUMP_LINES_MAX = MAX_RECS + 1;

extern volatile uint8_t rec_trap;     // complete lines wanted: the dump's announced count + 1
extern volatile uint16_t rec_msg;     // complete lines since the last reset
extern unsigned char msg_buff[80];    // reply to the last short command ("DMF" before a dump)
extern unsigned char dump_buff[13100];// the meter's memory dump, zero-terminated
extern char pat_name[26];             // the patient record as last read
