// files_local.h - what the data-file operations share among themselves.
#pragma once

// The name proposed after a download: "GL" and the six digits of the meter's date (its
// three groups at HDR_DATE; a blank first digit becomes "0") into name[0..7]. Leaves
// every global as it was.
void propose_name(char *name);

// The statistics of a merged table (append), written into `header`, which holds the
// download's header: MIN and MAX against those of the file's header `file_hdr`, AVG
// anew over the counted records of the table. Sets only header.
void merge_stats(const char *file_hdr);

// Opens the existing data file `name` read/write (trunc: truncated, for overwriting).
// Returns the handle, or -1 with dos_errno set; a name that is no regular file (a FIFO,
// a device) fails with EINVAL and is never waited on.
int open_data(const char *name, bool trunc);

// Turns every control byte (0x00-0x1F, 0x7F) of n characters read from a file's records,
// p at the start of a record, into a blank, but for each record's CR LF: the table's text
// ends at its first zero byte, and an escape or bell would reach the screen and the
// printer as a command.
void blank_controls(char *p, long n);

// Removes from the current directory the temporary files of saves whose process no
// longer runs (killed before it could rename or remove its file); no other file.
void remove_stale_tmp(void);

// The name to save file_name under: the name on disk of the file the table was last
// read from or saved to while file_name is still the name it had then (and the table is
// no fresh download), else file_name itself. Names that differ only in case are
// different files here, and a save of what was read from lower.dat must reach
// lower.dat, not a LOWER.DAT beside it. Sets no global.
const char *save_target(void);
// Records `disk` (at most 12 characters) as that file, under the present file_name.
void remember_file(const char *disk);
