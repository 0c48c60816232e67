// The report's logbook: a row per day, the readings in four columns by the time of day,
// each with its note below, as many pages as the period needs.
#include <algorithm>

#include "fields.h"
#include "report_draw.h"

namespace {

double top_of_rows(void)
{
    return MARGIN + 26 + LOG_HEAD_H;
}

double room(const report_ctx &c)
{
    return c.geo.page_h - FOOTER_H - 10 - top_of_rows();
}

double entry_height(const reading &r)
{
    return LOG_LINE + (note_of(r).empty() ? 0 : LOG_NOTE);
}

// The readings of a day in its four columns by the time of day.
void day_columns(const report_ctx &c, const group_figures &g, const day_run &run,
                 std::vector<uint32_t> cols[4])
{
    for (int k = 0; k < 4; k++)
        cols[k].clear();
    for (size_t i = run.from; i < run.to; i++) {
        uint32_t k = g.readings[i];
        cols[parts_of(c.d.readings[k].key).h / 6].push_back(k);
    }
}

// The next row from at: as many of the day's readings of each column as fit in max_h;
// at moves past them, to the next day when the day is done.
log_row next_row(const report_ctx &c, const group_figures &g, const report_group &rg,
                 log_start *at, double max_h)
{
    std::vector<uint32_t> cols[4];
    day_columns(c, g, rg.days[at->run], cols);
    log_row row;
    row.run = at->run;
    row.cont = at->at[0] || at->at[1] || at->at[2] || at->at[3];
    row.height = 0;
    bool done = true;
    for (int col = 0; col < 4; col++) {
        double h = 0;
        while (at->at[col] < cols[col].size()) {
            double e = entry_height(c.d.readings[cols[col][at->at[col]]]);
            if (h + e > max_h && h > 0)
                break;
            h += e;
            row.col[col].push_back(cols[col][at->at[col]++]);
        }
        row.height = std::max(row.height, h);
        done = done && at->at[col] == cols[col].size();
    }
    row.height = std::max(row.height, LOG_LINE) + 5;
    if (done)
        *at = {at->run + 1, {0, 0, 0, 0}};
    return row;
}

// The mark of a value that survives greyscale: below the low limit, below the very low
// one, above the very high one (HI too).
const char *mark_of(const report_ctx &c, const reading &r)
{
    if (r.high)
        return " \u25B2";
    if (!r.has_value)
        return "";
    int range = range_of(r, c.d.files[(size_t)r.file].mmol);
    return range == RANGE_VERY_LOW ? " \u25BC\u25BC" : range == RANGE_LOW ? " \u25BC"
         : range == RANGE_VERY_HIGH ? " \u25B2" : "";
}

// An entry's time and value, "07:04  136", at (x, y); returns its width. Drawn as its
// two parts, the time then the value after it: each part comes again and again in a long
// period and is laid out once, where the whole entry is new on nearly every line (the
// digits and blanks have no kerning between them, so the glyphs fall where they would).
// A marked value is bold with its mark after it.
double put_entry(report_ctx &c, const group_figures &g, const reading &r, double x, double y,
                 bool draw)
{
    std::string time = clock_text(r), mark = mark_of(c, r);
    std::string value = "  " + reading_value_text(c, g, r) + mark;
    bool bold = !mark.empty();
    double w = text_width(c, time, 8);
    double all = w + text_width(c, value, 8, bold);
    if (draw) {
        c.parts++;
        double h = put_text(c, x, y, time, 8);
        h = std::max(h, put_text(c, x + w, y, value, 8, bold));
        c.parts--;
        if (c.placed)
            c.placed->push_back({x, y, all, h, time + value});
    }
    return all;
}

}  // namespace

void plan_logbook(report_ctx &c, size_t group)
{
    report_group &rg = c.rg[group];
    const group_figures &g = c.groups[group];
    double max_h = room(c) - 5, used = 0;
    rg.log_pages.clear();
    log_start at = {0, {0, 0, 0, 0}};
    while (at.run < rg.days.size()) {
        log_start here = at;
        log_row row = next_row(c, g, rg, &at, max_h);
        if (rg.log_pages.empty() || used + row.height > room(c)) {
            rg.log_pages.push_back(here);
            used = 0;
        }
        used += row.height;
    }
    if (rg.log_pages.empty())
        rg.log_pages.push_back({0, {0, 0, 0, 0}});
    rg.log_pages.shrink_to_fit();
}

std::vector<log_row> logbook_rows(const report_ctx &c, size_t group, int page)
{
    const report_group &rg = c.rg[group];
    const group_figures &g = c.groups[group];
    std::vector<log_row> rows;
    log_start at = rg.log_pages[(size_t)page];
    double max_h = room(c) - 5;
    bool last = (size_t)page + 1 == rg.log_pages.size();
    while (at.run < rg.days.size()) {
        if (!last) {
            const log_start &next = rg.log_pages[(size_t)page + 1];
            if (at.run == next.run && std::equal(at.at, at.at + 4, next.at))
                break;
        }
        rows.push_back(next_row(c, g, rg, &at, max_h));
    }
    return rows;
}

