// datafile.h - data files: saving, listing and loading, appending.
#pragma once

void save_file(void);
void read_file(void);
void append_data(void);               // the data menu's 'A'
