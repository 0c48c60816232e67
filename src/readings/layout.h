// layout.h - every position and size of the download header and the reading records.
//
// Positions are columns of the text, the same in memory and in a data file (which is
// the header's 345 characters followed by the records). Readers and writers of the
// header, the table and the files take their positions from here.
#pragma once

// Sizes.
constexpr int HDR_TEXT = 345;       // header characters, written to a file
constexpr int HDR_SIZE = 347;       // the header block: its text, a zero byte, a spare zero
constexpr int REC_LEN = 73;         // one reading record, CR LF included
constexpr int MAX_RECS = 250;       // capacity of the table
constexpr int TABLE_SIZE = 18252;   // the table: 250 records, their zero byte, one spare

// Header fields.
constexpr int HDR_DATE = 8;         // the meter's date at download time, 8 characters
constexpr int HDR_DATE_LEN = 8;
constexpr int HDR_TIME = 25;        // the meter's time, 11 characters
constexpr int HDR_TIME_LEN = 11;
constexpr int HDR_TIME_FLAG = 35;   // "M" with the 12-hour clock, else blank
constexpr int HDR_NAME = 45;        // the patient name, 25 characters
constexpr int HDR_NAME_LEN = 25;
constexpr int HDR_UNITS_TEXT = 81;  // "MG/DL " or "MMOL/L"
constexpr int HDR_UNITS_LEN = 6;
constexpr int HDR_UNITS_SAME = 5;   // units characters an append compares
constexpr int HDR_UNITS = 82;       // "G" mg/dL, "M" mmol/L
constexpr int HDR_CHK_MIN = 100;    // the meter's CHK MIN text, 4 characters
constexpr int HDR_CHK_MAX = 117;    // its CHK MAX text, 4 characters
constexpr int HDR_CHK_LEN = 4;
constexpr int HDR_DATE_FLAG = 128;  // "." when dates are day first
constexpr int HDR_SER_NO = 133;     // the meter's serial number, 9 characters
constexpr int HDR_SER_NO_LEN = 9;
constexpr int HDR_SPARE = 346;      // the spare zero byte after the text's zero

// Recognition marks of a data file's header: "  DATE: ", "MAX VAL:", the dashed line.
constexpr int MARK_DATE = 2, MARK_MAX = 172, MARK_DASH = 273;

// Statistics. mg/dL values are written left-aligned from their start; mmol/L values
// have their point at the position given. The statistics line ends at STAT_LINE_END
// (CR LF follow), and nothing is written past it.
constexpr int STAT_MG_MIN = 165, STAT_MG_MAX = 182, STAT_MG_AVG = 199;
constexpr int STAT_MMOL_MIN = 166, STAT_MMOL_MAX = 183, STAT_MMOL_AVG = 200;
constexpr int STAT_LINE_END = 202;
// The fields as an append reads and merges them, for both units: MIN and MAX four
// characters each, the AVG field blanked whole before the new value is written.
constexpr int STAT_MIN_FIELD = 164, STAT_MAX_FIELD = 181, STAT_FIELD_LEN = 4;
constexpr int STAT_AVG_FIELD = 197, STAT_AVG_LEN = 6;

// The dump's header line as the meter sends it. One form of the line carries a quote at
// DUMP_QUOTE, and every field after it then stands one column further on.
constexpr int DUMP_SER_NO = 7;      // the serial number, 9 characters
constexpr int DUMP_DATE_ORDER = 30; // "D" when dates are day first
constexpr int DUMP_QUOTE = 50;      // the quote of the longer form, else the units
constexpr int DUMP_UNITS = 50;      // "MG/DL " or "MMOL/L"
constexpr int DUMP_CHK_MIN = 61;    // CHK MIN, 4 characters
constexpr int DUMP_CHK_MAX_MG = 70; // CHK MAX, 4 characters, in mg/dL ...
constexpr int DUMP_CHK_MAX_MMOL = 71;   // ... and in mmol/L

// Record columns.
constexpr int REC_DAY = 0;          // day of the week, 3 characters
constexpr int REC_DAY_LEN = 3;
constexpr int REC_DATE = 5;         // date: two-digit groups at 5, 8 and 11
constexpr int REC_DATE_LEN = 8;
constexpr int REC_TIME = 15;        // time: hours 15, minutes 18, seconds 21
constexpr int REC_TIME_LEN = 11;
constexpr int REC_AM_PM = 24;       // "A" or "P" with the 12-hour clock
constexpr int REC_CLOCK12 = 25;     // "M" with the 12-hour clock, else blank
constexpr int REC_VALUE = 29;       // value text: 4 characters mg/dL, 5 mmol/L
constexpr int REC_VALUE_MG = 4, REC_VALUE_MMOL = 5;
constexpr int REC_EVENT = 37;       // the meter's event code
constexpr int REC_FLAGS = 42;       // FLAGS, 7 columns: blank when the reading counts
constexpr int REC_FLAGS_LEN = 7;
constexpr int REC_MARK = 42;        // "CHK" or "CON", 3 characters
constexpr int REC_INV = 46;         // "INV", 3 characters
constexpr int REC_NOTES = 51;       // NOTES, 20 characters
constexpr int REC_NOTES_LEN = 20;
constexpr int REC_CRLF = 71;        // carriage return, line feed
constexpr int REC_STAMP_LEN = 26;   // day, date and time columns: what a time tag reads

// An append counts a file's records from its length: (length - FILE_COUNT_BASE) / 73,
// which gives n for every file of 345 + 73 n characters.
constexpr int FILE_COUNT_BASE = 331;
