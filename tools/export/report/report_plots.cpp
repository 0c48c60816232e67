// The report's pictures: every reading by its time of day, and the day-by-day grid.
#include <algorithm>
#include <cmath>

#include "fields.h"
#include "report_draw.h"

// A 2-hour block shows its median and quartiles from BLOCK_MIN readings, its 10th and
// 90th percentiles from BLOCK_WIDE.
constexpr int BLOCK_MIN = 5, BLOCK_WIDE = 10;

namespace {

// A value's height in a plot of top value top whose foot is at y0 and height h.
double y_of(double v, double top, double y0, double h)
{
    return y0 - h * std::clamp(v, 0.0, top) / top;
}

// The in-range band (the limits' low to high).
void band(report_ctx &c, const group_figures &g, double x, double y0, double w, double h,
          double top)
{
    const range_limits &l = limits_of(g.mmol);
    double ya = y_of(l.high, top, y0, h), yb = y_of(l.low, top, y0, h);
    set_rgb(c.cr, BAND_COLOUR);
    cairo_rectangle(c.cr, x, ya, w, yb - ya);
    cairo_fill(c.cr);
}

void dot(report_ctx &c, double x, double y, double r, bool hollow, unsigned rgb)
{
    set_rgb(c.cr, rgb);
    cairo_new_sub_path(c.cr);
    cairo_arc(c.cr, x, y, r, 0, 2 * M_PI);
    if (hollow) {
        cairo_set_source_rgb(c.cr, 1, 1, 1);
        cairo_fill_preserve(c.cr);
        set_rgb(c.cr, rgb);
        cairo_set_line_width(c.cr, 0.8);
        cairo_stroke(c.cr);
    } else {
        cairo_fill(c.cr);
    }
}

// Solid dots gathered into paths of filled circles (a one-point subpath stroked with round
// caps is not painted by every viewer). A dot that falls where one is drawn already, to
// DOT_CELL of a point, is not drawn again: a long period's page then holds as many dots
// as the plot has room for, not one for each reading; the path is filled every
// DOTS_A_FILL dots so that it never grows long.
constexpr double DOT_CELL = 0.4;
constexpr int DOTS_A_FILL = 4096;
struct dot_layer {
    cairo_t *cr;
    double r;
    unsigned rgb;
    double x0 = 0, y0 = 0;
    int cols = 0, rows = 0;
    std::vector<bool> seen;         // a bit a cell of the area, once it is known
    int pending = 0;
};

// Dots of radius r in rgb within the area (x, y, w, h) and a little about it.
dot_layer dots_in(cairo_t *cr, double r, unsigned rgb, double x, double y, double w, double h)
{
    dot_layer l;
    l.cr = cr;
    l.r = r;
    l.rgb = rgb;
    l.x0 = x - l.r;
    l.y0 = y - l.r;
    l.cols = (int)((w + 2 * l.r) / DOT_CELL) + 2;
    l.rows = (int)((h + 2 * l.r) / DOT_CELL) + 2;
    l.seen.assign((size_t)l.cols * (size_t)l.rows, false);
    return l;
}

void dots_flush(dot_layer &l)
{
    if (!l.pending)
        return;
    set_rgb(l.cr, l.rgb);
    cairo_fill(l.cr);
    l.pending = 0;
}

void add_dot(dot_layer &l, double x, double y)
{
    if (!l.seen.empty()) {
        int i = (int)std::lround((x - l.x0) / DOT_CELL), j = (int)std::lround((y - l.y0) / DOT_CELL);
        if (i >= 0 && j >= 0 && i < l.cols && j < l.rows) {
            size_t at = (size_t)j * (size_t)l.cols + (size_t)i;
            if (l.seen[at])
                return;
            l.seen[at] = true;
        }
    }
    cairo_new_sub_path(l.cr);
    cairo_arc(l.cr, x, y, l.r, 0, 2 * M_PI);
    if (++l.pending >= DOTS_A_FILL)
        dots_flush(l);
}

// The value of a sorted list at fraction q (linear between neighbours).
double quantile(const std::vector<double> &v, double q)
{
    double pos = q * (double)(v.size() - 1);
    size_t i = (size_t)pos;
    double f = pos - (double)i;
    return i + 1 < v.size() ? v[i] * (1 - f) + v[i + 1] * f : v[i];
}

}  // namespace

