// settings.h - the settings screen: the meter's clock and display formats.
#pragma once

extern char time_str[22];             // "DMT" clock-setting command, rebuilt by disp_time
extern unsigned short tmp_hr;         // the last hour turned from 12- to 24-hour form
extern unsigned char date_format;     // 0 month first, 1 day first (settings screen)
extern unsigned char time_format;     // 0 12-hour clock, 1 24-hour clock (settings screen)

// Reads the clock ("DMF"), shows weekday, date and time at column 63 of rows 1, 5, 9 of
// the active window (values 0x0F, then the text attribute back to 0x1F) and rebuilds
// time_str from them: month first and a 24-hour time whatever the meter shows, using
// date_format and time_format; with the 12-hour clock it leaves the hour in tmp_hr.
// On a failed exchange changes nothing but xmit_stat.
void disp_time(void);
