// table.h - the reading table, the download header and their state.
//
// A record is one 73-character text line (day, date, time, value, event, FLAGS,
// NOTES, CR LF); the header is 345 characters of text (six report lines) and two zero
// bytes. Written one after the other they are exactly a data file.
#pragma once
#include <cstdint>

constexpr int REC_LEN = 73;         // one reading record
constexpr int MAX_RECS = 250;       // capacity of the table
constexpr int HDR_TEXT = 345;       // header characters written to a file

extern char header[347];            // download header text 0-344, zero at 345 and 346
extern char disp_buff[18252];       // num_recs records back to back, then a zero byte
extern uint16_t num_recs;           // records in the table, 0-250
extern uint16_t buff_status;        // 0 empty, 1 downloaded, 2 saved, 3 read from a file,
                                    // 4 appending / appended, 5 appended, newest left out
extern char file_name[13];          // 8-char blank-padded base name + ".DAT"; 12 blanks
                                    // after a download
extern char rec_time[13];           // the time tag last built: 12 digits and a zero
extern int16_t clear_flag;          // 1 after a complete append until the meter is erased

// Header positions every consumer tests.
constexpr int HDR_TIME_FLAG = 35;   // "M" with the 12-hour clock, else blank
constexpr int HDR_UNITS = 82;       // "G" mg/dL, "M" mmol/L
constexpr int HDR_DATE_FLAG = 128;  // "." when dates are day first