void draw_time_of_day(report_ctx &c, size_t group)
{
    const group_figures &g = c.groups[group];
    const report_group &rg = c.rg[group];
    const report_geometry &geo = c.geo;
    cairo_t *cr = c.cr;
    double x0 = geo.plot_x, w = geo.plot_w, y0 = geo.plot_y + geo.plot_h, h = geo.plot_h;
    double top = rg.top;
    set_rgb(cr, INK);
    put_text(c, MARGIN, MARGIN - 6, "Readings by time of day", 15, true);
    put_text(c, MARGIN, MARGIN + 18, "Every reading of the period at its time of day; the "
             "shaded band is the target range; per 2-hour block the median (line), the "
             "middle half of the readings (box, 25th to 75th percentile) and the 10th to 90th "
             "percentile (whisker).", 8, false, ALIGN_LEFT,
             geo.page_w - 2 * MARGIN, true);

    band(c, g, x0, y0, w, h, top);
    // The grid: every 2 hours, and the values.
    cairo_set_line_width(cr, 0.4);
    double step = g.mmol ? 2 : 50;
    for (double v = 0; v <= top + 1e-9; v += step) {
        double y = y_of(v, top, y0, h);
        set_rgb(cr, LINE);
        cairo_move_to(cr, x0, y);
        cairo_line_to(cr, x0 + w, y);
        cairo_stroke(cr);
        set_rgb(cr, GREY);
        put_text(c, x0 - 5, y - 5, fmt("%.0f", v), 7.5, false, ALIGN_RIGHT);
    }
    for (int hr = 0; hr <= 24; hr += 2) {
        double x = x0 + w * hr / 24.0;
        set_rgb(cr, LINE);
        cairo_move_to(cr, x, y0);
        cairo_line_to(cr, x, y0 - h);
        cairo_stroke(cr);
        set_rgb(cr, GREY);
        put_text(c, x, y0 + 4, fmt("%02.0f:00", hr), 7.5, false, ALIGN_CENTER);
    }
    set_rgb(cr, INK);
    put_text(c, x0 - 50, y0 - h - 16, units_name(g.mmol), 8, true);
    put_text(c, x0 + w / 2, y0 + 30, "time of day", 8, true, ALIGN_CENTER);

    // The blocks: their readings counted under them; the spread and the median where
    // there are enough readings.
    std::vector<double> block[12];
    for (uint32_t i : g.readings) {
        const reading &r = c.d.readings[i];
        if (counted(r))
            block[std::min(11, (int)(hour_of(r.key) / 2))].push_back(value_of(c, g, r));
    }
    set_rgb(cr, GREY);
    put_text(c, x0 - 5, y0 + 17, "n", 6.5, false, ALIGN_RIGHT);
    for (int b = 0; b < 12; b++)
        put_text(c, x0 + w * (b + 0.5) / 12.0, y0 + 17, std::to_string(block[b].size()), 6.5,
                 false, ALIGN_CENTER);
    for (int b = 0; b < 12; b++) {
        double bx = x0 + w * b / 12.0, bw = w / 12.0;
        std::vector<double> &v = block[b];
        if ((int)v.size() < BLOCK_MIN)
            continue;
        std::sort(v.begin(), v.end());
        auto at = [&](double q) { return y_of(quantile(v, q), top, y0, h); };
        if ((int)v.size() >= BLOCK_WIDE) {
            double mid = bx + bw / 2, p10 = at(0.10), p90 = at(0.90);
            cairo_set_source_rgb(cr, 0.15, 0.28, 0.62);
            cairo_set_line_width(cr, 0.9);
            cairo_move_to(cr, mid, p10);
            cairo_line_to(cr, mid, p90);
            for (double py : {p10, p90}) {
                cairo_move_to(cr, mid - 5, py);
                cairo_line_to(cr, mid + 5, py);
            }
            cairo_stroke(cr);
        }
        double q1 = at(0.25), q3 = at(0.75), med = at(0.5);
        cairo_set_source_rgba(cr, 0.25, 0.40, 0.75, 0.22);
        cairo_rectangle(cr, bx + 4, q3, bw - 8, q1 - q3);
        cairo_fill(cr);
        cairo_set_source_rgb(cr, 0.15, 0.28, 0.62);
        cairo_set_line_width(cr, 2);
        cairo_move_to(cr, bx + 4, med);
        cairo_line_to(cr, bx + bw - 4, med);
        cairo_stroke(cr);
    }
    for (std::vector<double> &v : block)
        std::vector<double>().swap(v);

    // The readings: a dot each, hollow when flagged, HI at the top edge ringed.
    for (uint32_t i : g.readings) {
        const reading &r = c.d.readings[i];
        if (!counted(r) || (!r.high && !r.flagged))
            continue;
        double x = x0 + w * hour_of(r.key) / 24.0;
        if (r.high) {
            dot(c, x, y0 - h, 3.2, true, range_colour(RANGE_VERY_HIGH));
            dot(c, x, y0 - h, 1.6, r.flagged, INK);
            continue;
        }
        dot(c, x, y_of(value_of(c, g, r), top, y0, h), 1.8, true, INK);
    }
    dot_layer dots = dots_in(cr, 1.8, INK, x0, y0 - h, w, h);
    for (uint32_t i : g.readings) {
        const reading &r = c.d.readings[i];
        if (counted(r) && !r.high && !r.flagged)
            add_dot(dots, x0 + w * hour_of(r.key) / 24.0, y_of(value_of(c, g, r), top, y0, h));
    }
    dots_flush(dots);
    set_rgb(cr, INK);
    cairo_set_line_width(cr, 0.8);
    cairo_rectangle(cr, x0, y0 - h, w, h);
    cairo_stroke(cr);

    // The key.
    double ky = geo.key_y, kx = geo.key_x;
    dot(c, kx + 4, ky + 5, 1.8, false, INK);
    put_text(c, kx + 12, ky, "a reading", 8);
    if (c.o.include_flagged) {
        dot(c, kx + 84, ky + 5, 1.8, true, INK);
        put_text(c, kx + 92, ky, "flagged (CHK, CON, INV)", 8);
    }
    dot(c, kx + 224, ky + 5, 3.2, true, range_colour(RANGE_VERY_HIGH));
    dot(c, kx + 224, ky + 5, 1.6, false, INK);
    put_text(c, kx + 232, ky, "HI: above the meter's range, drawn at the top edge", 8);
    set_rgb(cr, BAND_COLOUR);
    cairo_rectangle(cr, kx, ky + 16, 10, 8);
    cairo_fill(cr);
    set_rgb(cr, INK);
    put_text(c, kx + 14, ky + 15, "target range " + range_words(RANGE_IN, g.mmol) +
             "; n: readings in the block; a box from " + std::to_string(BLOCK_MIN) +
             " readings, whiskers from " + std::to_string(BLOCK_WIDE), 8);
}

