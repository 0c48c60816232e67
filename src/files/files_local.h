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
