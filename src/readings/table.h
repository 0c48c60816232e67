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
extern uint16_t buff_status;        // the table's state: BUFF_EMPTY ... BUFF_APPENDED_CUT
extern char file_name[13];          // 8-char blank-padded base name + ".DAT"; 12 blanks
                                    // after a download
extern char rec_time[13];           // the time tag last built: 12 digits and a zero
extern int16_t clear_flag;          // 1 after a complete append until the meter is erased
extern uint8_t notes_changed;       // 1 once notes were typed into the table's readings;
                                    // 0 when the table is built, read or saved

// The table states (buff_status): what the table holds, in this order.
enum : uint16_t {
    BUFF_EMPTY = 0,                 // nothing
    BUFF_DOWNLOADED = 1,            // a fresh download, not saved
    BUFF_SAVED = 2,                 // saved to file_name
    BUFF_READ = 3,                  // read from file_name
    BUFF_APPENDED = 4,              // an append running, or its merged table, not saved
    BUFF_APPENDED_CUT = 5,          // appended with the newest readings left out, not saved
};

// The table belongs to a data file (saved to, read from or appended to file_name):
// views and printouts name that file.
inline bool buff_has_file(void) { return buff_status >= BUFF_SAVED; }

// The table is an append's: one running, or its merged table.
inline bool buff_appended(void) { return buff_status >= BUFF_APPENDED; }

// The readings exist in memory only: downloaded or appended, and not saved since.
inline bool buff_unsaved(void) { return buff_status == BUFF_DOWNLOADED || buff_appended(); }

// The table is a file's as saved or read, but notes typed since are in memory only.
inline bool notes_unsaved(void)
{
    return notes_changed && (buff_status == BUFF_SAVED || buff_status == BUFF_READ);
}
