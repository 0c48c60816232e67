// export.h - glymark-export: the readings of data files as CSV, JSON, Nightscout
// entries, a plain-text summary, a clinic report (PDF, SVG or PNG) or a workbook (xlsx).
//
// The steps, in main's order: parse_args reads the command line into export_opts;
// read_dat loads each data file with the program's own loading code (files/datafile.h)
// and time tags (readings/time_tag.h) into export_data; select_readings applies the flag
// rule and the date filter, orders the readings in time and drops duplicates;
// write_format writes the format asked for into an out_file as it goes (make_text is
// the same into a string); the report (report/report.h) and the workbook (xlsx/xlsx.h)
// write theirs the same way. Problems are collected as one line each in
// export_data::notes, for standard error, and raise its status.
#pragma once
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "readings/layout.h"

// Exit codes.
enum { EXIT_DONE = 0, EXIT_BAD_FILE = 1, EXIT_USAGE = 2 };

enum { FMT_CSV, FMT_JSON, FMT_NIGHTSCOUT, FMT_SUMMARY, FMT_REPORT, FMT_XLSX };
enum { PAPER_A4, PAPER_LETTER };

// mg/dL per mmol/L of glucose, in thousandths (for whole-number sums) and as it is.
constexpr long MG_PER_MMOL_1000 = 18016;
constexpr double MG_PER_MMOL = MG_PER_MMOL_1000 / 1000.0;
enum { UNITS_FILE, UNITS_MGDL, UNITS_MMOL };

// The command line.
struct export_opts {
    int format = FMT_CSV;
    char from[15] = "";             // first second taken, as a reading key; "" no limit
    char to[15] = "";               // last second taken; "" no limit
    int days = 0;                   // --days N: the last N days up to the newest reading's
                                    // (within --to); 0 no limit
    bool include_flagged = false;   // keep CHK, CON and INV readings
    int units = UNITS_FILE;         // the units of the summary and the report
    bool utc_offset_set = false;    // the meter's clock is utc_offset minutes ahead of UTC
    int utc_offset = 0;
    const char *out_path = nullptr; // -o FILE; nullptr or "-" standard output; the file of
                                    // --report and --xlsx
    int paper = PAPER_A4;           // the report's paper
    int page = 0;                   // --page N of an SVG or PNG report; 0 the first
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

// One reading, compact: the columns of its record that the formats write, 60 bytes.
struct reading {
    char key[15];                   // "YYYYMMDDhhmmss": its time tag after the century
    uint8_t number;                 // record number in its file, from 1 (newest)
    int32_t file;                   // index in export_data::files
    int16_t value;                  // mg/dL, or mmol/L in tenths
    char vtext[REC_VALUE_MMOL];     // the value text as written (4 columns for mg/dL)
    char day[REC_DAY_LEN];          // columns as in the record
    char event;
    char mark[3], inv[3];
    char note[REC_NOTES_LEN];
    bool high;                      // value text begins with "H": above the meter's range
    bool has_value;                 // a number was read from the value text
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

// Room in d->readings for what the files at paths can hold, so that loading them never
// moves the readings (and never holds two copies).
void reserve_readings(const std::vector<const char *> &paths, export_data *d);

// Loads the data file at path into d: its header and every reading it holds. A file that
// cannot be opened or read or is no data file, a truncated record and a record whose
// date or time cannot be read each add a note and make d->status EXIT_BAD_FILE; the
// rest of the file's readings are kept. Sets no global.
void read_dat(const char *path, export_data *d);

// Keeps the readings within o's dates, orders them in time, oldest first, and drops
// each reading with the date, time and value of one before it (the first file given
// keeps its own, but a copy that counts wins over a flagged one); then, without
// --include-flagged, leaves out the flagged ones, counting them per file. Sets no
// global. Works in place: no second copy of the readings.
void select_readings(const export_opts &o, export_data *d);

// Where the output goes: standard output, a device or pipe as it is, or a new file beside
// the one it replaces, renamed over it once complete; or, collecting, a string. What is
// put is written in blocks as it comes.
struct out_file {
    bool collect = false;           // into text only
    std::string text;               // what is put and not yet written (all, collecting)
    int fd = -1;
    std::string path;               // as given
    std::string target, tmp, dir;   // the file replaced, the new one, their directory
    bool exists = false;
    struct stat st = {};
    int err = 0;                    // errno of the first write that failed
};

// Opens the output at path (nullptr or "-" standard output). Returns 0, or -1 with the
// reason in err (nothing is created then).
int out_open(const char *path, out_file *o, std::string *err);
void out_put(out_file *o, const char *p, size_t n);
void out_put(out_file *o, const std::string &s);
// Writes the rest, and for a file flushes it to the disk and renames it into place.
// Returns 0, or -1 with the reason in err; the file replaced is then left as it was.
int out_close(out_file *o, std::string *err);
// Gives up: the new file is removed, the old one stays.
void out_abort(out_file *o);

// The four text formats written into o. write_nightscout notes the HI readings it
// leaves out.
void write_csv(const export_data &d, out_file *o);
void write_json(const export_data &d, out_file *o);
void write_nightscout(const export_opts &o, export_data *d, out_file *out);
void write_summary(const export_opts &o, const export_data &d, out_file *out);
// The text format o asks for into out (write_nightscout's notes go to d).
void write_format(const export_opts &o, export_data *d, out_file *out);

// The same as texts.
std::string to_csv(const export_data &d);
std::string to_json(const export_data &d);
std::string to_nightscout(const export_opts &o, export_data *d);
std::string to_summary(const export_opts &o, const export_data &d);
std::string make_text(const export_opts &o, export_data *d);

// Writes text to standard output (path nullptr or "-") or puts it in place of the file
// at path: written to a new file beside it, flushed to the disk, then renamed over it,
// so the file is either the old one or the whole new one. Returns 0, or -1 with the
// reason in err.
int write_output(const char *path, const std::string &text, std::string *err);

// s as it may be shown on a terminal: control characters (C0, DEL, C1) as \xHH, so that
// a file name cannot move the cursor or retitle the window; s is UTF-8.
std::string term_safe(const std::string &s);
