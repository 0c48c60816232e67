// The report's page frame and first page: the footer, the page of an empty period and
// the summary (the figures, the time in ranges, the table by time of day).
#include "fields.h"
#include "report_draw.h"

// Draws the frame around a page and the whole first page, with the summary and the empty-period
// page as alternatives. The drawing functions work down the page by a y that grows by the height
// put_text returns, while the bar and the table under it hang from the fixed geometry in c.geo.
// Colour is state of the shared cairo context, so a function sets it before drawing and leaves its
// last one behind for the next. Lengths, margins and font sizes share the page's own unit.
void draw_footer(report_ctx &c, int group, int number, int count)
{
    cairo_t *cr = c.cr;
    double y = c.geo.page_h - FOOTER_H + 8, w = c.geo.page_w - 2 * MARGIN;
    set_rgb(cr, LINE);
    cairo_set_line_width(cr, 0.6);
    cairo_move_to(cr, MARGIN, y);
    cairo_line_to(cr, MARGIN + w, y);
    cairo_stroke(cr);
    std::string who, period, units;
    // A negative group stands for a report without readings: there is no patient or meter to name,
    // so the period comes from the options, with words for an open end.
    if (group >= 0) {
        const group_figures &g = c.groups[(size_t)group];
        who = patient_name(g) + ", meter " + g.serial;
        period = iso_date(g.first) + " to " + iso_date(g.last);
        units = units_name(g.mmol);
    } else {
        who = "no readings";
        period = (c.o.from[0] ? iso_date(c.o.from) : std::string("the first")) + " to " +
                 (c.o.to[0] ? iso_date(c.o.to) : std::string("the last"));
        // Units asked for in the options win; otherwise the last file decides, and with no file
        // the test is false, the same as a file not in mmol.
        units = c.o.units == UNITS_MMOL ? "mmol/L" : c.o.units == UNITS_MGDL ? "mg/dL"
              : units_name(!c.d.files.empty() && c.d.files.back().mmol);
    }
    set_rgb(cr, GREY);
    // Held to w - 70 so that a long patient name can't run into the page number at the right.
    put_text(c, MARGIN, y + 4, who + "  |  " + period + "  |  " + units, 7.5, false, ALIGN_LEFT,
             w - 70);
    put_text(c, MARGIN + w, y + 4, "page " + std::to_string(number) + " of " +
             std::to_string(count), 7.5, false, ALIGN_RIGHT);
    put_text(c, MARGIN, y + 15, "Readings from a meter; not a diagnosis", 7.5, true);
}

double page_title(report_ctx &c, const std::string &s)
{
    set_rgb(c.cr, INK);
    put_text(c, MARGIN, MARGIN - 6, s, 15, true);
    // A fixed start for the content, not measured from the title; INK stays set for the caller's
    // next text.
    return MARGIN + 22;
}

void draw_empty(report_ctx &c)
{
    double y = page_title(c, "GLYMARK readings report");
    int flagged = 0;
    std::string files;
    for (const dat_file &f : c.d.files) {
        flagged += f.flagged_out;
        files += (files.empty() ? "" : ", ") + utf8_clean(f.path);
    }
    y += put_text(c, MARGIN, y + 10, "No readings in the period.", 12, true) + 16;
    // The line takes up height only when it is drawn, so the file list moves up when nothing was
    // flagged.
    if (flagged)
        y += put_text(c, MARGIN, y, std::to_string(flagged) + " flagged readings left out.", 9);
    put_text(c, MARGIN, y + 4, "Files: " + files, 9, false, ALIGN_LEFT,
             c.geo.page_w - 2 * MARGIN, true);
}

// A label and its value on one line.
double field(report_ctx &c, double y, const std::string &label, const std::string &value,
             double width)
{
    set_rgb(c.cr, GREY);
    put_text(c, MARGIN, y, label, 9);
    set_rgb(c.cr, INK);
    // Returns the height of the value alone, without a gap; callers add their own. The value
    // starts 100 in from the margin, so its width is cut by the same 100.
    return put_text(c, MARGIN + 100, y, value, 9, false, ALIGN_LEFT, width - 100);
}

