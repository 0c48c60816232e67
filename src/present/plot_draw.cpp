// plot_draw.cpp - drawing the graph: the two axes, the polyline through the points,
// up to seven labelled ticks on each axis, and the title line.
#include "present/plot.h"

#include <cstdio>
#include <cstring>

#include "platform/graphics/graphics.h"
#include "readings/dump_input.h"
#include "readings/table.h"

// The font of the labels: the small stroked one, horizontal, at size 5.
constexpr int PLOT_FONT = 2, PLOT_FONT_SIZE = 5;

// Leaves rec_val holding the label (at most 5 characters and a zero: "100.0" and
// "-.1" are the widest).
void plot_value_label(int v, bool mmol, char *rec_val)
{
    int len = snprintf(rec_val, 6, "%d", v);
    if (mmol && len > 0 && len < 5) {
        rec_val[len + 1] = 0;
        rec_val[len] = rec_val[len - 1];
        rec_val[len - 1] = '.';
    }
}

// Date ticks fall on the points i * (n - 1) / 6 and value ticks on the values
// i * (max - min) / 6, each step a single-precision float; a tick whose truncated
// position equals the last one's is drawn again on the same pixels.
static void draw_ticks(const PlotLayout &L, int n, int min_val, int max_val, bool mmol)
{
    const float x_axis_inc = plot_float((long double)(n - 1) / 6);
    const float y_axis_inc = plot_float((long double)(max_val - min_val) / 6);
    int x_val = -1, y_val = -1;
    char rec_date[PLOT_LABEL + 1];
    char rec_val[6];                         // "100.0" and its zero: five characters
                                             // would leave no room for the terminator

    for (int i = 0; i <= 6; i++) {
        long double p = i * (long double)x_axis_inc;
        if (p != x_val) {
            x_val = plot_trunc(p);
            int x_coord = plot_trunc(x_val * (long double)L.x_inc + L.x_base);
            line(x_coord, L.y_bot, x_coord, plot_trunc(L.y_bot + (long double)L.y_pct));
            moveto(x_coord, plot_trunc((long double)L.y_pct * 95));
            memcpy(rec_date, dump_buff + PLOT_LABEL * x_val, PLOT_LABEL);
            rec_date[PLOT_LABEL] = 0;
            outtext(rec_date);
        }
        long double q = i * (long double)y_axis_inc;
        if (q != y_val) {
            y_val = plot_trunc(q);
            int y_coord = plot_trunc(L.y_range - y_val * (long double)L.y_inc + L.y_top);
            plot_value_label(y_val + min_val, mmol, rec_val);
            line(L.x_base, y_coord, plot_trunc(L.x_base - (long double)L.x_pct), y_coord);
            moveto(plot_trunc((long double)L.x_pct * 5), y_coord);
            outtext(rec_val);
        }
    }
}

// Name, patient, data source and units along the top, centred on fixed hundredths.
static void draw_title(const PlotLayout &L, bool mmol)
{
    char plot_name[26];
    memcpy(plot_name, header + 45, 25);
    plot_name[25] = 0;

    const int y = plot_trunc((long double)L.y_pct * 2);
    const struct { int pct; const char *text; } title[] = {
        { 15, "Name:" },
        { 35, plot_name },
        { 65, "Data File:" },
        { 80, buff_has_file() ? file_name : "Download Data" },
        { 4, mmol ? "MMOL/L" : "MG/DL" },
    };
    for (const auto &t : title) {
        moveto(plot_trunc((long double)L.x_pct * t.pct), y);
        outtext(t.text);
    }
}

void plot_draw(const PlotLayout &L, int n, const int (*plot_save)[2], int min_val,
               int max_val)
{
    const bool mmol = header[HDR_UNITS] == 'M';
    int plot_data[PLOT_MAX][2];              // pixel x, y of every point

    for (int i = 0; i < n; i++) {
        plot_data[i][0] = plot_x(L, i);
        plot_data[i][1] = plot_y(L, plot_save[i][1], min_val);
    }
    line(L.x_base, L.y_bot, L.x_max, L.y_bot);
    line(L.x_base, L.y_top, L.x_base, L.y_bot);
    drawpoly(n, &plot_data[0][0]);
    settextstyle(PLOT_FONT, 0, PLOT_FONT_SIZE);
    settextjustify(1, 1);
    draw_ticks(L, n, min_val, max_val, mmol);
    draw_title(L, mmol);
}
