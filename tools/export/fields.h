// fields.h - a reading's fields as every format writes them, and the text helpers the
// formats share.
#pragma once
#include <string>

#include "export.h"

// Calendar: days in a month (1-12) of a year, and days since 1970-01-01 (proleptic
// Gregorian calendar).
int  days_in_month(int year, int month);
long days_from_civil(int year, int month, int day);
void civil_from_days(long days, int *year, int *month, int *day);

// The year, month, day, hour, minute and second of a reading key.
struct key_parts { int y, mo, d, h, mi, s; };
key_parts parts_of(const char *key);

// The reading key of a text laid out as a record's first 26 columns (a record, or the
// header's date and time put there): its time tag (built with the date-format flag
// date_flag) after the century, 19 for the years 90-99 and 20 for 00-89, so that keys
// sort in time. False when the text holds no real date and time. Sets no global.
bool key_of(const char *stamp, char date_flag, char *key);

// "YYYY-MM-DDThh:mm:ss" of a reading key; "YYYY-MM-DD" of its date.
std::string iso_time(const char *key);
std::string iso_date(const char *key);

const char *units_name(bool mmol);                  // "mg/dL" or "mmol/L"
// The value as a number in the file's units: "120", "12.3"; "" for HI or no number.
std::string value_text(const reading &r, bool mmol);
// mmol/L in tenths as mg/dL: x 18.016, rounded (halves up).
int  mmol_tenths_to_mg(int tenths);

// Text of the file at p, n characters, as UTF-8 (the program's characters are code page
// 437), trailing blanks trimmed.
std::string cp437_text(const char *p, int n);
// The same with leading blanks trimmed too.
std::string cp437_word(const char *p, int n);
// Bytes that should be UTF-8 already (a file name): invalid sequences become U+FFFD.
std::string utf8_clean(const std::string &s);

std::string weekday_of(const reading &r);           // as the meter wrote it
std::string event_of(const reading &r);             // the event code; "" when blank
std::string note_of(const reading &r);              // NOTES, trailing blanks trimmed
// The flags that are set, "CHK", "CON", "INV" (whatever stands in the columns), in order.
std::vector<std::string> flags_of(const reading &r);
std::string patient_of(const dat_file &f);          // the header's name
std::string serial_of(const dat_file &f);           // the meter's serial number
std::string chk_of(const dat_file &f, int pos);     // CHK MIN or MAX text (HDR_CHK_MIN, _MAX)

// s as a JSON string, quotes included; s is UTF-8.
std::string json_string(const std::string &s);
// s as one CSV field: quoted when it holds a comma, a quote, CR or LF.
std::string csv_field(const std::string &s);
