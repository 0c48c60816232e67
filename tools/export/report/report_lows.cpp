// The report's lows: how many readings below the low and very low limits, how often,
// the lowest, by part of the day, each one listed; and the patterns that fixed rules find
// in the parts of the day. Words and counts of readings, never advice.
#include <algorithm>

#include "fields.h"
#include "report_draw.h"

namespace {

// A fixed place rather than wherever the text above ends, so lows_pages_of can count the rows of
// the first page without laying that page out.
constexpr double LIST_TOP = MARGIN + 392;       // the first page's list of lows
constexpr double CONT_TOP = MARGIN + 40;        // a continued page's
constexpr double ROW = 11;

// The y that rows must stay above: the footer and a gap of 10 points are left free.
double list_foot(const report_ctx &c)
{
    return c.geo.page_h - FOOTER_H - 10;
}

// The cast drops a part row: 300 points of room at 11 a row is 27.27, so 27 rows. The floor of 1
// keeps lows_pages_of from dividing by zero on a very short page.
int rows_from(const report_ctx &c, double top)
{
    return std::max(1, (int)((list_foot(c) - top) / ROW));
}

// "evening block (18-24)"
std::string part_words(int part)
{
    // Indexed by hour / 6, so the order must follow the clock: 17:59 gives 2, the afternoon, and
    // 18:00 gives 3.
    static const char *const names[4] = {"night block (00-06)", "morning block (06-12)",
                                         "afternoon block (12-18)", "evening block (18-24)"};
    return names[part];
}

}  // namespace

// The comparison takes in the very low readings as well, so it leans on RANGE_VERY_LOW and
// RANGE_LOW being the first values of the ranges. HI and readings without a number are turned away
// before range_of is asked. The limits are those of the unit of the reading's own file.
bool is_low(const report_ctx &c, const reading &r)
{
    return r.has_value && !r.high && range_of(r, c.d.files[(size_t)r.file].mmol) <= RANGE_LOW;
}

// No lows still make one page, as the summary is drawn there. The rest is divided rounding up:
// with 27 rows on the first page and 59 on the others, 86 lows give 1 + (59 + 58) / 59 = 2 pages
// and 87 give 3. The row counts must be the ones draw_lows uses, or lows would be lost or pages
// left empty.
int lows_pages_of(const report_ctx &c, size_t lows)
{
    size_t first = (size_t)rows_from(c, LIST_TOP), more = (size_t)rows_from(c, CONT_TOP);
    if (lows <= first)
        return 1;
    return 1 + (int)((lows - first + more - 1) / more);
}

// One pass over the group's readings. Days are counted by comparing with the day of the low
// before, so the readings of a day must stand together in g.readings; a day split in two would
// count twice.
low_figures low_figures_of(const report_ctx &c, size_t group)
{
    const group_figures &g = c.groups[group];
    low_figures f;
    // -1 stands for no low seen yet, overall and in each part of the day.
    long last_day = -1, part_last[4] = {-1, -1, -1, -1};
    double lowest = 0;
    for (size_t i = 0; i < g.readings.size(); i++) {
        const reading &r = c.d.readings[g.readings[i]];
        if (!counted(r))
            continue;
        int part = parts_of(r.key).h / 6;
        f.n++;
        f.part_n[part]++;
        // Looks at every counted reading with a number, not just the lows, so a period without
        // lows still has a lowest. The strict comparison keeps the earliest in the list among
        // equals. What is stored is the place in g.readings, not in c.d.readings.
        if (r.has_value && !r.high && (f.lowest < 0 || value_of(c, g, r) < lowest)) {
            f.lowest = (long)i;
            lowest = value_of(c, g, r);
        }
        if (!is_low(c, r))
            continue;
        long day = day_of(r.key);
        bool very = range_of(r, c.d.files[(size_t)r.file].mmol) == RANGE_VERY_LOW;
        f.below_low++;
        // Adds 0 or 1. A very low reading is in both counts: five lows of which two are very low
        // give 5 and 2.
        f.below_very_low += very;
        f.part_low[part]++;
        f.part_very_low[part] += very;
        // Lows at 03:00 and 20:00 of one day add one to days_low but one to each of two parts, so
        // the part days may sum to more than days_low.
        if (day != last_day)
            f.days_low++;
        if (day != part_last[part])
            f.part_days[part]++;
        last_day = part_last[part] = day;
    }
    return f;
}

