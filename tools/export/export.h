// export.h - glymark-export: the readings of data files as CSV, JSON, Nightscout
// entries or a plain-text summary.
//
// The steps, in main's order: parse_args reads the command line into export_opts;
// read_dat loads each data file with the program's own loading code (files/datafile.h)
// and time tags (readings/dump.h) into export_data; select_readings applies the flag
// rule and the date filter, orders the readings in time and drops duplicates; make_text
// calls one of to_csv, to_json, to_nightscout, to_summary; write_output sends it to
// standard output or replaces a file with it. Problems are collected as one line each
// in export_data::notes, for standard error, and raise its status.
#pragma once
#include <string>
#include <vector>

#include "readings/layout.h"

// Exit codes.
enum { EXIT_DONE = 0, EXIT_BAD_FILE = 1, EXIT_USAGE = 2 };

enum { FMT_CSV, FMT_JSON, FMT_NIGHTSCOUT, FMT_SUMMARY };
enum { UNITS_FILE, UNITS_MGDL, UNITS_MMOL };

// The command line.
struct export_opts {
    int format = FMT_CSV;
    char from[15] = "";             // first second taken, as a reading key; "" no limit
    char to[15] = "";               // last second taken; "" no limit
    bool include_flagged = false;   // keep CHK, CON and INV readings
    int units = UNITS_FILE;         // the summary's units
    bool utc_offset_set = false;    // the meter's clock is utc_offset minutes ahead of UTC
    int utc_offset = 0;
    const char *out_path = nullptr; // -o FILE; nullptr or "-" standard output
    bool help = false, version = false;
    std::vector<const char *> files;
};

// One data file as read.
struct dat_file {
    std::string path;
    char hdr[HDR_SIZE];             // its header text, a zero byte at 345
    bool mmol;                      // units "MMOL/L" (else mg/dL)
    bool clock12;                   // 12-hour clock
    char date_flag;                 // '.' day first
    int flagged_out = 0;            // flagged readings left out within the dates asked
};

// One reading.
struct reading {
    char key[15];                   // "YYYYMMDDhhmmss": its time tag after the century
    int file;                       // index in export_data::files
    int number;                     // record number in its file, from 1 (newest)
    char rec[REC_LEN];              // the record as read
    bool high;                      // value text begins with "H": above the meter's range
    bool has_value;                 // a number was read from the value text
    int value;                      // mg/dL, or mmol/L in tenths
    bool flagged;                   // FLAGS columns not blank (CHK, CON, INV)
};

struct export_data {
    std::vector<dat_file> files;
    std::vector<reading> readings;
    std::vector<std::string> notes; // for standard error, one line each
    int status = EXIT_DONE;
};

constexpr const char *PROG = "glymark-export";

// The command line into o. Returns EXIT_DONE, or EXIT_USAGE with the reason in err (the
// program name not included). Sets no global but getopt's.
int parse_args(int argc, char **argv, export_opts *o, std::string *err);
// The --help and --version texts.
const char *usage_text(void);
const char *version_text(void);

// Loads the data file at path into d: its header and every reading it holds. A file that
// cannot be opened or read or is no data file, a truncated record and a record whose
// date or time cannot be read each add a note and make d->status EXIT_BAD_FILE; the
// rest of the file's readings are kept. Sets rec_time (time tags).
void read_dat(const char *path, export_data *d);

// Keeps the readings within o's dates, orders them in time, oldest first, and drops
// each reading with the date, time and value of one before it (the first file given
// keeps its own, but a copy that counts wins over a flagged one); then, without
// --include-flagged, leaves out the flagged ones, counting them per file. Sets no
// global.
void select_readings(const export_opts &o, export_data *d);

// The texts of the four formats. to_nightscout notes the HI readings it leaves out.
std::string to_csv(const export_data &d);
std::string to_json(const export_data &d);
std::string to_nightscout(const export_opts &o, export_data *d);
std::string to_summary(const export_opts &o, const export_data &d);

// The text of the format o asks for (to_nightscout's notes go to d).
std::string make_text(const export_opts &o, export_data *d);

// Writes text to standard output (path nullptr or "-") or puts it in place of the file
// at path: written to a new file beside it, flushed to the disk, then renamed over it,
// so the file is either the old one or the whole new one. Returns 0, or -1 with the
// reason in err.
int write_output(const char *path, const std::string &text, std::string *err);
