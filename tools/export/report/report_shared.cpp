// What the report's pages share: colours, the values and times of readings, the days of
// each group.
#include <cstdio>

#include "fields.h"
#include "report_draw.h"

// Turns reading keys, day numbers and stored values into the colours, numbers and words the pages
// draw, and fills one report_group for each group of readings. prepare_report walks a group's
// readings once, collecting its day spans, its lows and its highest value, and hands the results
// on to plot_top, lows_pages_of and plan_logbook. Days are whole numbers counted from 1970-01-01,
// so comparing days and finding a weekday are plain integer arithmetic.
void set_rgb(cairo_t *cr, unsigned rgb)
{
    cairo_set_source_rgb(cr, (rgb >> 16 & 255) / 255.0, (rgb >> 8 & 255) / 255.0,
                         (rgb & 255) / 255.0);
}

// range must be 0 to RANGES - 1, in the same order as a stat_row's counts.
unsigned range_colour(int range)
{
    // The colours of the consensus' chart: dark red, red, green, yellow, orange.
    static const unsigned c[RANGES] = {0x8E1B1B, 0xE53935, 0x3FA34D, 0xF2C12E, 0xF08A24};
    return c[range];
}

double value_of(const report_ctx &c, const group_figures &g, const reading &r)
{
    return value_in(r, c.d.files[(size_t)r.file].mmol, g.mmol);
}

std::string reading_value_text(const report_ctx &c, const group_figures &g, const reading &r)
{
    // Tested before has_value, so a HI reading prints as HI whether or not it carries a value.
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

int weekday_of(long day)
{
    // The second modulo keeps earlier days in 0 (Monday) to 6: day -4 gives (-1 % 7 + 7) % 7 = 6,
    // a Sunday.
    return (int)(((day + 3) % 7 + 7) % 7);      // day 0 (1970-01-01) a Thursday
}

const char *weekday_name(long day)
{
    static const char *const names[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    return names[weekday_of(day)];
}

std::string clock_text(const reading &r)
{
    return iso_time(r.key).substr(11, 5);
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
            if (is_low(c, r))
                rg.lows.push_back((uint32_t)i);
            long day = day_of(r.key);
            // Compares with the last day only, so readings must come in time order, or one day
            // would be split into several entries.
            if (rg.days.empty() || rg.days.back().day != day)
                rg.days.push_back({day, (uint32_t)i, (uint32_t)i});
            // One past the day's last reading: readings 4, 5 and 6 give from 4, to 7.
            rg.days.back().to = (uint32_t)i + 1;
        }
        rg.days.shrink_to_fit();
        rg.lows.shrink_to_fit();
        rg.top = plot_top(g.mmol, highest);
        rg.first_day = day_of(g.first);
        rg.last_day = day_of(g.last);
        rg.lows_pages = lows_pages_of(c, rg.lows.size());
        // Comes last, once this group's days, lows and top are filled in.
        plan_logbook(c, k);
    }
}
