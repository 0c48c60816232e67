// datafile.h - data files: saving, listing and loading, appending.
#pragma once
#include <cstdint>

extern int16_t handle;              // data file being saved or appended to
extern char time_buff[26];          // columns 0-25 of the newest record of the append file
extern uint16_t append_recs;        // new readings the running or last append put in the
                                    // table (0 until it has merged them)

void save_file(void);
void read_file(void);
void append_data(void);               // the data menu's 'A'
