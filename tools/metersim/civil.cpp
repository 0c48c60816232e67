// Calendar arithmetic (the days-from-civil method) and the meter's display forms.
#include "civil.h"

#include <cstdio>

namespace metersim {

// Days from 1970-01-01 to the date, negative before it. Years are counted from March, which puts
// the leap day at the very end of a year, where it shifts no other month.
static int64_t days_from_civil(int y, int m, int d)
{
    // January and February belong to the year that began the March before.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are shifted first to round down: year -1
    // falls in era -1, not 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    // Day of the year with 1 March as 0. The 153/5 step yields the days before each month: 0 for
    // March, 31 for April, 61 for May, 92 for June.
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil(), through the same eras and March-based years.
static void civil_from_days(int64_t z, int &y, int &m, int &d)
{
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Leap days are taken out before dividing by 365. Day 1460 is the leap day ending year 3: 1459
    // / 365 gives 3, where 1460 / 365 would give 4.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Undoes the month formula: day 30 gives 152 / 153 = 0, March, and day 31 gives 157 / 153 = 1,
    // April.
    const int64_t mp = (5 * doy + 2) / 153;
    d = (int)(doy - (153 * mp + 2) / 5 + 1);
    m = (int)(mp < 10 ? mp + 3 : mp - 9);
    y = (int)(yoe + era * 400 + (m <= 2));
}

int64_t to_secs(const Civil &c)
{
    return days_from_civil(c.y, c.mo, c.d) * 86400 + c.h * 3600 + c.mi * 60 + c.s;
}

Civil from_secs(int64_t secs)
{
    // Rounds down for times before 1970 too, so that rest stays within 0 to 86399: -1 gives day -1
    // and 86399, which is 1969-12-31 23:59:59.
    int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
    int64_t rest = secs - days * 86400;
    Civil c;
    civil_from_days(days, c.y, c.mo, c.d);
    c.h = (int)(rest / 3600);
    c.mi = (int)(rest / 60 % 60);
    c.s = (int)(rest % 60);
    return c;
}

static int month_days(int y, int m)
{
    static const int n[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    // m must be 1 to 12; civil_valid() tests the month before it calls this.
    return m == 2 && leap ? 29 : n[m - 1];
}

bool civil_valid(const Civil &c)
{
    return c.mo >= 1 && c.mo <= 12 && c.d >= 1 && c.d <= month_days(c.y, c.mo) &&
           c.h >= 0 && c.h <= 23 && c.mi >= 0 && c.mi <= 59 && c.s >= 0 && c.s <= 59;
}

const char *day_name(const Civil &c)
{
    static const char *names[7] = {"THU", "FRI", "SAT", "SUN", "MON", "TUE", "WED"};
    int64_t days = days_from_civil(c.y, c.mo, c.d);   // day 0 was a Thursday
    // The remainder of a negative day is negative, so 7 is added: day -1 gives index 6, WED.
    return names[((days % 7) + 7) % 7];
}

std::string fmt_date(const Civil &c, bool day_first)
{
    char b[16];
    if (day_first)
        snprintf(b, sizeof b, "%2d.%02d.%02d", c.d, c.mo, c.y % 100);
    else
        snprintf(b, sizeof b, "%2d/%02d/%02d", c.mo, c.d, c.y % 100);
    return b;
}

std::string fmt_time(const Civil &c, bool hour24)
{
    char b[16];
    if (hour24) {
        // The three blanks take the place of " AM", keeping both forms 11 characters long as
        // parse_time() requires.
        snprintf(b, sizeof b, "%2d:%02d:%02d   ", c.h, c.mi, c.s);
    } else {
        // Hours 0 and 12 both show as 12; 13 shows as 1.
        int h = c.h % 12 == 0 ? 12 : c.h % 12;
        snprintf(b, sizeof b, "%02d:%02d:%02d %s", h, c.mi, c.s, c.h < 12 ? "AM" : "PM");
    }
    return b;
}

// Two characters as a number: digits, or a blank then a digit.
static bool two(const std::string &t, size_t at, int &v)
{
    if (t.size() < at + 2) return false;
    char a = t[at], b = t[at + 1];
    if (b < '0' || b > '9') return false;
    if (a == ' ') a = '0';
    if (a < '0' || a > '9') return false;
    v = (a - '0') * 10 + (b - '0');
    return true;
}

static int full_year(int yy) { return yy >= 90 ? 1900 + yy : 2000 + yy; }

bool parse_date(const std::string &t, bool day_first, Civil &c)
{
    int a, b, yy;
    if (t.size() != 8 || !two(t, 0, a) || !two(t, 3, b) || !two(t, 6, yy)) return false;
    // Work is done on a copy, so c is unchanged on failure and keeps its time on success.
    // civil_valid() checks that time as well, so c must come in with a valid one.
    Civil n = c;
    n.mo = day_first ? b : a;
    n.d = day_first ? a : b;
    n.y = full_year(yy);
    if (!civil_valid(n)) return false;
    c = n;
    return true;
}

bool parse_time(const std::string &t, bool hour24, Civil &c)
{
    int h, mi, s;
    if (t.size() != 11 || !two(t, 0, h) || !two(t, 3, mi) || !two(t, 6, s)) return false;
    if (hour24) {
        if (t.substr(8) != "   ") return false;
    } else {
        std::string ap = t.substr(8);
        if ((ap != " AM" && ap != " PM") || h < 1 || h > 12) return false;
        // 12 AM becomes 0, 12 PM stays 12 and 1 PM becomes 13.
        h = h % 12 + (ap == " PM" ? 12 : 0);
    }
    Civil n = c;
    n.h = h; n.mi = mi; n.s = s;
    if (!civil_valid(n)) return false;
    c = n;
    return true;
}

bool parse_iso_date(const std::string &t, Civil &c)
{
    int y, mo, d;
    char tail;
    // The extra %c must find nothing: "2024-1-05x" has ten characters too, but makes four
    // conversions and is refused.
    if (t.size() != 10 || sscanf(t.c_str(), "%4d-%2d-%2d%c", &y, &mo, &d, &tail) != 3)
        return false;
    Civil n = c;
    n.y = y; n.mo = mo; n.d = d;
    // The years that the two-digit display form can tell apart.
    if (y < 1990 || y > 2089 || !civil_valid(n)) return false;
    c = n;
    return true;
}

bool parse_iso_time(const std::string &t, Civil &c)
{
    int h, mi, s;
    char tail;
    if (t.size() != 8 || sscanf(t.c_str(), "%2d:%2d:%2d%c", &h, &mi, &s, &tail) != 3)
        return false;
    Civil n = c;
    n.h = h; n.mi = mi; n.s = s;
    if (!civil_valid(n)) return false;
    c = n;
    return true;
}

std::string fmt_iso(const Civil &c)
{
    char b[32];
    snprintf(b, sizeof b, "%04d-%02d-%02d %02d:%02d:%02d", c.y, c.mo, c.d, c.h, c.mi, c.s);
    return b;
}

}  // namespace metersim
