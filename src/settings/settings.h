// settings.h - the settings screen: every setting of the meter on one screen with a
// live clock, the settings menu over the labels, and the editors it runs.
//
// disp_parms runs inside the full-screen settings window that the main menu opens and
// closes. It switches the meter to English while it is open and puts the meter's
// language back when it is left. Every editor below is a branch of its menu: it runs
// with the settings window current and the idle clock refresh off, writes its prompts
// on window rows 20 and 21, and returns to the menu.
#pragma once

extern char time_str[22];             // "DMT" clock-setting command, rebuilt by disp_time
extern unsigned short tmp_hr;         // the last hour turned from 12- to 24-hour form
extern unsigned char date_format;     // 0 month first, 1 day first (settings screen)
extern unsigned char time_format;     // 0 12-hour clock, 1 24-hour clock (settings screen)

// Reads the clock ("DMF"), shows weekday, date and time at column 63 of rows 1, 5, 9 of
// the active window (values 0x0F, then the text attribute back to 0x1F) and rebuilds
// time_str from them: month first and a 24-hour time whatever the meter shows, using
// date_format for the date and the reply's own form (an AM/PM marker or none) for the
// hour; from a 12-hour reply it leaves the hour in tmp_hr.
// On a failed exchange changes nothing but xmit_stat.
void disp_time(void);

// The settings screen: reads and shows every setting, runs the settings menu with the
// live clock until Escape, then sends "DMSL" + curr_lang_tag. Leaves curr_lang,
// curr_lang_tag, date_format, time_format and time_str set; _kbloop cleared.
void disp_parms(void);

// The choice-list editor of settings-menu hot key `tag` (L U B P A I R M): pop-up list,
// one "DMS" command, the meter's answer shown. Sets curr_lang/curr_lang_tag (L, sent
// only on leaving the screen), date_format (A) or time_format (I) and then time_str.
void choice_edit(int tag);

// The strip-code editor: selector of codes 1-16, sent as "DMSS" + '0'-'9'/'a'-'f'; the
// meter's code shown. Leaves no global set but xmit_stat.
void strip_edit(void);

// The date editor: Month/Day/Year menu, selector, patched time_str sent and the clock
// read back. Leaves time_str patched (rebuilt when the read-back succeeds).
void date_edit(void);

// The time editor: Hour/Minute/Second menu, selector, patched time_str sent and the
// clock read back. Leaves time_str patched (rebuilt when the read-back succeeds), tmp_hr.
void time_edit(void);
