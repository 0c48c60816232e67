// dump_builder.h - builds meter dumps for the dump-processing tests and benchmark.
//
// Lines are laid out as the meter sends them and carry checksums computed here, by a
// plain sum of the characters before the separator, so a fault in the program's own
// checksum test is not mirrored by the tests.
#pragma once
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "link/port.h"            // rec_buff_ind, as the download leaves it
#include "readings/dump_input.h"

namespace dump_test {

// content + separator + four hex digits + CR LF.
inline std::string with_tail(const std::string &content, char sep = ' ', bool lower = false)
{
    unsigned sum = 0;
    for (unsigned char c : content)
        sum += c;
    char hex[8];
    snprintf(hex, sizeof hex, lower ? "%04x" : "%04X", sum & 0xFFFF);
    return content + sep + hex + "\r\n";
}

// A line whose checksum digits do not match.
inline std::string with_bad_tail(const std::string &content)
{
    std::string l = with_tail(content);
    size_t d = l.size() - 3;                    // last checksum digit
    l[d] = l[d] == '0' ? '1' : '0';
    return l;
}

struct Hdr {
    const char *units = "MG/DL ";
    bool quote50 = false;       // the form of the line with a quote at position 50
    char date_pos30 = 'M';      // 'D': the meter writes dates day first
    const char *serial = "AB1234567";
    const char *chk_min = " 40 ";
    const char *chk_max = "400 ";
    int count = 0;              // announced readings
};

inline std::string header_line(const Hdr &h)
{
    int k = h.quote50 ? 1 : 0;
    bool mmol = h.units[1] != 'G';
    std::string s(mmol ? 75 + k : 74 + k, ' ');
    s[0] = 'H';
    char num[8];
    snprintf(num, sizeof num, "%3d", h.count);
    s.replace(1, 3, num);
    s.replace(7, 9, h.serial);
    s[30] = h.date_pos30;
    if (h.quote50)
        s[50] = '"';
    s.replace(50 + k, 6, h.units);
    s.replace(61 + k, 4, h.chk_min);
    s.replace((mmol ? 71 : 70) + k, 4, h.chk_max);
    return with_tail(s);
}

struct Rd {
    const char *value;          // 4 characters (5 for mmol/L)
    char mark = ' ';            // '!' CHK, 'C' CON
    bool bad_sum = false;
    const char *day = "MON";
    const char *date = "05/19/93";
    const char *time = "08:31:00 AM";
    char event = 'A';
};

// P "DAY","DATE","TIME","M VAL","E  (the last quote is the separator)
inline std::string reading_content(const Rd &r)
{
    std::string s = "P \"";
    s += r.day;
    s += "\",\"";
    s += r.date;
    s += "\",\"";
    s += r.time;
    s += "\",\"";
    s += r.mark;
    s += ' ';
    s += r.value;
    s += "\",\"";
    s += r.event;
    return s;
}

inline std::string reading_line(const Rd &r)
{
    std::string c = reading_content(r);
    return r.bad_sum ? with_bad_tail(c) : with_tail(c, '"');
}

inline std::string dump_text(const Hdr &h, const std::vector<Rd> &rs)
{
    std::string d = header_line(h);
    for (const Rd &r : rs)
        d += reading_line(r);
    return d;
}

// The meter's clock reply as the download flow leaves it: date at 9-16, time at 20-30.
inline void set_clock_reply(const char *date = "05/19/93", const char *time = "08:31:00 AM")
{
    memset(msg_buff, ' ', sizeof msg_buff);
    memcpy(msg_buff, "DMF", 3);
    memcpy(msg_buff + 9, date, 8);
    memcpy(msg_buff + 20, time, 11);
    msg_buff[40] = 0;
}

inline void set_patient(const char *name = "JANE DOE")
{
    memset(pat_name, ' ', 25);
    memcpy(pat_name, name, strlen(name));
    pat_name[25] = 0;
}

// Puts a dump into dump_buff as the download flow leaves it: zero-terminated, with
// rec_trap the announced count plus 1 in 8 bits.
inline void load_dump(const std::string &d, int rec_trap_value)
{
    memset(dump_buff, 0x55, sizeof dump_buff);   // stale bytes behind the terminator
    size_t n = d.size() < sizeof dump_buff - 1 ? d.size() : sizeof dump_buff - 1;
    memcpy(dump_buff, d.data(), n);
    dump_buff[n] = 0;
    rec_buff_ind = (uint16_t)n;
    rec_trap = (uint8_t)rec_trap_value;
}

} // namespace dump_test
