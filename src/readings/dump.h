// dump.h - turning the meter's memory dump into the header and the reading table; the
// line checksum; time tags and the 12-to-24-hour conversion.
#pragma once
#include <cstdint>

// The tail test of one meter line (a reply or a dump line) whose carriage return is at
// line[cr]: the four characters before it must be hexadecimal digits (either case)
// giving the sum of the bytes before the separator at cr - 5, modulo 65,536. Returns 0
// when they do, 1 when not (also for cr below 5). Reads line[0 .. cr-1] only.
int  tail_cksum(const unsigned char *line, int cr);

// The checksum test of the dump line at val_str: 0 right, 1 wrong or no carriage return
// among its first 88 characters (a zero byte ends the search). Sets no global.
int  val_cksum(const char *val_str);

// Builds the download header and the reading table from dump_buff (with rec_trap, the
// clock reply in msg_buff and pat_name; dump_input.h). Sets header, disp_buff and
// num_recs, and the statistics in header, and clears notes_changed. Refuses the dump,
// leaving buff_status 0: with a red box when the header line fails its checksum (header,
// table, num_recs and notes_changed unchanged); silently when more than 250 readings
// are announced (then num_recs is 0 and the table empty). Otherwise buff_status stays
// as the caller set it, and dump_unread tells how many announced readings are not in
// the table (lines that held no reading, or never came).
void proc_data(void);
extern uint16_t dump_unread;          // readings announced but not read, by proc_data

// The time tag of the record-like text time_str (layout.h: date at REC_DATE, time at
// REC_TIME, AM/PM at REC_AM_PM, "M" at REC_CLOCK12) with the header's date-format flag
// date_format ('.' day first), into rec_time. Sets only rec_time.
void time_tag(const char *time_str, char date_format);

// The hour of a 12-hour clock text on the 24-hour clock: the number in the two
// characters at `hour` (a leading blank allowed) modulo 12, plus 12 when am_pm is 'P'
// (so 12 AM is 0 and 12 PM is 12). Sets no global.
int  hour_24(const char *hour, char am_pm);
