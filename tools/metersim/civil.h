// civil.h - calendar arithmetic and the meter's date and time display forms.
//
// The meter keeps its clock as seconds since 1970-01-01 00:00:00 of its own local
// time (no time zones). Two-digit years 90-99 are 1990-1999 and 00-89 are 2000-2089.
#pragma once
#include <cstdint>
#include <string>

namespace metersim {

struct Civil {
    int y = 1970, mo = 1, d = 1, h = 0, mi = 0, s = 0;
};

int64_t to_secs(const Civil &c);
Civil from_secs(int64_t secs);
bool civil_valid(const Civil &c);            // a real date, hours 0-23 and so on
const char *day_name(const Civil &c);        // "SUN" .. "SAT"

// 8 characters: " 5/19/93" month first, "19.05.93" day first (first group blank-padded).
std::string fmt_date(const Civil &c, bool day_first);
// 11 characters: "08:31:00 AM" with the 12-hour clock, " 8:31:00   " with 24 hours.
std::string fmt_time(const Civil &c, bool hour24);

// Reads the display forms back (blanks for leading zeros allowed, any separators);
// false when the text does not hold a valid date or time of that form.
bool parse_date(const std::string &t, bool day_first, Civil &c);
bool parse_time(const std::string &t, bool hour24, Civil &c);

// "YYYY-MM-DD" and "HH:MM:SS", as the scenario files write them.
bool parse_iso_date(const std::string &t, Civil &c);
bool parse_iso_time(const std::string &t, Civil &c);
std::string fmt_iso(const Civil &c);         // "YYYY-MM-DD HH:MM:SS"

}  // namespace metersim