// The stacked bar of the five ranges, the shares beside it and the targets beside those.
static void range_bar(report_ctx &c, const group_figures &g)
{
    cairo_t *cr = c.cr;
    const report_geometry &geo = c.geo;
    const stat_row &s = g.all;
    double bottom = geo.bar_y + geo.bar_h;
    for (int r = 0; r < RANGES; r++) {
        // The divisor is at least 1, so a group with no counted readings gives five empty segments
        // and just the outline. With 7 of 10 readings in a range, its segment takes 0.7 of the
        // bar.
        double h = geo.bar_h * s.count[r] / std::max(1, s.n);
        set_rgb(cr, range_colour(r));
        cairo_rectangle(cr, geo.bar_x, bottom - h, geo.bar_w, h);
        cairo_fill(cr);
        // The segments stack upwards from the bar's foot, so index 0, very low, lies lowest.
        bottom -= h;
    }
    // The outline comes after the fills, which would otherwise cover the inner half of its line.
    set_rgb(cr, INK);
    cairo_set_line_width(cr, 0.6);
    cairo_rectangle(cr, geo.bar_x, geo.bar_y, geo.bar_w, geo.bar_h);
    cairo_stroke(cr);

    // The labels, top (very high) to bottom (very low), at fixed places.
    const char *const names[RANGES] = {"Very low", "Low", "In range", "High", "Very high"};
    const range_limits &l = limits_of(g.mmol);
    // The low and high targets apply to both ranges on that side together: 1% very low and 2% low
    // are shown as 3.0% against the 4%.
    double below_low = s.share(RANGE_VERY_LOW) + s.share(RANGE_LOW);
    double above_high = s.share(RANGE_HIGH) + s.share(RANGE_VERY_HIGH);
    const std::string targets[RANGES] = {
        "target under 1%",
        "below " + limit_text(l.low, g.mmol) + " together " + fmt("%.1f%%", below_low) +
            ": target under 4%",
        "target above 70%",
        "above " + limit_text(l.high, g.mmol) + " together " + fmt("%.1f%%", above_high) +
            ": target under 25%",
        "target under 5%"};
    double x = geo.legend_x, step = geo.bar_h / (double)RANGES;
    for (int r = RANGES - 1; r >= 0; r--) {
        // Each label is centred in an equal fifth of the bar's height, not beside its segment, so
        // thin or empty ranges don't crowd each other. With a bar 200 high, step is 40: very high
        // lands at bar_y + 13, very low at bar_y + 173.
        double y = geo.bar_y + (RANGES - 1 - r) * step + step / 2 - 7;
        set_rgb(cr, range_colour(r));
        cairo_rectangle(cr, x, y + 2, 9, 9);
        cairo_fill(cr);
        set_rgb(cr, INK);
        put_text(c, x + 14, y, names[r], 9, true);
        put_text(c, x + 78, y, range_words(r, g.mmol), 9);
        put_text(c, x + 240, y, share_text(s, r), 10, true, ALIGN_RIGHT);
        set_rgb(cr, GREY);
        put_text(c, x + 252, y + 1, targets[r], 8);
    }
}

