// datafile.h - data files: saving, listing and loading, appending.
#pragma once
#include <cstdint>

#include "readings/layout.h"

extern int16_t handle;              // data file being saved or appended to
extern char time_buff[REC_STAMP_LEN]; // columns 0-25 of the newest record of the append file

void save_file(void);
void read_file(void);
void append_data(void);               // the data menu's 'A'
