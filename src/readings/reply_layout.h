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
// "DMF": the meter's date (8 characters) and time (11 characters).
constexpr int REPLY_DATE = 9;
constexpr int REPLY_TIME = 20;
