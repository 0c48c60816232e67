// The data-file operations' state.
#include "files/datafile.h"

int16_t handle;
char time_buff[REC_STAMP_LEN];
uint16_t append_recs;