// The summary's table by time of day, as the text summary has it.
static void part_table(report_ctx &c, const group_figures &g, double y)
{
    std::vector<std::string> head = {"", "Readings", "Mean", "SD", "CV", "Lowest", "Highest"};
    for (int r = 0; r < RANGES; r++)
        head.push_back(range_labels(g.mmol)[r]);
    // The range columns wider than the figures': "10.1-13.9" must fit.
    double x0 = MARGIN, first = 82, rest = c.geo.page_w - 2 * MARGIN - first;
    // Six figure columns share 52% of the room, about 8.7% each, and five range columns 48%, 9.6%
    // each.
    double fw = rest * 0.52 / 6, rw = rest * 0.48 / (double)RANGES;
    // The right edge of column i, for i from 1, less 3 of padding: column 1 ends at first + fw -
    // 3, column 7 at first + 6 fw + rw - 3, both from x0.
    auto right_of = [&](size_t i) { return x0 + first + fw * (double)std::min<size_t>(i, 6) +
                                           rw * (double)(i > 6 ? i - 6 : 0) - 3; };
    // Captures y by reference, so each call also moves the table's position down a line; the rule
    // under the head relies on this.
    auto row = [&](const std::vector<std::string> &cols, bool bold) {
        for (size_t i = 0; i < cols.size(); i++) {
            if (i == 0)
                put_text(c, x0, y, cols[i], 8, true);
            else
                put_text(c, right_of(i), y, cols[i], bold ? 7 : 7.5, bold, ALIGN_RIGHT);
        }
        y += 14;
    };
    set_rgb(c.cr, INK);
    row(head, true);
    set_rgb(c.cr, LINE);
    cairo_set_line_width(c.cr, 0.5);
    cairo_move_to(c.cr, x0, y - 2);
    cairo_line_to(c.cr, c.geo.page_w - MARGIN, y - 2);
    cairo_stroke(c.cr);
    set_rgb(c.cr, INK);
    // -1 is the whole day, 0 to 3 its parts. With the head that makes six lines, which
    // draw_summary counts on to place its notes.
    for (int p = -1; p < 4; p++) {
        const stat_row &s = p < 0 ? g.all : g.part[p];
        std::vector<std::string> cols = {p < 0 ? "All day" : part_names()[p],
                                         std::to_string(s.n)};
        // An empty part has no figures to give, so the words start just right of the count and run
        // across the other columns. The line is drawn here instead of by row(), and y must still
        // move by the same 14.
        if (s.n == 0) {
            cols.push_back("no readings");
            for (size_t i = 0; i < cols.size(); i++)
                put_text(c, i == 0 ? x0 : i == 1 ? right_of(1) : right_of(1) + 9, y,
                         cols[i], i == 0 ? 8 : 7.5, i == 0, i == 1 ? ALIGN_RIGHT : ALIGN_LEFT);
            y += 14;
            continue;
        }
        // The order must match head, as the columns are paired by position alone.
        for (std::string t : {mean_text(s, g.mmol), sd_text(s, g.mmol), cv_text(s),
                              low_text(s, g.mmol), high_text(s, g.mmol)})
            cols.push_back(t);
        for (int r = 0; r < RANGES; r++)
            cols.push_back(share_text(s, r));
        row(cols, false);
    }
}

