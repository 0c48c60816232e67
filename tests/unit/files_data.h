// files_data.h - headers and records laid out as the program keeps them, for the data
// file tests.
#pragma once
#include <cassert>
#include <cstring>
#include <string>

#include "readings/table.h"

struct HdrSpec {
    bool mmol = false;
    std::string date = "05/19/93";
    bool day_first = false;
    bool clock12 = true;
    std::string min = "", max = "", avg = "";   // statistic texts, as the program writes them
    std::string name = "JANE DOE";
};

inline void put_at(std::string &s, int pos, const std::string &text)
{
    s.replace((size_t)pos, text.size(), text);
}

inline std::string make_header(const HdrSpec &h)
{
    std::string s;
    s += "  DATE: " + h.date;
    s += "   TIME: ";
    s += h.clock12 ? "08:31:00 AM" : "08:31:00   ";
    s += "   NAME: " + (h.name + std::string(25, ' ')).substr(0, 25);
    s += "\r\n  UNITS: ";
    s += h.mmol ? "MMOL/L" : "MG/DL ";
    s += "    CHK MIN: ";
    s += h.mmol ? " 4.2" : "  75";
    s += "    CHK MAX: ";
    s += h.mmol ? " 8.9" : " 160";
    s += "    SER NO: ";
    s += "123456789";
    s[128] = h.day_first ? '.' : ' ';
    s += "\r\n" + std::string(11, ' ') + "MIN VAL:" + std::string(5, ' ');
    s += std::string(4, ' ') + "MAX VAL:" + std::string(5, ' ');
    s += std::string(4, ' ') + "AVG VAL:" + std::string(6, ' ') + "\r\n\r\n";
    s += "DAY    DATE       TIME      VALUE  EVENT   FLAGS          NOTES\r\n";
    s += "---    ----       ----      -----  -----  -------  --------------------\r\n";
    assert(s.size() == 345);
    // mg/dL from 165 / 182 / 199; mmol/L with the point at 166 / 183 / 200.
    auto stat = [&](int mg_pos, int point, const std::string &v) {
        if (v.empty())
            return;
        if (!h.mmol) {
            put_at(s, mg_pos, v);
        } else {
            size_t dot = v.find('.');
            put_at(s, point - (int)dot, v);
        }
    };
    stat(165, 166, h.min);
    stat(182, 183, h.max);
    stat(199, 200, h.avg);
    return s;
}

// One record: date "MM/DD/YY" (or day first), time "HH:MM:SS" with "AM"/"PM" or "  ",
// the value text (4 characters mg/dL, 5 mmol/L), FLAGS texts and notes.
inline std::string make_record(const std::string &date, const std::string &time,
                               const std::string &ampm, const std::string &value,
                               const std::string &chk = "   ", const std::string &inv = "   ",
                               const std::string &notes = "")
{
    std::string r(73, ' ');
    put_at(r, 0, "WED");
    put_at(r, 5, date);
    put_at(r, 15, time);
    put_at(r, 24, ampm);
    put_at(r, 29, value);
    r[37] = '0';
    put_at(r, 42, chk);
    put_at(r, 46, inv);
    put_at(r, 51, notes.substr(0, 20));
    r[71] = '\r';
    r[72] = '\n';
    return r;
}

// A record for day `n` of May 1993 at 08:mm:00 AM, mg/dL value v.
inline std::string day_record(int day, int minute, int v)
{
    char date[9], time[9], val[5];
    snprintf(date, sizeof date, "05/%02d/93", day);
    snprintf(time, sizeof time, "08:%02d:00", minute);
    snprintf(val, sizeof val, "%4d", v);
    return make_record(date, time, "AM", val);
}

// Puts header text and records into the program's globals.
inline void load_table(const std::string &hdr, const std::string &recs)
{
    memset(header, 0, sizeof header);
    memcpy(header, hdr.data(), hdr.size());
    memset(disp_buff, 0, sizeof disp_buff);
    memcpy(disp_buff, recs.data(), recs.size());
    num_recs = (uint16_t)(recs.size() / REC_LEN);
}
