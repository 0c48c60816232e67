// The report's page of change over the period: the weekly mean against the target band
// and the readings a day on one small chart, and the readings by day of the week.
#include <algorithm>
#include <cmath>

#include "fields.h"
#include "report_draw.h"

namespace {

// At most this many bars: a longer period takes several weeks to a bar.
constexpr long MAX_BINS = 156;

struct bin { long first_day; int days = 0, n = 0, highs = 0; double sum = 0; };

}  // namespace

void draw_period(report_ctx &c, size_t group)
{
    const group_figures &g = c.groups[group];
    const report_group &rg = c.rg[group];
    const range_limits &l = limits_of(g.mmol);
    cairo_t *cr = c.cr;
    double pw = c.geo.page_w;
    double y = page_title(c, "Over the period");

    // The bins: weeks from the Monday on or before the first day, k weeks each.
    long monday = rg.first_day - weekday_of(rg.first_day);
    long weeks = (rg.last_day - monday) / 7 + 1;
    long k = (weeks + MAX_BINS - 1) / MAX_BINS;
    std::vector<bin> bins((size_t)((weeks + k - 1) / k));
    for (size_t b = 0; b < bins.size(); b++) {
        bins[b].first_day = monday + 7 * k * (long)b;
        long from = std::max(bins[b].first_day, rg.first_day);
        long to = std::min(bins[b].first_day + 7 * k - 1, rg.last_day);
        bins[b].days = (int)(to - from + 1);
    }
    struct weekday { int n = 0, low = 0, very_low = 0; double sum = 0; } wd[7];
    for (uint32_t i : g.readings) {
        const reading &r = c.d.readings[i];
        if (!counted(r))
            continue;
        long day = day_of(r.key);
        bin &b = bins[(size_t)((day - monday) / (7 * k))];
        double v = value_of(c, g, r);
        b.n++;
        b.sum += v;
        b.highs += r.high;
        weekday &w = wd[weekday_of(day)];
        w.n++;
        w.sum += v;
        if (is_low(c, r)) {
            w.low++;
            w.very_low += range_of(r, c.d.files[(size_t)r.file].mmol) == RANGE_VERY_LOW;
        }
    }

    set_rgb(cr, GREY);
    std::string per = k == 1 ? "week" : std::to_string(k) + " weeks";
    y += put_text(c, MARGIN, y, "Top: the mean of each " + per + " (line), the target range "
                  "shaded. Below: readings a day in each " + per + " (bars).", 8,
                  false, ALIGN_LEFT, pw - 2 * MARGIN, true) + 14;

    // The chart: the means above, the readings a day below, one time axis.
    double x0 = MARGIN + 40, w = pw - x0 - MARGIN, mh = 170, gap = 24, bh = 60;
    double my = y + 8, by = my + mh + gap;       // the tops of the two panels
    double top = rg.top;
    auto ym = [&](double v) { return my + mh - mh * std::clamp(v, 0.0, top) / top; };
    double bar_w = w / (double)bins.size();
    set_rgb(cr, BAND_COLOUR);
    cairo_rectangle(cr, x0, ym(l.high), w, ym(l.low) - ym(l.high));
    cairo_fill(cr);
    cairo_set_line_width(cr, 0.4);
    double step = g.mmol ? 5 : 100;
    for (double v = 0; v <= top + 1e-9; v += step) {
        set_rgb(cr, LINE);
        cairo_move_to(cr, x0, ym(v));
        cairo_line_to(cr, x0 + w, ym(v));
        cairo_stroke(cr);
        set_rgb(cr, GREY);
        put_text(c, x0 - 5, ym(v) - 4.5, fmt("%.0f", v), 7, false, ALIGN_RIGHT);
    }
    set_rgb(cr, INK);
    put_text(c, MARGIN - 8, my - 14, std::string("mean, ") + units_name(g.mmol), 7.5, true);
    // The means: a line through the bins that have readings, broken where one has none;
    // a bin of HI readings alone has no mean to show.
    bool open = false;
    for (size_t b = 0; b < bins.size(); b++) {
        const bin &e = bins[b];
        double x = x0 + bar_w * ((double)b + 0.5);
        if (e.n == 0 || e.highs == e.n) {
            open = false;
            continue;
        }
        double v = ym(e.sum / e.n);
        open ? cairo_line_to(cr, x, v) : cairo_move_to(cr, x, v);
        open = true;
    }
    cairo_set_source_rgb(cr, 0.15, 0.28, 0.62);
    cairo_set_line_width(cr, 1.4);
    cairo_stroke(cr);
    for (size_t b = 0; b < bins.size(); b++) {
        const bin &e = bins[b];
        if (e.n == 0 || e.highs == e.n)
            continue;
        cairo_new_sub_path(cr);
        cairo_arc(cr, x0 + bar_w * ((double)b + 0.5), ym(e.sum / e.n), 1.6, 0, 2 * M_PI);
    }
    cairo_fill(cr);

    // Readings a day.
    double most = 1;
    for (const bin &e : bins)
        most = std::max(most, (double)e.n / std::max(1, e.days));
    double scale_top = std::ceil(most);
    for (const bin &e : bins) {
        if (!e.n)
            continue;
        size_t b = (size_t)(&e - bins.data());
        double hgt = bh * ((double)e.n / std::max(1, e.days)) / scale_top;
        cairo_rectangle(cr, x0 + bar_w * (double)b + bar_w * 0.15, by + bh - hgt,
                        std::max(0.3, bar_w * 0.7), hgt);
    }
    set_rgb(cr, 0x7A8CB8);
    cairo_fill(cr);
    set_rgb(cr, GREY);
    put_text(c, x0 - 5, by - 4.5, fmt("%.0f", scale_top), 7, false, ALIGN_RIGHT);
    put_text(c, x0 - 5, by + bh - 4.5, "0", 7, false, ALIGN_RIGHT);
    set_rgb(cr, INK);
    put_text(c, x0, by - 12, "readings a day", 7.5, true);
    set_rgb(cr, INK);
    cairo_set_line_width(cr, 0.7);
    cairo_rectangle(cr, x0, my, w, mh);
    cairo_rectangle(cr, x0, by, w, bh);
    cairo_stroke(cr);
    // The dates under the bars, at least 70 points apart.
    set_rgb(cr, GREY);
    size_t every = std::max<size_t>(1, (size_t)std::ceil(70.0 / bar_w));
    for (size_t b = 0; b < bins.size(); b += every) {
        double x = x0 + bar_w * (double)b;
        if (x + 50 > x0 + w)
            break;
        put_text(c, x, by + bh + 4, day_text(std::max(bins[b].first_day, rg.first_day)), 7);
    }

    // By day of the week.
    y = by + bh + 44;
    set_rgb(cr, INK);
    y += put_text(c, MARGIN, y, "By day of the week", 11, true) + 6;
    std::string u = units_name(g.mmol);
    const double cols[4] = {MARGIN + 150, MARGIN + 230, MARGIN + 320, MARGIN + 410};
    const std::string head[4] = {"Readings", "Mean (" + u + ")",
                                 "Below " + limit_text(l.low, g.mmol),
                                 "Below " + limit_text(l.very_low, g.mmol)};
    for (int i = 0; i < 4; i++)
        put_text(c, cols[i], y, head[i], 7.5, true, ALIGN_RIGHT);
    y += 13;
    static const char *const names[7] = {"Monday", "Tuesday", "Wednesday", "Thursday",
                                          "Friday", "Saturday", "Sunday"};
    for (int d = 0; d < 7; d++, y += 13) {
        const weekday &e = wd[d];
        put_text(c, MARGIN, y, names[d], 8, true);
        put_text(c, cols[0], y, std::to_string(e.n), 8, false, ALIGN_RIGHT);
        put_text(c, cols[1], y, e.n ? fmt(g.mmol ? "%.1f" : "%.0f", e.sum / e.n) : "-", 8,
                 false, ALIGN_RIGHT);
        put_text(c, cols[2], y, std::to_string(e.low), 8, e.low > 0, ALIGN_RIGHT);
        put_text(c, cols[3], y, std::to_string(e.very_low), 8, e.very_low > 0, ALIGN_RIGHT);
    }
    set_rgb(cr, GREY);
    put_text(c, MARGIN, y + 6, "Means count HI as " + hi_value_text(g.mmol) + " " + u +
             ". Counts of readings, not advice.", 7.5);
}
