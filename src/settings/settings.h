// settings.h - the settings screen: the meter's clock and display formats.
#pragma once

extern char time_str[22];             // "DMT" clock-setting command, rebuilt by disp_time
extern unsigned short tmp_hr;         // scratch hour for 12 -> 24-hour conversion
extern unsigned char date_format;     // 0 month first, 1 day first (settings screen)
extern unsigned char time_format;     // 0 12-hour clock, 1 24-hour clock (settings screen)

// Reads the clock ("DMF"), shows weekday, date and time at column 63 of rows 1, 5, 9 and
// rebuilds time_str from them; on a failed exchange changes nothing.
void disp_time(void);
