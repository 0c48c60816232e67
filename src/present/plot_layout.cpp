// plot_layout.cpp - the graph's geometry.
//
// Every quantity the layout keeps as a float is stored in single precision; products
// and sums are formed in extended precision (long double) from the stored values, and
// every pixel coordinate is truncated toward zero. This is what puts point 12 of a
// 13-point graph on a 640-wide mode at x 618, one short of the axis end: the positions
// follow the rounded steps, not the exact ones.
#include "present/plot.h"

// The volatile store makes the rounding to single precision happen here on any target.
float plot_float(long double v)
{
    volatile float f = (float)v;
    return f;
}

int plot_trunc(long double v) { return (int)v; }

// Leaves every field of *L set.
void plot_layout(int W, int H, int n, int min_val, int max_val, PlotLayout *L)
{
    L->x_pct = plot_float((long double)W / 100);
    L->x_base = W / 10;
    L->x_max = plot_trunc((long double)L->x_pct * 97);
    L->x_range = L->x_max - L->x_base;
    L->x_inc = plot_float((long double)L->x_range / (n - 1));
    L->y_pct = plot_float((long double)H / 100);
    L->y_top = H / 20;
    L->y_bot = 19 * L->y_top;
    L->y_range = L->y_bot - L->y_top;
    L->y_inc = plot_float((long double)L->y_range / (max_val - min_val));
}

int plot_x(const PlotLayout &L, int i)
{
    return plot_trunc(i * (long double)L.x_inc + L.x_base);
}

// A value below the scale lies on the x axis, one above it on the top line of the area.
int plot_y(const PlotLayout &L, int v, int min_val)
{
    int y = plot_trunc(L.y_range - (v - min_val) * (long double)L.y_inc + L.y_top);
    if (y < L.y_top)
        y = L.y_top;
    if (y > L.y_bot)
        y = L.y_bot;
    return y;
}
