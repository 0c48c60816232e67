// plot_fixture.h - a reading table and header laid out column by column for the plot
// tests, the keys a person types into the plot's forms, and the recorded graph read
// back as text.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "graphics_record.h"
#include "headless.h"
#include "platform/graphics/graphics.h"
#include "present/plot.h"
#include "readings/dump_input.h"
#include "readings/table.h"

namespace plot_test {

// One reading: its date as the meter writes it, its value text (mg/dL: three digits
// right-aligned and the column the meter's "?" would take; mmol/L: four and that
// column) and its FLAGS columns 42-48.
struct PRec {
    std::string date;
    std::string value;
    std::string flags = "       ";
};

inline std::string record(const PRec &r)
{
    std::string s(REC_LEN, ' ');
    s.replace(0, 3, "MON");
    s.replace(5, 8, r.date);
    s.replace(15, 11, "08:31:00 AM");
    s.replace(29, r.value.size(), r.value);
    s[37] = 'A';
    s.replace(42, 7, r.flags);
    s[71] = '\r';
    s[72] = '\n';
    return s;
}

// The header as the plot reads it: units at 82, the date-format flag at 128, the
// patient name at 45-69.
inline void set_header(char units = 'G', bool day_first = false, const char *name = "JANE DOE")
{
    memset(header, ' ', HDR_TEXT);
    header[HDR_TEXT] = header[HDR_TEXT + 1] = 0;
    memcpy(header + 81, units == 'M' ? "MMOL/L" : "MG/DL ", 6);
    header[HDR_DATE_FLAG] = day_first ? '.' : ' ';
    memcpy(header + 45, name, strlen(name));
}

// The table, newest first as it is stored.
inline void set_table(const std::vector<PRec> &newest_first)
{
    std::string t;
    for (const PRec &r : newest_first)
        t += record(r);
    memcpy(disp_buff, t.data(), t.size());
    disp_buff[t.size()] = 0;
    num_recs = (uint16_t)newest_first.size();
}

// n readings on the days 1 to n of May 1993, oldest first in `values` (mg/dL texts).
inline std::vector<PRec> days(const std::vector<std::string> &values)
{
    std::vector<PRec> v;
    for (size_t i = values.size(); i-- > 0;) {
        char date[16];
        snprintf(date, sizeof date, "05/%02d/93", (int)(i + 1) % 100);
        v.push_back(PRec{ date, values[i] });
    }
    return v;
}

// A graph's operations as text, one per line: "LINE 63 437 619 437", "TEXT 63 455
// 05/01" (position and text), "POLY 13", "MOVETO 95 9" ...
inline std::vector<std::string> ops_text(void)
{
    const GrOp *ops;
    int n = graphics_ops(&ops);
    std::vector<std::string> v;
    char b[96];
    for (int i = 0; i < n; i++) {
        const GrOp &o = ops[i];
        switch (o.kind) {
        case GrOp::INIT: snprintf(b, sizeof b, "INIT %d %d %d", o.a, o.c, o.d); break;
        case GrOp::LINE: snprintf(b, sizeof b, "LINE %d %d %d %d", o.a, o.b, o.c, o.d); break;
        case GrOp::POLY: snprintf(b, sizeof b, "POLY %d", o.b); break;
        case GrOp::STYLE: snprintf(b, sizeof b, "STYLE %d %d %d", o.a, o.b, o.c); break;
        case GrOp::JUSTIFY: snprintf(b, sizeof b, "JUSTIFY %d %d", o.a, o.b); break;
        case GrOp::MOVETO: snprintf(b, sizeof b, "MOVETO %d %d", o.a, o.b); break;
        case GrOp::TEXT: snprintf(b, sizeof b, "TEXT %d %d %s", o.a, o.b, o.text); break;
        case GrOp::CLOSE: snprintf(b, sizeof b, "CLOSE"); break;
        }
        v.push_back(b);
    }
    return v;
}

// The points of the first recorded polyline.
inline std::vector<std::pair<int, int>> poly_points(void)
{
    const GrOp *ops;
    int n = graphics_ops(&ops);
    std::vector<std::pair<int, int>> v;
    for (int i = 0; i < n; i++)
        if (ops[i].kind == GrOp::POLY) {
            const int *p = graphics_points() + 2 * ops[i].a;
            for (int k = 0; k < ops[i].b; k++)
                v.push_back({ p[2 * k], p[2 * k + 1] });
            break;
        }
    return v;
}

// The texts drawn at height y (date labels, title line), or at x (value labels).
inline std::vector<std::string> texts_at_y(int y)
{
    const GrOp *ops;
    int n = graphics_ops(&ops);
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        if (ops[i].kind == GrOp::TEXT && ops[i].b == y)
            v.push_back(ops[i].text);
    return v;
}
inline std::vector<std::string> texts_at_x(int x)
{
    const GrOp *ops;
    int n = graphics_ops(&ops);
    std::vector<std::string> v;
    for (int i = 0; i < n; i++)
        if (ops[i].kind == GrOp::TEXT && ops[i].a == x)
            v.push_back(ops[i].text);
    return v;
}

inline bool ink(int x, int y)
{
    int w, h;
    const unsigned char *p = graphics_pixels(&w, &h);
    return x >= 0 && y >= 0 && x < w && y < h && p[y * w + x] != 0;
}

// Keys: the date form accepted as it stands or with two dates typed (6 characters
// each, as the fields hold them: "050193"), the scale form with two value texts.
inline void keep_dates(void) { hl_key(HK_CENTER); }
inline void type_dates(const char *start, const char *end)
{
    hl_text(start);
    hl_key(HK_ENTER);
    hl_text(end);
    hl_key(HK_ENTER);
}
inline void keep_scale(void) { hl_key(HK_CENTER); }
inline void type_scale(const char *min, const char *max)
{
    hl_text(min);
    hl_key(HK_ENTER);
    hl_text(max);
    hl_key(HK_ENTER);
}
// Escape on the scale form and on the date form: the end of the call.
inline void leave_plot(void) { hl_keys({ HK_ESC, HK_ESC }); }

// The plot window: rows 3-21, columns 15-65, so inside row r is screen row 4 + r and
// column c screen column 16 + c.
inline std::string plot_cells(int r, int c, int len) { return hl_cells(4 + r, 16 + c, len); }
inline unsigned char plot_attr(int r, int c) { return hl_attr(4 + r, 16 + c); }

class PlotTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();
        graphics_test(true, 640, 480);
        set_header();
        buff_status = BUFF_DOWNLOADED;
        memset(file_name, ' ', 12);
        file_name[12] = 0;
        memset(dump_buff, 0, sizeof dump_buff);
    }
    void TearDown() override { graphics_test(false); }
};

} // namespace plot_test
