// time_tag.h - the time tag built into a buffer of the caller's: the pure form of
// time_tag (dump.h), which keeps its tag in the global rec_time.
#pragma once

// The 12-digit tag of the record-like text time_str (see time_tag) with the date-format
// flag date_format, into tag[0..11] and a zero byte at tag[12]. Sets no global.
void make_time_tag(const char *time_str, char date_format, char *tag);