int day_grid_pages(const report_ctx &c, const group_figures &g)
{
    (void)g;
    int per_page = std::max(1, (int)((c.geo.page_h - 2 * MARGIN - FOOTER_H - 40) / WEEK_H));
    // Weeks from the Monday on or before the first day to the Sunday after the last.
    long first = day_of(g.first), last = day_of(g.last);
    long monday = first - ((first + 3) % 7 + 7) % 7;        // day 0 (1970-01-01) a Thursday
    long weeks = (last - monday) / 7 + 1;
    return (int)((weeks + per_page - 1) / per_page);
}

void draw_days(report_ctx &c, size_t group, int page)
{
    const group_figures &g = c.groups[group];
    const report_group &rg = c.rg[group];
    cairo_t *cr = c.cr;
    int per_page = std::max(1, (int)((c.geo.page_h - 2 * MARGIN - FOOTER_H - 40) / WEEK_H));
    long monday = rg.first_day - ((rg.first_day + 3) % 7 + 7) % 7;
    long start = monday + 7L * per_page * page;
    long last = std::min(rg.last_day, start + 7L * per_page - 1);
    set_rgb(cr, INK);
    put_text(c, MARGIN, MARGIN - 6, "Day by day", 15, true);
    put_text(c, MARGIN + 110, MARGIN - 6, day_text(std::max(start, rg.first_day)) + " to " +
             day_text(last), 9, true);
    put_text(c, MARGIN + 110, MARGIN + 6, "each day's readings in time, the target band "
             "shaded, the day's mean at the top right", 8);
    double gx = MARGIN, gy = MARGIN + 34, cw = (c.geo.page_w - 2 * MARGIN) / 7;
    static const char *const wd[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    for (int k = 0; k < 7; k++)
        put_text(c, gx + cw * k + cw / 2, gy - 13, wd[k], 8, true, ALIGN_CENTER);

    // The cells of the page: the days of its weeks up to the period's last.
    struct cell { long day; double x, y; size_t run; bool has; };
    std::vector<cell> cells;
    size_t run = 0;
    for (int wk = 0; wk < per_page; wk++)
        for (int k = 0; k < 7; k++) {
            long day = start + 7L * wk + k;
            if (start + 7L * wk > last)
                break;
            while (run < rg.days.size() && rg.days[run].day < day)
                run++;
            bool has = run < rg.days.size() && rg.days[run].day == day;
            cells.push_back({day, gx + cw * k, gy + WEEK_H * wk, run, has});
        }
    auto inside = [&](const cell &e) { return e.day >= rg.first_day && e.day <= rg.last_day; };
    // Each cell's plot: its foot, height and width.
    const double pad = 3, ph = WEEK_H - 20;
    auto foot = [&](const cell &e) { return e.y + WEEK_H - 4; };

    // Drawn in layers, each one path, so that a long period stays a quick file: the
    // bands, the days' lines, their dots, the texts, the grid.
    double lo = limits_of(g.mmol).low, hi = limits_of(g.mmol).high;
    for (const cell &e : cells) {
        if (!inside(e))
            continue;
        double ya = y_of(hi, rg.top, foot(e), ph), yb = y_of(lo, rg.top, foot(e), ph);
        cairo_rectangle(cr, e.x + pad, ya, cw - 2 * pad, yb - ya);
    }
    set_rgb(cr, BAND_COLOUR);
    cairo_fill(cr);
    // Every counted reading of the grid at its place in its day's cell; `first` is true
    // for the first of each day.
    auto each_point = [&](auto &&visit) {
        for (const cell &e : cells) {
            if (!e.has)
                continue;
            const day_run &dr = rg.days[e.run];
            bool first = true;
            for (size_t i = dr.from; i < dr.to; i++) {
                const reading &r = c.d.readings[g.readings[i]];
                if (!counted(r))
                    continue;
                visit(r, e.x + pad + (cw - 2 * pad) * hour_of(r.key) / 24,
                      y_of(value_of(c, g, r), rg.top, foot(e), ph), first);
                first = false;
            }
        }
    };
    each_point([&](const reading &, double xx, double yy, bool first) {
        first ? cairo_move_to(cr, xx, yy) : cairo_line_to(cr, xx, yy);
    });
    cairo_set_line_width(cr, 0.7);
    set_rgb(cr, 0x3050A0);
    cairo_stroke(cr);
    each_point([&](const reading &r, double xx, double yy, bool) {
        if (r.flagged || r.high)
            dot(c, xx, yy, 1.3, r.flagged, r.high ? range_colour(RANGE_VERY_HIGH) : INK);
    });
    dot_layer dots = dots_in(cr, 1.3, INK, gx, gy, c.geo.page_w - 2 * MARGIN, WEEK_H * per_page);
    each_point([&](const reading &r, double xx, double yy, bool) {
        if (!r.flagged && !r.high) add_dot(dots, xx, yy);
    });
    dots_flush(dots);
    // The texts by colour, the dates then the means: one text object each in a PDF.
    set_rgb(cr, GREY);
    text_batch_begin(c);
    for (const cell &e : cells)
        if (inside(e))
            put_text(c, e.x + 3, e.y + 2, day_text(e.day).substr(5), 6.5);
    text_batch_end(c);
    set_rgb(cr, INK);
    text_batch_begin(c);
    for (const cell &e : cells) {
        if (!inside(e) || !e.has)
            continue;
        const day_run &dr = rg.days[e.run];
        double sum = 0;
        int n = 0, highs = 0;
        for (size_t i = dr.from; i < dr.to; i++) {
            const reading &r = c.d.readings[g.readings[i]];
            if (counted(r)) {
                sum += value_of(c, g, r);
                n++;
                highs += r.high;
            }
        }
        // A day of HI readings alone says so: a mean of the number HI is counted as
        // would read as a measured value.
        if (n && highs == n)
            put_text(c, e.x + cw - 3, e.y + 2, "HI", 6.5, true, ALIGN_RIGHT);
        else if (n)
            put_text(c, e.x + cw - 3, e.y + 2, "mean " + fmt(g.mmol ? "%.1f" : "%.0f", sum / n),
                     6.5, true, ALIGN_RIGHT);
    }
    text_batch_end(c);
    cairo_set_line_width(cr, 0.5);
    for (bool in : {false, true}) {
        for (const cell &e : cells)
            if (inside(e) == in)
                cairo_rectangle(cr, e.x, e.y, cw, WEEK_H);
        set_rgb(cr, in ? LINE : 0xE0E0E0);
        cairo_stroke(cr);
    }
}
