// patient.h - the patient name record (25 characters, blank-padded, and a zero byte),
// kept in $XDG_CONFIG_HOME/glymark/patient (default ~/.config/glymark/patient).
#pragma once
#include "readings/dump_input.h"  // pat_name

extern char prog_path[4096]; // path of the record file, zero-terminated (not cut to 79)

void find_prog_path(void);   // fills prog_path (creates the record when missing)
void read_pat_name(void);    // the last 26 bytes of the record into pat_name
void update_pat_name(void);  // main-menu choice 'U'
