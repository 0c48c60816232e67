// datafile.h - data files: saving, listing and loading, appending.
//
// A data file is the header's 345 characters followed by the records (readings/
// layout.h), in the current directory under an 8.3 name ending in ".DAT". Disk errors
// go through the critical-error dialog of the file calls (platform/dos/dosfile.h).
#pragma once
#include <cstdint>

#include "readings/layout.h"

extern int16_t handle;              // data file being saved or appended to; 0 none
extern char time_buff[REC_STAMP_LEN]; // columns 0-25 of the newest record of the append file
extern uint16_t append_recs;        // new readings the running or last append put in the
                                    // table (0 until it has merged them)

// The Save dialog; does nothing when buff_status is 0. On success writes the header and
// the table to file_name (a file that is replaced keeps its old contents until the new
// one is complete), sets buff_status 2 and clears notes_changed. Otherwise shows why,
// removes what it began, and puts file_name back as it was; buff_status and
// notes_changed are unchanged. handle is 0 afterwards.
void save_file(void);

// Lists the data files and loads the chosen one. Sets handle 0 first. Normal form: on
// success header, disp_buff, num_recs and file_name hold the file, buff_status
// becomes 3 (if it was below) and notes_changed 0. Append form (buff_status 4): reads
// only the header and time_buff, sets num_recs from the file length and leaves the
// file open at its first record in handle. On Escape or failure (shown in a red box)
// handle is 0, no file is open and buff_status is unchanged; header and disp_buff may
// hold what a failed read brought in.
void read_file(void);

// The data menu's 'A': merges the download with a chosen file, new readings in front.
// Sets buff_status 4, then 4 when all new readings went in (and clear_flag 1), 5 when
// only the oldest fitted, 1 when refused; 4 stays when no file was chosen or it could
// not be read. On success disp_buff, num_recs and the statistics in header are the
// merged table's; otherwise the download's table and header are back. Closes the file
// (handle 0).
void append_data(void);

// A data file's header carries these characters at these positions: from "  DATE: ",
// "MAX VAL:" and the dashed line.
struct file_mark { int pos; char ch; };
constexpr file_mark FILE_MARKS[] = {{MARK_DATE, 'D'}, {MARK_MAX, 'M'}, {MARK_DASH, '-'}};

// The first mark that the header text hdr (345 characters) lacks, or nullptr when it is a
// data file's header. Sets no global.
const file_mark *bad_mark(const char *hdr);

// Turns every control byte (0x00-0x1F, 0x7F) of the header text hdr (345 characters)
// into a blank, but for the CR LF that end its lines. Sets no global.
void blank_header_controls(char *hdr);

// Makes the n characters read from a data file's records part at recs into table text:
// a single DOS end-of-file mark (Ctrl-Z) at the end is dropped, every control byte but
// the records' CR LF becomes a blank, and a zero byte follows them (recs holds n + 1).
// Returns the number of whole records; a trailing partial record stays in the text.
// Returns -1, changing nothing, when n is TABLE_SIZE or more (more than the table holds
// with its zero byte: the file is refused). Sets no global.
int load_records(char *recs, long n);
