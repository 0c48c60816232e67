// time_tag.cpp - a reading's date and time as a 12-digit tag that sorts by plain
// string comparison: year, month, day, hour (24-hour clock), minutes, seconds.
//
// The input has the layout of a record's first 26 columns: date groups at 5-6, 8-9,
// 11-12; hours 15-16, minutes 18-19, seconds 21-22; "AM"/"PM" at 24-25 with the
// 12-hour clock.
#include "readings/dump.h"
#include "readings/table.h"

void time_tag(const char *time_str, char date_format)
{
    const char *t = time_str;

    rec_time[0] = t[11];
    rec_time[1] = t[12];
    if (date_format == '.') {           // day first
        rec_time[2] = t[8];
        rec_time[3] = t[9];
        rec_time[4] = t[5] == ' ' ? '0' : t[5];
        rec_time[5] = t[6];
    } else {
        rec_time[2] = t[5] == ' ' ? '0' : t[5];
        rec_time[3] = t[6];
        rec_time[4] = t[8];
        rec_time[5] = t[9];
    }

    if (t[25] == 'M') {
        // The number at column 15, leading blanks allowed, read within the hour field.
        int i = 15;
        while (i < 17 && t[i] == ' ')
            i++;
        int hour = 0;
        while (i < 26 && t[i] >= '0' && t[i] <= '9')
            hour = hour * 10 + (t[i++] - '0');
        if (hour == 12 && t[24] == 'A')
            hour = 0;
        else if (hour != 12 && t[24] == 'P')
            hour += 12;
        hour %= 100;                    // the tag keeps two hour digits whatever the text
        rec_time[6] = (char)('0' + hour / 10);
        rec_time[7] = (char)('0' + hour % 10);
    } else {
        rec_time[6] = t[15] == ' ' ? '0' : t[15];
        rec_time[7] = t[16];
    }

    rec_time[8] = t[18];
    rec_time[9] = t[19];
    rec_time[10] = t[21];
    rec_time[11] = t[22];
    rec_time[12] = 0;
}
