// reply_layout.h - the positions the program reads in the meter's command replies
// (msg_buff), as readings/layout.h names those of the download header.
//
// Positions count from the reply's first byte; every reply ends in a separator, four
// hexadecimal digits and a carriage return.
#pragma once

// "DMSL?": the language's name; its first letter, and the second where two share one.
constexpr int REPLY_LANG = 5;
constexpr int REPLY_LANG_2 = 6;
// "DMS" + letter + code: the setting's value, 6 characters.
constexpr int REPLY_VALUE = 5;
constexpr int REPLY_VALUE_LEN = 6;
constexpr int REPLY_VALUE_END = REPLY_VALUE + REPLY_VALUE_LEN;   // cut here by a zero
// "DMSD?": 'M' here when the meter writes dates month first.
constexpr int REPLY_DATE_ORDER = REPLY_VALUE + 1;
// "DMST?": 'A' here when the meter keeps the 12-hour clock.
constexpr int REPLY_CLOCK = REPLY_VALUE;
// "DMF": the meter's weekday (3 characters), date (8) and time (11).
constexpr int REPLY_WEEKDAY = 3;
constexpr int REPLY_WEEKDAY_LEN = 3;
constexpr int REPLY_DATE = 9;
constexpr int REPLY_DATE_LEN = 8;
constexpr int REPLY_DATE_2 = REPLY_DATE + 3;   // the date's second two-digit group
constexpr int REPLY_TIME = 20;
constexpr int REPLY_TIME_LEN = 11;
constexpr int REPLY_HMS_LEN = 8;               // hours, minutes and seconds of the time
constexpr int REPLY_AM_PM = REPLY_TIME + 9;    // 'A' or 'P' in 12-hour form, else blank
