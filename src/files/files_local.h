// files_local.h - what the data-file operations share among themselves.
#pragma once

// Recognition marks of a data file's header: "  DATE: ", "MAX VAL:", the dashed line.
constexpr int MARK_DATE = 2, MARK_MAX = 172, MARK_DASH = 273;
// The record part is read as one block into the table: at most this many characters,
// so a file whose record part would fill the whole table is refused.
constexpr int REC_PART_MAX = 18252;

// The name proposed after a download: "GL" and the six digits of the meter's date (header
// positions 8, 9, 11, 12, 14, 15; a blank at 8 becomes "0") into name[0..7].
void propose_name(char *name);

// The statistics of a merged table (append), written into `header`, which holds the
// download's header: MIN and MAX against those of the file's header `file_hdr`, AVG
// anew over the counted records of the table.
void merge_stats(const char *file_hdr);
