// meter_query.h - the meter's language, single settings and clock.
#pragma once

extern const char *curr_lang;         // 10-character language name, or 10 blanks
extern unsigned char curr_lang_tag;   // the meter's language digit '0'-'8'
extern char time_str[22];             // "DMT" clock-setting command, rebuilt by disp_time
extern unsigned short tmp_hr;         // scratch hour for 12 -> 24-hour conversion
extern unsigned char date_format;     // 0 month first, 1 day first (settings screen)
extern unsigned char time_format;     // 0 12-hour clock, 1 24-hour clock (settings screen)

const char *lang_select(unsigned char tag);
const char *param_select(unsigned char tag1, unsigned char tag2);
void disp_time(void);
