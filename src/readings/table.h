// table.h - the reading table, the download header and their state.
//
// A record is one 73-character text line (day, date, time, value, event, FLAGS,
// NOTES, CR LF); the header is 345 characters of text (six report lines) and two zero
// bytes. Written one after the other they are exactly a data file.
// Their positions and sizes are in layout.h.
#pragma once
#include <cstdint>

#include "readings/layout.h"

extern char header[HDR_SIZE];       // download header text 0-344, zero at 345 and 346
extern char disp_buff[TABLE_SIZE];  // num_recs records back to back, then a zero byte
extern uint16_t num_recs;           // records in the table, 0-250
extern uint16_t buff_status;        // 0 empty, 1 downloaded, 2 saved, 3 read from a file,
                                    // 4 appending / appended, 5 appended, newest left out
extern char file_name[13];          // 8-char blank-padded base name + ".DAT"; 12 blanks
                                    // after a download
extern char rec_time[13];           // the time tag last built: 12 digits and a zero
extern int16_t clear_flag;          // 1 after a complete append until the meter is erased
