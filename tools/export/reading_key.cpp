// Reading keys: a reading's date and time as 14 digits that sort in time, and their
// parts.
#include "fields.h"

#include <cstring>

#include "readings/layout.h"
#include "readings/time_tag.h"

static int num(const char *p, int n)
{
    int v = 0;
    for (int i = 0; i < n; i++)
        v = v * 10 + (p[i] - '0');
    return v;
}

key_parts parts_of(const char *key)
{
    return {num(key, 4), num(key + 4, 2), num(key + 6, 2),
            num(key + 8, 2), num(key + 10, 2), num(key + 12, 2)};
}

std::string iso_time(const char *key)
{
    const char *k = key;
    char s[20] = {k[0], k[1], k[2], k[3], '-', k[4], k[5], '-', k[6], k[7], 'T',
                  k[8], k[9], ':', k[10], k[11], ':', k[12], k[13], 0};
    return s;
}

std::string iso_date(const char *key)
{
    return iso_time(key).substr(0, 10);
}

static bool digits(const char *p, int n)
{
    for (int i = 0; i < n; i++)
        if (p[i] < '0' || p[i] > '9')
            return false;
    return true;
}

bool key_of(const char *rec, char date_flag, char *key)
{
    char rec_time[13];
    make_time_tag(rec, date_flag, rec_time);
    if (!digits(rec_time, 12))
        return false;
    if (rec[REC_CLOCK12] == 'M') {
        // The tag's hour is made from the number in the hour columns, whatever it is:
        // only 1-12 is a time of the 12-hour clock.
        const char *h = rec + REC_TIME;
        bool written = (h[0] == ' ' || digits(h, 1)) && digits(h + 1, 1);
        int hour = written ? (h[0] == ' ' ? 0 : h[0] - '0') * 10 + (h[1] - '0') : 0;
        if (hour < 1 || hour > 12 || (rec[REC_AM_PM] != 'A' && rec[REC_AM_PM] != 'P'))
            return false;
    }
    key[0] = rec_time[0] >= '9' ? '1' : '2';
    key[1] = rec_time[0] >= '9' ? '9' : '0';
    memcpy(key + 2, rec_time, 12);
    key[14] = '\0';
    key_parts p = parts_of(key);
    return p.mo >= 1 && p.mo <= 12 && p.d >= 1 && p.d <= days_in_month(p.y, p.mo) &&
           p.h <= 23 && p.mi <= 59 && p.s <= 59;
}
