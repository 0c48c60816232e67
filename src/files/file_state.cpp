// The data-file operations' state.
#include "files/datafile.h"

int16_t handle;
char time_buff[26];
uint16_t append_recs;
