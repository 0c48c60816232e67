// plot.h - plot_data, the data menu's Plot choice, and the steps it is made of.
//
// plot_data runs one magenta window through a cycle of forms: a date range, the
// readings of that range that count (the selection), a vertical scale, then the graph,
// and back to the scale form after every graph or graphics failure. The steps below
// are its parts; they share what the selection leaves in a PlotSel.
//
//   plot_select.cpp  the default dates, the comparison keys, the selection walk with
//                    its labels, the scale limits
//   plot_forms.cpp   the date form, the no-data box, the scale form
//   plot_layout.cpp  the graph's geometry in single-precision floats
//   plot_draw.cpp    axes, polyline, ticks, labels and title into the graphics buffer
//   plot_graph.cpp   one attempt: text screen saved, graphics entered, drawn, waited
//                    for, text screen put back; or a failure box
#pragma once
#include "platform/graphics/graphics.h"

constexpr int PLOT_MAX = 250;        // at most one point per reading of the table
constexpr int PLOT_LABEL = 5;        // a point's label: record columns 5-9, no terminator
constexpr int PLOT_TOO_SMALL = grTooSmall;  // the mode is smaller than 640 x 348
constexpr int PLOT_CGA = -100;       // a colour graphics adapter: refused

// The data menu's Plot choice. Returns with the plot window closed, the data menu
// window's text attribute 0x1F and the cursor hidden.
void plot_data(void);

// What the selection leaves for the scale form and the graph. Label i stands at
// dump_buff + 5 * i.
struct PlotSel {
    int plot_recs;                   // readings selected (points)
    int plot_save[PLOT_MAX][2];      // their values in [i][1]: mg/dL, or tenths of mmol/L
    char min_str[4], max_str[4];     // the scale fields: 3 characters each
};

// --- plot_select.cpp
// Default dates: the last record's (oldest) and record 0's (newest) date groups in the
// meter's order, 6 characters and a zero each.
void plot_defaults(char *start_save, char *end_save);
// The two fields as YYMMDD keys (blanks to 0, year first, month before day), start
// and end swapped when the start is later. The fields are not changed.
void plot_keys(const char *start_save, const char *end_save, char *start_date,
               char *end_date);
// Walks the table from the oldest reading while the run of selected ones lasts; fills
// *sel and the labels in dump_buff.
void plot_select(const char *start_date, const char *end_date, PlotSel *sel);
// The scale fields as limits: min_val < max_val (swapped when reversed, widened by one
// on each side when equal).
void plot_limits(const char *min_str, const char *max_str, int *min_val, int *max_val);

// --- plot_forms.cpp (each clears the plot window's inside first)
int  plot_date_form(char *start_save, char *end_save);    // winpread's result: 0, 5
void plot_no_data(void);
int  plot_scale_form(PlotSel *sel);                        // 0 accepted, 5 Escape

// --- plot_layout.cpp
struct PlotLayout {
    float x_pct, y_pct;              // one hundredth of the largest x and y
    int x_base, x_max, x_range;      // x of the vertical axis, right end of the x axis
    float x_inc;                     // pixels between neighbouring points
    int y_top, y_bot, y_range;       // top of the plot area, y of the x axis
    float y_inc;                     // pixels per value unit
};
// The geometry for largest coordinates W, H, n points (at least 2) and a scale.
void plot_layout(int W, int H, int n, int min_val, int max_val, PlotLayout *L);
int  plot_x(const PlotLayout &L, int i);                  // x of point i
int  plot_y(const PlotLayout &L, int v, int min_val);     // y of value v, on the area
float plot_float(long double v);     // v stored in single precision
int  plot_trunc(long double v);      // toward zero

// --- plot_draw.cpp
// Draws the graph of n points (at least 2) into the open graphics mode.
void plot_draw(const PlotLayout &L, int n, const int (*plot_save)[2], int min_val,
               int max_val);
// The value label of v: decimal, with a point before the last digit for mmol/L.
void plot_value_label(int v, bool mmol, char *rec_val);

// --- plot_graph.cpp
// One attempt at the graph; *driver and *mode carry over between attempts. After a
// failure *driver is 0 again, so the next attempt detects anew.
void plot_graph(int *driver, int *mode, PlotSel *sel, int min_val, int max_val);