// Takes the figures already worked out by low_figures_of, which must be of the same group; the
// medians are worked out here from the counted readings.
std::vector<std::string> patterns_of(const report_ctx &c, size_t group, const low_figures &f)
{
    const group_figures &g = c.groups[group];
    const range_limits &l = limits_of(g.mmol);
    std::vector<double> values[4];
    for (uint32_t k : g.readings) {
        const reading &r = c.d.readings[k];
        if (counted(r))
            values[parts_of(r.key).h / 6].push_back(value_of(c, g, r));
    }
    // The lows first, then the medians above the range.
    std::vector<std::string> out;
    // The test is on different days, not readings: three lows in one night count as one day.
    for (int p = 0; p < 4; p++)
        if (f.part_days[p] >= PATTERN_DAYS)
            out.push_back("Lows in the " + part_words(p) + " on " +
                          std::to_string(f.part_days[p]) + " days (" +
                          std::to_string(f.part_low[p]) +
                          (f.part_low[p] == 1 ? " reading" : " readings") + " below " +
                          limit_text(l.low, g.mmol) + ")");
    for (int p = 0; p < 4; p++) {
        std::vector<double> &v = values[p];
        if ((int)v.size() < PATTERN_MEDIAN_MIN)
            continue;
        // The median: the middle value, or the mean of the two middle ones.
        size_t mid = v.size() / 2;
        // Only the middle element is put in its place, with none larger before it, so the largest
        // of the front half is the other middle value. For 9, 4, 7, 5, mid is 2, v[2] becomes 7,
        // the largest before it is 5, and the median is 6.
        std::nth_element(v.begin(), v.begin() + (long)mid, v.end());
        double median = v[mid];
        if (v.size() % 2 == 0)
            median = (median + *std::max_element(v.begin(), v.begin() + (long)mid)) / 2;
        if (range_of_value(median, g.mmol) >= RANGE_HIGH)
            out.push_back("Median " + limit_text(median, g.mmol) + " " + units_name(g.mmol) +
                          " in the " + part_words(p) + ", above the target range (from " +
                          std::to_string(v.size()) + " readings)");
    }
    return out;
}

// The list's column heads and its rows [from, to) of the group's lows, from y.
static void low_list(report_ctx &c, const group_figures &g, const report_group &rg, double y,
                     size_t from, size_t to)
{
    // The fourth is the right edge of the values, which are right-aligned; the low or very low
    // word starts 10 points after it and has no head.
    const double xs[6] = {MARGIN, MARGIN + 32, MARGIN + 100, MARGIN + 190, MARGIN + 200,
                          MARGIN + 262};
    set_rgb(c.cr, GREY);
    put_text(c, xs[0], y, "Day", 7.5, true);
    put_text(c, xs[1], y, "Date", 7.5, true);
    put_text(c, xs[2], y, "Time", 7.5, true);
    put_text(c, xs[3], y, std::string("Value (") + units_name(g.mmol) + ")", 7.5, true,
             ALIGN_RIGHT);
    put_text(c, xs[5], y, "Note", 7.5, true);
    y += ROW + 2;
    set_rgb(c.cr, INK);
    double note_w = c.geo.page_w - MARGIN - xs[5];
    for (size_t i = from; i < to; i++, y += ROW) {
        // Two steps: rg.lows holds places in g.readings, which in turn holds places in
        // c.d.readings.
        const reading &r = c.d.readings[g.readings[rg.lows[i]]];
        bool very = range_of(r, c.d.files[(size_t)r.file].mmol) == RANGE_VERY_LOW;
        long day = day_of(r.key);
        put_text(c, xs[0], y, weekday_name(day), 8);
        put_text(c, xs[1], y, day_text(day), 8);
        put_text(c, xs[2], y, clock_text(r), 8);
        put_text(c, xs[3], y, reading_value_text(c, g, r), 8, very, ALIGN_RIGHT);
        put_text(c, xs[4], y, very ? "very low" : "low", 7.5, very);
        std::string note = note_of(r);
        // Each flag goes in front of the text so far: flags A and B with the note n read "B A n".
        if (!flags_of(r).empty())
            for (const std::string &fl : flags_of(r))
                note = fl + (note.empty() ? "" : " ") + note;
        if (!note.empty())
            put_text(c, xs[5], y, note, 7.5, false, ALIGN_LEFT, note_w);
    }
}