void draw_summary(report_ctx &c, size_t group)
{
    const group_figures &g = c.groups[group];
    const export_data &d = c.d;
    double y = page_title(c, "GLYMARK readings report");
    double w = c.geo.page_w - 2 * MARGIN;
    std::string files;
    for (int f : g.files)
        files += (files.empty() ? "" : ", ") + utf8_clean(d.files[(size_t)f].path);
    if (g.files.size() > 1)
        files = std::to_string(g.files.size()) + " files: " + files;
    y += 4;
    y += field(c, y, "Patient", patient_name(g), w) + 2;
    y += field(c, y, "Meter serial", g.serial, w) + 2;
    y += field(c, y, "Period", period_text(g), w) + 2;
    y += field(c, y, "Files", files, w) + 2;
    // g.all.n counts readings with a number, as the test for 0 below shows. 45 of them over 30
    // days read "45, 1.5 per day"; the casts keep the fraction.
    y += field(c, y, "Readings", std::to_string(g.all.n) + ", " +
               fmt("%.1f", (double)g.all.n / (double)g.days) + " per day", w) + 2;
    y += field(c, y, "Flagged", c.o.include_flagged
                                    ? std::string("included (CHK, CON, INV), drawn hollow")
                                    : std::to_string(g.flagged_out) + " left out (CHK, CON, INV)",
               w) + 2;
    if (g.no_number)
        y += field(c, y, "No number", std::to_string(g.no_number) + " left out", w) + 2;
    std::string units = units_name(g.mmol);
    if (g.highs)
        units += "; " + std::to_string(g.highs) + (g.highs == 1 ? " HI reading" : " HI readings") +
                 " counted as " + hi_value_text(g.mmol) + " " + units_name(g.mmol);
    y += field(c, y, "Units", units, w) + 12;

    set_rgb(c.cr, INK);
    y += put_text(c, MARGIN, y, "Glucose", 11, true) + 4;
    if (g.all.n == 0) {
        put_text(c, MARGIN, y, "No reading with a number.", 9);
    } else {
        std::string u = std::string(" ") + units_name(g.mmol);
        std::string cv = cv_text(g.all);
        // The 36% is written out in both texts, so a change to CV_LIMIT must change them too.
        // Exactly at the limit counts as not above.
        if (g.all.has_cv())
            cv += g.all.cv() > CV_LIMIT ? "   above 36%: glucose varies widely"
                                        : "   at or below 36%";
        y += field(c, y, "Mean", mean_text(g.all, g.mmol) + u, w) + 2;
        y += field(c, y, "SD", sd_text(g.all, g.mmol) + (g.all.spread() ? u : ""), w) + 2;
        // Drawn by hand because field() sets INK for its value and would lose the warning colour;
        // y then moves by a fixed 13 in place of a measured height.
        if (g.all.has_cv() && g.all.cv() > CV_LIMIT) {
            set_rgb(c.cr, range_colour(RANGE_LOW));
            put_text(c, MARGIN + 100, y, cv, 9, true);
            set_rgb(c.cr, GREY);
            put_text(c, MARGIN, y, "CV", 9);
            y += 13;
        } else {
            y += field(c, y, "CV", cv, w) + 2;
        }
        y += field(c, y, "Lowest", low_text(g.all, g.mmol) + (g.all.lo_high ? "" : u), w) + 2;
        y += field(c, y, "Highest", high_text(g.all, g.mmol) + (g.all.hi_high ? "" : u), w) + 2;
        set_rgb(c.cr, GREY);
        put_text(c, MARGIN, y, "Estimated A1c", 9);
        set_rgb(c.cr, INK);
        put_text(c, MARGIN + 100, y, a1c_text(g) + " %", 9, true);
        // Wraps in the room right of the figure. y is not moved on, since nothing below depends on
        // it.
        put_text(c, MARGIN + 150, y, a1c_basis(g), 8, false, ALIGN_LEFT, w - 150, true);
    }

    set_rgb(c.cr, INK);
    // Placed from bar_y, not y, so the optional lines above, such as "No number", don't shift the
    // bar or the table.
    put_text(c, MARGIN, c.geo.bar_y - 22, "Time in ranges", 11, true);
    range_bar(c, g);
    double ty = c.geo.bar_y + c.geo.bar_h + 26;
    set_rgb(c.cr, INK);
    put_text(c, MARGIN, ty, "By time of day", 11, true);
    part_table(c, g, ty + 20);
    set_rgb(c.cr, GREY);
    // 6 * 14 is the height of part_table's six lines from ty + 20, then a gap of 8; another table
    // row needs a larger count here. By the printed formula a mean of 154 mg/dL gives 200.7 /
    // 28.7, about 7.0%.
    put_text(c, MARGIN, ty + 20 + 6 * 14 + 8,
             "Estimated A1c: (mean mg/dL + 46.7) / 28.7 (ADAG). Targets: the international "
             "consensus on time in range. HI: above the meter's range.",
             7.5, false, ALIGN_LEFT, w, true);
}
