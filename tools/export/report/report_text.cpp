// The report's shared pieces: text through pango, colours, days, the page footer, the
// page of an empty period and the summary page.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fields.h"
#include "report_draw.h"

void set_rgb(cairo_t *cr, unsigned rgb)
{
    cairo_set_source_rgb(cr, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0,
                         (rgb & 255) / 255.0);
}

unsigned range_colour(int range)
{
    // The colours of the consensus' chart: dark red, red, green, yellow, orange.
    static const unsigned c[RANGES] = {0x8E1B1B, 0xE53935, 0x3FA34D, 0xF2C12E, 0xF08A24};
    return c[range];
}

static PangoFontDescription *font_of(double size, bool bold)
{
    PangoFontDescription *f = pango_font_description_new();
    pango_font_description_set_family(f, "DejaVu Sans");
    pango_font_description_set_weight(f, bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_absolute_size(f, size * PANGO_SCALE);
    return f;
}

// The laid-out text of these words in this font and width: made once, shown as often as
// it comes (times, values, dates and means come again and again in a long period).
static laid_text &layout_of(report_ctx &c, const std::string &s, double size, bool bold,
                            double width, bool wrap)
{
    // The key: the font and width as their bytes, then the text.
    std::string k(sizeof size + sizeof width + 2, '\0');
    memcpy(k.data(), &size, sizeof size);
    memcpy(k.data() + sizeof size, &width, sizeof width);
    k[sizeof size + sizeof width] = (char)bold;
    k[sizeof size + sizeof width + 1] = (char)wrap;
    k += s;
    auto it = c.layouts.find(k);
    if (it != c.layouts.end())
        return it->second;
    if (c.layouts.size() > 50000) {         // a bound on what is kept
        for (auto &e : c.layouts)
            g_object_unref(e.second.layout);
        c.layouts.clear();
    }
    if (!c.pango) {
        // Glyphs at the font's own advances, not rounded to a device's pixels: the text
        // of a PDF then needs no adjustment between glyphs, and stays small and quick.
        c.pango = pango_cairo_create_context(c.cr);
        cairo_font_options_t *fo = cairo_font_options_create();
        cairo_font_options_set_hint_metrics(fo, CAIRO_HINT_METRICS_OFF);
        cairo_font_options_set_hint_style(fo, CAIRO_HINT_STYLE_NONE);
        pango_cairo_context_set_font_options(c.pango, fo);
        cairo_font_options_destroy(fo);
        pango_context_set_round_glyph_positions(c.pango, FALSE);
    }
    PangoLayout *l = pango_layout_new(c.pango);
    PangoFontDescription *f = font_of(size, bold);
    pango_layout_set_font_description(l, f);
    pango_font_description_free(f);
    pango_layout_set_text(l, s.c_str(), (int)s.size());
    if (width > 0) {
        pango_layout_set_width(l, (int)(width * PANGO_SCALE));
        pango_layout_set_wrap(l, PANGO_WRAP_WORD_CHAR);
        if (!wrap)
            pango_layout_set_ellipsize(l, PANGO_ELLIPSIZE_END);
    }
    // Its size asked for once: pango works it out anew on every call.
    laid_text t = {l, 0, 0, -1, {}};
    pango_layout_get_size(l, &t.w, &t.h);
    return c.layouts.emplace(k, std::move(t)).first->second;
}

// The glyphs of a one-line text as pango's renderer places them, from its top left;
// none (plain 0) when it is more than plain glyphs one to a character (more lines,
// ligatures, missing glyphs, right to left), which are left to pango.
static void find_glyphs(laid_text &t)
{
    PangoLayout *l = t.layout;
    t.plain = 0;
    if (pango_layout_get_line_count(l) != 1)
        return;
    PangoLayoutLine *line = pango_layout_get_line_readonly(l, 0);
    for (GSList *r = line->runs; r; r = r->next) {
        const PangoGlyphItem *run = (const PangoGlyphItem *)r->data;
        const PangoGlyphString *gs = run->glyphs;
        if (run->item->analysis.level % 2 || gs->num_glyphs != run->item->num_chars)
            return;
        for (int i = 0; i < gs->num_glyphs; i++)
            if (gs->glyphs[i].glyph & PANGO_GLYPH_UNKNOWN_FLAG ||
                gs->glyphs[i].glyph == PANGO_GLYPH_EMPTY ||
                (i > 0 && gs->log_clusters[i] <= gs->log_clusters[i - 1]))
                return;
    }
    PangoLayoutIter *it = pango_layout_get_iter(l);
    PangoRectangle logical;
    pango_layout_iter_get_line_extents(it, nullptr, &logical);
    double base_x = (double)logical.x / PANGO_SCALE;
    double base_y = (double)pango_layout_iter_get_baseline(it) / PANGO_SCALE;
    pango_layout_iter_free(it);
    const char *text = pango_layout_get_text(l);
    int x_pos = 0;                      // along the line, the runs one after another
    for (GSList *r = line->runs; r; r = r->next) {
        const PangoGlyphItem *run = (const PangoGlyphItem *)r->data;
        const PangoGlyphString *gs = run->glyphs;
        laid_run lr;
        lr.font = pango_cairo_font_get_scaled_font((PangoCairoFont *)run->item->analysis.font);
        const char *p = text + run->item->offset;
        for (int i = 0; i < gs->num_glyphs; i++) {
            const PangoGlyphInfo &gi = gs->glyphs[i];
            lr.glyphs.push_back({gi.glyph, base_x + (double)(x_pos + gi.geometry.x_offset) /
                                               PANGO_SCALE,
                                 base_y + (double)gi.geometry.y_offset / PANGO_SCALE});
            x_pos += gi.geometry.width;
            const char *next = g_utf8_next_char(p);
            lr.clusters.push_back({(int)(next - p), 1});
            lr.utf8.append(p, (size_t)(next - p));
            p = next;
        }
        t.runs.push_back(std::move(lr));
    }
    t.plain = 1;
}

// Adds a text's glyphs at (x, y) to the batches of their fonts; false, adding nothing,
// when they are to be left to pango.
static bool batch_layout(report_ctx &c, laid_text &t, double x, double y)
{
    if (t.plain < 0)
        find_glyphs(t);
    if (!t.plain)
        return false;
    for (const laid_run &lr : t.runs) {
        text_batch *b = nullptr;
        for (text_batch &e : c.batches)
            if (e.font == lr.font)
                b = &e;
        if (!b) {
            c.batches.push_back({cairo_scaled_font_reference(lr.font), {}, {}, {}});
            b = &c.batches.back();
        }
        for (const cairo_glyph_t &g : lr.glyphs)
            b->glyphs.push_back({g.index, x + g.x, y + g.y});
        b->utf8 += lr.utf8;
        b->clusters.insert(b->clusters.end(), lr.clusters.begin(), lr.clusters.end());
    }
    return true;
}

void text_batch_begin(report_ctx &c)
{
    c.batching = true;
}

void text_batch_end(report_ctx &c)
{
    for (text_batch &b : c.batches) {
        if (!b.glyphs.empty()) {
            cairo_set_scaled_font(c.cr, b.font);
            cairo_show_text_glyphs(c.cr, b.utf8.data(), (int)b.utf8.size(), b.glyphs.data(),
                                   (int)b.glyphs.size(), b.clusters.data(),
                                   (int)b.clusters.size(), (cairo_text_cluster_flags_t)0);
        }
        cairo_scaled_font_destroy(b.font);
    }
    c.batches.clear();
    c.batching = false;
}

double put_text(report_ctx &c, double x, double y, const std::string &s, double size, bool bold,
                int align, double width, bool wrap)
{
    laid_text &t = layout_of(c, s, size, bold, width, wrap);
    double tw = (double)t.w / PANGO_SCALE;
    if (width > 0 && !wrap)
        tw = std::min(tw, width);
    double left = align == ALIGN_CENTER ? x - tw / 2 : align == ALIGN_RIGHT ? x - tw : x;
    if (!c.batching || !batch_layout(c, t, left, y)) {
        cairo_move_to(c.cr, left, y);
        pango_cairo_show_layout(c.cr, t.layout);
        cairo_new_path(c.cr);
    }
    return (double)t.h / PANGO_SCALE;
}

double text_width(report_ctx &c, const std::string &s, double size, bool bold)
{
    return (double)layout_of(c, s, size, bold, 0, false).w / PANGO_SCALE;
}

void free_layouts(report_ctx &c)
{
    for (auto &e : c.layouts)
        g_object_unref(e.second.layout);
    c.layouts.clear();
    if (c.pango)
        g_object_unref(c.pango);
    c.pango = nullptr;
}

double value_of(const report_ctx &c, const group_figures &g, const reading &r)
{
    return value_in(r, c.d.files[(size_t)r.file].mmol, g.mmol);
}

std::string reading_value_text(const report_ctx &c, const group_figures &g, const reading &r)
{
    if (r.high)
        return "HI";
    if (!r.has_value)
        return "?";
    return fmt(g.mmol ? "%.1f" : "%.0f", value_of(c, g, r));
}

std::string day_text(long day)
{
    int y, m, d;
    civil_from_days(day, &y, &m, &d);
    char s[16];
    snprintf(s, sizeof s, "%04d-%02d-%02d", y, m, d);
    return s;
}

long day_of(const char *key)
{
    key_parts p = parts_of(key);
    return days_from_civil(p.y, p.mo, p.d);
}

double hour_of(const char *key)
{
    key_parts p = parts_of(key);
    return p.h + p.mi / 60.0 + p.s / 3600.0;
}

void prepare_report(report_ctx &c)
{
    c.rg.assign(c.groups.size(), report_group());
    for (size_t k = 0; k < c.groups.size(); k++) {
        const group_figures &g = c.groups[k];
        report_group &rg = c.rg[k];
        double highest = 0;
        for (size_t i = 0; i < g.readings.size(); i++) {
            const reading &r = c.d.readings[g.readings[i]];
            if (r.has_value)
                highest = std::max(highest, value_of(c, g, r));
            long day = day_of(r.key);
            if (rg.days.empty() || rg.days.back().day != day)
                rg.days.push_back({day, i, i});
            rg.days.back().to = i + 1;
        }
        rg.top = plot_top(g.mmol, highest);
        rg.first_day = day_of(g.first);
        rg.last_day = day_of(g.last);
        plan_logbook(c, k);
    }
}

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
    if (group >= 0) {
        const group_figures &g = c.groups[(size_t)group];
        who = patient_name(g) + ", meter " + g.serial;
        period = iso_date(g.first) + " to " + iso_date(g.last);
        units = units_name(g.mmol);
    } else {
        who = "no readings";
        period = (c.o.from[0] ? iso_date(c.o.from) : std::string("the first")) + " to " +
                 (c.o.to[0] ? iso_date(c.o.to) : std::string("the last"));
        units = c.o.units == UNITS_MMOL ? "mmol/L" : c.o.units == UNITS_MGDL ? "mg/dL"
              : units_name(!c.d.files.empty() && c.d.files.back().mmol);
    }
    set_rgb(cr, GREY);
    put_text(c, MARGIN, y + 4, who + "  |  " + period + "  |  " + units, 7.5, false, ALIGN_LEFT,
             w - 70);
    put_text(c, MARGIN + w, y + 4, "page " + std::to_string(number) + " of " +
             std::to_string(count), 7.5, false, ALIGN_RIGHT);
    put_text(c, MARGIN, y + 15, "Readings from a meter; not a diagnosis", 7.5, true);
}

