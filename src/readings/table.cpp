// table.cpp - the reading table, the download header and their state.
// All start as zero bytes: an empty table reads as empty text and num_recs as 0.
#include "readings/table.h"

char header[HDR_SIZE];
char disp_buff[TABLE_SIZE];
uint16_t num_recs;
uint16_t buff_status;
char file_name[13];
char rec_time[13];
int16_t clear_flag;
uint8_t notes_changed;

static_assert(MAX_RECS * REC_LEN + 1 <= (int)sizeof disp_buff, "table holds 250 records");
static_assert(HDR_TEXT + 2 == (int)sizeof header, "header text, its zero and a spare zero");
static_assert(HDR_SIZE == 347 && TABLE_SIZE == 18252, "the sizes of the data model");