int logbook_pages(const report_ctx &c, size_t group)
{
    return (int)c.rg[group].log_pages.size();
}

void draw_logbook(report_ctx &c, size_t group, int page)
{
    const group_figures &g = c.groups[group];
    const report_group &rg = c.rg[group];
    cairo_t *cr = c.cr;
    set_rgb(cr, INK);
    put_text(c, MARGIN, MARGIN - 6, "Logbook", 15, true);
    const range_limits &l = limits_of(g.mmol);
    std::string u = std::string(" ") + units_name(g.mmol);
    put_text(c, MARGIN + 80, MARGIN - 6, std::string("time and value (") + units_name(g.mmol) +
             "), the note below; flagged readings with their flag", 8);
    put_text(c, MARGIN + 80, MARGIN + 4, "bold \u25BC below " + limit_text(l.low, g.mmol) +
             ", \u25BC\u25BC below " + limit_text(l.very_low, g.mmol) + ", \u25B2 above " +
             limit_text(l.very_high, g.mmol) + u + " or HI", 8);
    double x0 = MARGIN, date_w = 84, w = c.geo.page_w - 2 * MARGIN;
    double cw = (w - date_w) / 4, y = MARGIN + 26;
    static const char *const head[5] = {"Date", "Night 00-06", "Morning 06-12",
                                        "Afternoon 12-18", "Evening 18-24"};
    set_rgb(cr, 0xEEEEEE);
    cairo_rectangle(cr, x0, y, w, LOG_HEAD_H);
    cairo_fill(cr);
    set_rgb(cr, INK);
    for (int k = 0; k < 5; k++)
        put_text(c, k == 0 ? x0 + 3 : x0 + date_w + cw * (k - 1) + 3, y + 4, head[k], 8, true);
    y += LOG_HEAD_H;

    std::vector<log_row> rows = logbook_rows(c, group, page);
    // The page's texts drawn by colour, all of one colour before the next (the dates and
    // entries, then the notes, then the flags): they do not overlap, and a PDF then holds
    // one text object a colour, not one for every change.
    std::vector<double> rules;
    for (int ink = 0; ink < 3; ink++) {
        set_rgb(cr, ink == 0 ? INK : ink == 1 ? GREY : range_colour(RANGE_LOW));
        text_batch_begin(c);
        double ry = y;
        for (const log_row &row : rows) {
            long day = rg.days[row.run].day;
            if (ink == 0)
                put_text(c, x0 + 3, ry + 2, std::string(weekday_name(day)) + " " + day_text(day),
                         8, true);
            if (ink == 1 && row.cont)
                put_text(c, x0 + 3, ry + 12, "(continued)", 6.5);
            for (int col = 0; col < 4; col++) {
                double ey = ry + 2, ex = x0 + date_w + cw * col + 3;
                for (uint32_t k : row.col[col]) {
                    const reading &r = c.d.readings[k];
                    std::string note = note_of(r);
                    if (ink == 0) {
                        put_entry(c, g, r, ex, ey, true);   // "23:59  33.3 ▲" always fits
                    } else if (ink == 1 && !note.empty()) {
                        put_text(c, ex + 4, ey + LOG_LINE - 0.5, note, 6.5, false, ALIGN_LEFT,
                                 cw - 10);
                    } else if (ink == 2) {
                        std::string flags;
                        for (const std::string &f : flags_of(r))
                            flags += " " + f;
                        if (!flags.empty()) {
                            double tw = put_entry(c, g, r, ex, ey, false);
                            put_text(c, ex + tw + 2, ey + 0.5, flags, 7, true, ALIGN_LEFT,
                                     std::max(10.0, cw - 8 - tw));
                        }
                    }
                    ey += LOG_LINE + (note.empty() ? 0 : LOG_NOTE);
                }
            }
            ry += row.height;
            if (ink == 0)
                rules.push_back(ry);
        }
        text_batch_end(c);
    }
    y = rules.empty() ? y : rules.back();
    // The rules between the rows and between the columns, one path.
    for (double ry : rules) {
        cairo_move_to(cr, x0, ry);
        cairo_line_to(cr, x0 + w, ry);
    }
    for (int k = 0; k < 4; k++) {
        double x = x0 + date_w + cw * k;
        cairo_move_to(cr, x, MARGIN + 26);
        cairo_line_to(cr, x, y);
    }
    set_rgb(cr, LINE);
    cairo_set_line_width(cr, 0.4);
    cairo_stroke(cr);
}
