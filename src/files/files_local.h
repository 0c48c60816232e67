// files_local.h - what the data-file operations share among themselves.
#pragma once
#include <initializer_list>

// Recognition marks of a data file's header: "  DATE: ", "MAX VAL:", the dashed line.
constexpr int MARK_DATE = 2, MARK_MAX = 172, MARK_DASH = 273;
// The record part is read as one block into the table: at most this many characters,
// so a file whose record part would fill the whole table is refused.
constexpr int REC_PART_MAX = 18252;

// One centred line of a box: window row and text.
struct BoxLine { int row; const char *text; };

// The error/warning box: a bordered red window with centred lines; waits with mschar
// and closes it. Returns mschar's answer (0 Escape or right button).
unsigned char red_box(int srow, int scol, int erow, int ecol,
                      std::initializer_list<BoxLine> lines);

// The name proposed after a download: "GL" and the six digits of the meter's date (header
// positions 8, 9, 11, 12, 14, 15; a blank at 8 becomes "0") into name[0..7].
void propose_name(char *name);

// The statistics of a merged table (append), written into `header`, which holds the
// download's header: MIN and MAX against those of the file's header `file_hdr`, AVG
// anew over the counted records of the table.
void merge_stats(const char *file_hdr);

// Opens the existing data file `name` read/write (trunc: truncated, for overwriting).
// Returns the handle, or -1 with dos_errno set; a name that is no regular file (a FIFO,
// a device) fails with EINVAL and is never waited on.
int open_data(const char *name, bool trunc);

// Turns every zero byte of n characters read from a file's records into a blank: the
// table's text ends at its first zero byte, so a zero inside a record would cut off
// everything after it when the table is saved.
void blank_zeros(char *p, long n);

// Removes from the current directory the temporary files of saves whose process no
// longer runs (killed before it could rename or remove its file); no other file.
void remove_stale_tmp(void);