static double title(report_ctx &c, const std::string &s)
{
    set_rgb(c.cr, INK);
    put_text(c, MARGIN, MARGIN - 6, s, 15, true);
    return MARGIN + 22;
}

void draw_empty(report_ctx &c)
{
    double y = title(c, "GLYMARK readings report");
    int flagged = 0;
    std::string files;
    for (const dat_file &f : c.d.files) {
        flagged += f.flagged_out;
        files += (files.empty() ? "" : ", ") + utf8_clean(f.path);
    }
    y += put_text(c, MARGIN, y + 10, "No readings in the period.", 12, true) + 16;
    if (flagged)
        y += put_text(c, MARGIN, y, std::to_string(flagged) + " flagged readings left out.", 9);
    put_text(c, MARGIN, y + 4, "Files: " + files, 9, false, ALIGN_LEFT,
             c.geo.page_w - 2 * MARGIN, true);
}

// A label and its value on one line.
static double field(report_ctx &c, double y, const std::string &label, const std::string &value,
                    double width)
{
    set_rgb(c.cr, GREY);
    put_text(c, MARGIN, y, label, 9);
    set_rgb(c.cr, INK);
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
        double h = geo.bar_h * s.count[r] / std::max(1, s.n);
        set_rgb(cr, range_colour(r));
        cairo_rectangle(cr, geo.bar_x, bottom - h, geo.bar_w, h);
        cairo_fill(cr);
        bottom -= h;
    }
    set_rgb(cr, INK);
    cairo_set_line_width(cr, 0.6);
    cairo_rectangle(cr, geo.bar_x, geo.bar_y, geo.bar_w, geo.bar_h);
    cairo_stroke(cr);

    // The labels, top (very high) to bottom (very low), at fixed places.
    const char *const names[RANGES] = {"Very low", "Low", "In range", "High", "Very high"};
    const range_limits &l = limits_of(g.mmol);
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
    double x = geo.bar_x + geo.bar_w + 16, step = geo.bar_h / (double)RANGES;
    for (int r = RANGES - 1; r >= 0; r--) {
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
    double fw = rest * 0.52 / 6, rw = rest * 0.48 / (double)RANGES;
    auto right_of = [&](size_t i) { return x0 + first + fw * (double)std::min<size_t>(i, 6) +
                                           rw * (double)(i > 6 ? i - 6 : 0) - 3; };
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
    for (int p = -1; p < 4; p++) {
        const stat_row &s = p < 0 ? g.all : g.part[p];
        std::vector<std::string> cols = {p < 0 ? "All day" : part_names()[p],
                                         std::to_string(s.n)};
        if (s.n == 0) {
            cols.push_back("no readings");
            for (size_t i = 0; i < cols.size(); i++)
                put_text(c, i == 0 ? x0 : i == 1 ? right_of(1) : right_of(1) + 9, y,
                         cols[i], i == 0 ? 8 : 7.5, i == 0, i == 1 ? ALIGN_RIGHT : ALIGN_LEFT);
            y += 14;
            continue;
        }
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
    double y = title(c, "GLYMARK readings report");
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
        if (g.all.has_cv())
            cv += g.all.cv() > CV_LIMIT ? "   above 36%: glucose varies widely"
                                        : "   at or below 36%";
        y += field(c, y, "Mean", mean_text(g.all, g.mmol) + u, w) + 2;
        y += field(c, y, "SD", sd_text(g.all, g.mmol) + (g.all.spread() ? u : ""), w) + 2;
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
        put_text(c, MARGIN + 150, y, a1c_basis(g), 8, false, ALIGN_LEFT, w - 150, true);
    }

    set_rgb(c.cr, INK);
    put_text(c, MARGIN, c.geo.bar_y - 22, "Time in ranges", 11, true);
    range_bar(c, g);
    double ty = c.geo.bar_y + c.geo.bar_h + 26;
    set_rgb(c.cr, INK);
    put_text(c, MARGIN, ty, "By time of day", 11, true);
    part_table(c, g, ty + 20);
    set_rgb(c.cr, GREY);
    put_text(c, MARGIN, ty + 20 + 6 * 14 + 8,
             "Estimated A1c: (mean mg/dL + 46.7) / 28.7 (ADAG). Targets: the international "
             "consensus on time in range. HI: above the meter's range.",
             7.5, false, ALIGN_LEFT, w, true);
}
