// Building the meter's lines: fields placed at fixed positions in a blank line.
#include "lines.h"

#include <cstdio>

namespace metersim {

unsigned line_sum(const std::string &text)
{
    unsigned sum = 0;
    for (unsigned char c : text) sum = (sum + c) & 0xFFFF;
    return sum;
}

std::string with_tail(const std::string &text, bool dump_line, bool wrong_sum)
{
    unsigned sum = (line_sum(text) + (wrong_sum ? 1 : 0)) & 0xFFFF;
    char hex[8];
    snprintf(hex, sizeof hex, "%04X", sum);
    std::string line = text;
    line += SEPARATOR;
    line += hex;
    line += '\r';
    if (dump_line) line += '\n';
    return line;
}

// Writes text into line at pos, growing the line with blanks as needed.
static void put(std::string &line, size_t pos, const std::string &text)
{
    if (line.size() < pos + text.size()) line.resize(pos + text.size(), ' ');
    line.replace(pos, text.size(), text);
}

// Exactly n characters: cut or padded with blanks on the right.
static std::string fit(const std::string &t, size_t n)
{
    std::string r = t.substr(0, n);
    r.resize(n, ' ');
    return r;
}

std::string language_text(int language)
{
    static const char *names[9] = {"ENGLSH", "ESPANL", "FRANCS", "ITALNO", "NEDERL",
                                   "PORTUG", "SVENSK", "DEUTSC", "0     "};
    return language >= 0 && language <= 8 ? names[language] : "??????";
}

std::string baud_text(int baud)
{
    char b[8];
    snprintf(b, sizeof b, "%6d", baud);
    return b;
}

std::string mode_text(int mode)
{
    static const char *names[4] = {"RS-232", "DTAMGR", "DATA A", "DATA B"};
    return mode >= 0 && mode <= 3 ? names[mode] : "??????";
}

std::string clock_line(char lead, const Civil &c, bool day_first, bool hour24)
{
    std::string l(1, lead);
    put(l, 1, " \"");
    put(l, 3, day_name(c));
    put(l, 6, "\",\"");
    put(l, 9, fmt_date(c, day_first));
    put(l, 17, "\",\"");
    put(l, 20, fmt_time(c, hour24));
    return l;                      // the separator that follows closes the time's quote
}

// A control value in the meter's units: "%4d" mg/dL, "%4.1f" mmol/L.
static std::string chk_text(int mg, bool mmol)
{
    char b[16];
    if (mmol) snprintf(b, sizeof b, "%4.1f", mg / 18.0);
    else snprintf(b, sizeof b, "%4d", mg);
    return fit(b, 4);
}

std::string header_text(const Scenario &s, int count)
{
    char n[8];
    snprintf(n, sizeof n, "%4d", count);
    std::string l = "H";
    put(l, 1, n);
    put(l, 5, ",\"");
    put(l, 7, fit(s.serial, 9));
    put(l, 16, "\",\"REV 2.10\",\"");
    put(l, 30, s.day_first ? "D.M.Y" : "M.D.Y");
    put(l, 35, "\",\"");
    put(l, 38, s.hour24 ? "24:00" : "AM/PM");
    put(l, 43, "\",\"");
    char code[8];
    snprintf(code, sizeof code, "%2d", s.strip_code);
    put(l, 46, code);
    put(l, 48, "\",");
    // The quoted form of the line quotes the units; every later field moves one on.
    const size_t k = s.header_quote ? 1 : 0;
    if (k) put(l, 50, "\"");
    put(l, 50 + k, s.mmol ? "MMOL/L" : "MG/DL ");
    put(l, 56 + k, k ? "\",LO=" : " ,LO=");
    put(l, 61 + k, chk_text(s.chk_min, s.mmol));
    put(l, 65 + k, s.mmol ? ",HI=  " : ",HI= ");
    put(l, (s.mmol ? 71 : 70) + k, chk_text(s.chk_max, s.mmol));
    return l;
}

std::string reading_text(const Reading &r, bool mmol)
{
    // The value field: the number right-aligned in all but its last column, which holds
    // the '?' of a reading that is not valid, else a blank ("120 ", " 5.5 ", "120?").
    const size_t w = mmol ? 5 : 4;
    std::string v = r.value;
    if (!v.empty() && v[0] == 'H') v.resize(w, ' ');
    else {
        if (v.empty() || v.back() != '?') v += ' ';
        if (v.size() > w) v = v.substr(v.size() - w);
        v.insert(0, w - v.size(), ' ');
    }
    std::string l = "P \"";
    put(l, 3, fit(r.day, 3));
    put(l, 6, "\",\"");
    put(l, 9, fit(r.date, 8));
    put(l, 17, "\",\"");
    put(l, 20, fit(r.time, 11));
    put(l, 31, "\",\"");
    put(l, 34, std::string(1, r.mark));
    put(l, 35, " ");
    put(l, 36, v);
    put(l, 36 + w, "\",\"");
    put(l, 39 + w, std::string(1, r.event));
    return l;                      // the separator closes the event's quote
}

std::string idle_time_line(const Civil &c, bool hour24)
{
    return "D \"" + fmt_time(c, hour24).substr(0, 5) + (hour24 ? "   " : fmt_time(c, false).substr(8)) +
           "\"T\r";
}

std::string idle_date_line(const Civil &c, bool day_first)
{
    return std::string("D \"") + day_name(c) + " " + fmt_date(c, day_first) + "\"P\r";
}

}  // namespace metersim
