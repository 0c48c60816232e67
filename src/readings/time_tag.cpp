// time_tag.cpp - a reading's date and time as a 12-digit tag that sorts by plain
// string comparison: year, month, day, hour (24-hour clock), minutes, seconds; and
// the one 12-to-24-hour conversion of the program.
//
// The input has the layout of a record's first 26 columns (layout.h): date groups at
// 5-6, 8-9, 11-12; hours 15-16, minutes 18-19, seconds 21-22; "AM"/"PM" at 24-25 with
// the 12-hour clock.
#include "readings/dump.h"
#include "readings/layout.h"
#include "readings/table.h"
#include "readings/time_tag.h"

int hour_24(const char *hour, char am_pm)
{
    int i = 0;
    while (i < 2 && hour[i] == ' ')
        i++;
    int h = 0;
    while (i < 2 && hour[i] >= '0' && hour[i] <= '9')
        h = h * 10 + (hour[i++] - '0');
    // 12 AM is hour 0 and 12 PM hour 12: the hour modulo 12, plus 12 after noon.
    return h % 12 + (am_pm == 'P' ? 12 : 0);
}

void make_time_tag(const char *time_str, char date_format, char *tag)
{
    const char *t = time_str;
    const char *date = t + REC_DATE, *time = t + REC_TIME;   // groups at 0, 3 and 6

    tag[0] = date[6];
    tag[1] = date[7];
    if (date_format == '.') {           // day first
        tag[2] = date[3];
        tag[3] = date[4];
        tag[4] = date[0] == ' ' ? '0' : date[0];
        tag[5] = date[1];
    } else {
        tag[2] = date[0] == ' ' ? '0' : date[0];
        tag[3] = date[1];
        tag[4] = date[3];
        tag[5] = date[4];
    }

    if (t[REC_CLOCK12] == 'M') {
        int hour = hour_24(time, t[REC_AM_PM]);
        tag[6] = (char)('0' + hour / 10);
        tag[7] = (char)('0' + hour % 10);
    } else {
        tag[6] = time[0] == ' ' ? '0' : time[0];
        tag[7] = time[1];
    }

    tag[8] = time[3];
    tag[9] = time[4];
    tag[10] = time[6];
    tag[11] = time[7];
    tag[12] = 0;
}

void time_tag(const char *time_str, char date_format)
{
    make_time_tag(time_str, date_format, rec_time);
}