// Page 0 holds the summary and the first rows of the list; later pages hold the list alone.
void draw_lows(report_ctx &c, size_t group, int page)
{
    const group_figures &g = c.groups[group];
    const report_group &rg = c.rg[group];
    const range_limits &l = limits_of(g.mmol);
    std::string u = std::string(" ") + units_name(g.mmol);
    std::string low = limit_text(l.low, g.mmol), very = limit_text(l.very_low, g.mmol);
    size_t first = std::min(rg.lows.size(), (size_t)rows_from(c, LIST_TOP));
    size_t more = (size_t)rows_from(c, CONT_TOP);
    if (page > 0) {
        page_title(c, "Lows (continued)");
        // With 27 rows on the first page and 59 on the others, page 2 starts at low 86, counted
        // from 0.
        size_t from = first + more * (size_t)(page - 1);
        low_list(c, g, rg, CONT_TOP, from, std::min(rg.lows.size(), from + more));
        return;
    }
    double w = c.geo.page_w - 2 * MARGIN;
    double y = page_title(c, "Lows");
    set_rgb(c.cr, GREY);
    y += put_text(c, MARGIN, y, "Readings below " + low + u + " (low) and below " + very + u +
                  " (very low). Counts of readings, not advice.", 8) + 8;
    low_figures f = low_figures_of(c, group);
    // Kept as a fraction: 10 days are 1.43 weeks, so 3 lows read as 2.1 a week.
    double weeks = (double)g.days / 7.0;
    auto per_week = [&](int n) { return fmt("%.1f a week", n / weeks); };
    y += field(c, y, "Below " + low + u, std::to_string(f.below_low) +
               (f.below_low == 1 ? " reading, " : " readings, ") + per_week(f.below_low) +
               ", on " + std::to_string(f.days_low) + (f.days_low == 1 ? " day" : " days"), w) + 2;
    y += field(c, y, "Below " + very + u, std::to_string(f.below_very_low) +
               (f.below_very_low == 1 ? " reading, " : " readings, ") +
               per_week(f.below_very_low), w) + 2;
    std::string lowest = "no reading with a number";
    // 0 is a real place in the list, so only a negative value means none was found.
    if (f.lowest >= 0) {
        const reading &r = c.d.readings[g.readings[(size_t)f.lowest]];
        long day = day_of(r.key);
        lowest = reading_value_text(c, g, r) + u + " on " + weekday_name(day) + " " +
                 day_text(day) + " at " + clock_text(r);
    }
    y += field(c, y, "Lowest", lowest, w) + 14;

    // By part of the day.
    set_rgb(c.cr, INK);
    y += put_text(c, MARGIN, y, "Lows by time of day", 11, true) + 6;
    const double cols[4] = {MARGIN + 160, MARGIN + 240, MARGIN + 320, MARGIN + 420};
    const std::string head[4] = {"Readings", "Below " + low, "Below " + very, "Days with a low"};
    for (int k = 0; k < 4; k++)
        put_text(c, cols[k], y, head[k], 7.5, true, ALIGN_RIGHT);
    y += 13;
    for (int p = 0; p < 4; p++, y += 13) {
        put_text(c, MARGIN, y, part_names()[p], 8, true);
        const int v[4] = {f.part_n[p], f.part_low[p], f.part_very_low[p], f.part_days[p]};
        // Counts of lows are bold when not zero; the count of readings never is.
        for (int k = 0; k < 4; k++)
            put_text(c, cols[k], y, std::to_string(v[k]), 8, k > 0 && v[k] > 0, ALIGN_RIGHT);
    }
    y += 10;

    // The patterns.
    set_rgb(c.cr, INK);
    y += put_text(c, MARGIN, y, "Patterns", 11, true) + 6;
    std::vector<std::string> pats = patterns_of(c, group, f);
    if (pats.empty())
        y += put_text(c, MARGIN + 10, y, "None by these rules.", 8.5) + 3;
    for (const std::string &p : pats)
        y += put_text(c, MARGIN + 10, y, "\u2022 " + p, 8.5, false, ALIGN_LEFT, w - 10) + 3;
    set_rgb(c.cr, GREY);
    // Built from the same constants and limits that patterns_of tests, so the printed rules follow
    // a change to them.
    put_text(c, MARGIN, y + 3, "Rules: a block of the day with readings below " + low + u +
             " on " + std::to_string(PATTERN_DAYS) + " or more different days; a block whose "
             "median, from " + std::to_string(PATTERN_MEDIAN_MIN) + " or more readings, is "
             "above " + limit_text(l.high, g.mmol) + u + ". Counts of readings, not advice.",
             7.5, false, ALIGN_LEFT, w, true);

    // From here on places are measured from LIST_TOP, not y, to match the rows counted for this
    // page.
    set_rgb(c.cr, INK);
    put_text(c, MARGIN, LIST_TOP - 34, "Each low reading", 11, true);
    if (rg.lows.empty()) {
        put_text(c, MARGIN, LIST_TOP - 16, "No reading below " + low + u + " in the period.", 8.5);
        return;
    }
    if (rg.lows.size() > first)
        put_text(c, MARGIN + 120, LIST_TOP - 32, std::to_string(rg.lows.size()) +
                 " in all, continued on the next pages", 8);
    // The heads take ROW + 2 points, so the first row lands at LIST_TOP - 3.
    low_list(c, g, rg, LIST_TOP - 16, 0, first);
}
