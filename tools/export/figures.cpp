// The figures of the summary and the report.
#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>

#include "fields.h"
#include "readings/stat_text.h"

int range_of_value(double v, bool mmol)
{
    // Compared in the units' steps (whole mg/dL, tenths of mmol/L), so that 3.9 read as
    // 3.8999... is still 3.9.
    const range_limits &l = limits_of(mmol);
    double n = std::round(v / l.step);
    auto steps = [&](double lim) { return std::round(lim / l.step); };
    if (n < steps(l.very_low))
        return RANGE_VERY_LOW;
    if (n < steps(l.low))
        return RANGE_LOW;
    if (n <= steps(l.high))
        return RANGE_IN;
    if (n <= steps(l.very_high))
        return RANGE_HIGH;
    return RANGE_VERY_HIGH;
}

// r.value means something here only for a reading that counted() accepts; row_of filters on that
// before it calls.
int range_of(const reading &r, bool mmol)
{
    // The mmol/L limits 3.0, 3.9, 10.0 and 13.9 give the same ranges as the mg/dL ones
    // for every value of one decimal.
    if (r.high)
        return RANGE_VERY_HIGH;
    return range_of_value(mmol ? r.value / 10.0 : r.value, mmol);
}

// HI is replaced before any conversion, so it takes the fixed figure of the output units whatever
// units its file has. Otherwise a stored 55 from a mmol/L file is 5.5, or about 99.1 in mg/dL.
double value_in(const reading &r, bool file_mmol, bool out_mmol)
{
    if (r.high)
        return out_mmol ? HI_MMOL : HI_MG;
    double v = file_mmol ? r.value / 10.0 : r.value;
    if (file_mmol == out_mmol)
        return v;
    return out_mmol ? v / MG_PER_MMOL : v * MG_PER_MMOL;
}

std::string fmt(const char *f, double v)
{
    // f must take exactly one double; a longer result is cut to 31 characters.
    char s[32];
    snprintf(s, sizeof s, f, v);
    return s;
}

// The figures of the group's readings of one part of the day (-1: all).
static stat_row row_of(const export_data &d, const group_figures &g, int part)
{
    stat_row s;
    double sum = 0;
    auto in_part = [&](const reading &r) {
        // Whole-number division makes the part: hours 0-5 give 0, 6-11 give 1, 12-17 give 2 and
        // 18-23 give 3.
        return counted(r) && (part < 0 || parts_of(r.key).h / 6 == part);
    };
    for (uint32_t i : g.readings) {
        const reading &r = d.readings[i];
        if (!in_part(r))
            continue;
        double v = value_in(r, d.files[(size_t)r.file].mmol, g.mmol);
        if (s.n == 0) {
            // The first counted reading seeds both ends, since the zero defaults would otherwise
            // stay as the lowest. lo_high starts true and is then ANDed, so one plain number
            // clears it; hi_high starts false and is ORed.
            s.lo = s.hi = v;
            s.lo_high = true;
        }
        s.n++;
        sum += v;
        s.lo = std::min(s.lo, v);
        s.hi = std::max(s.hi, v);
        s.lo_high = s.lo_high && r.high;
        s.hi_high = s.hi_high || r.high;
        // The range comes from the file's own units, not from v. A reading of 181 mg/dL is high,
        // but shown in mmol/L it is 10.05, which rounds to 100 steps and would count as in range.
        s.count[range_of(r, d.files[(size_t)r.file].mmol)]++;
    }
    // Leaves the zeros of an empty row and keeps the mean from dividing by zero.
    if (s.n == 0)
        return s;
    s.mean = sum / s.n;
    // The sample standard deviation (n - 1): the readings are a sample of the days.
    double sq = 0;
    // A second pass, because the deviations need the finished mean. It must use the same filter
    // and conversion as the first, or the sum would not match s.n.
    for (uint32_t i : g.readings) {
        const reading &r = d.readings[i];
        if (!in_part(r))
            continue;
        double v = value_in(r, d.files[(size_t)r.file].mmol, g.mmol);
        sq += (v - s.mean) * (v - s.mean);
    }
    // Readings of 100 and 140 have mean 120 and squares adding to 800, so sd is the root of 800 /
    // 1, about 28.3.
    s.sd = s.n > 1 ? std::sqrt(sq / (s.n - 1)) : 0;
    return s;
}

// Relies on d.readings being in time order already, as select_readings leaves them: the order of
// the groups, first and last, and the day count all follow from it.
std::vector<group_figures> make_groups(const export_opts &o, const export_data &d)
{
    // Each file's group: by serial; a file without a name takes the one name its meter's
    // other files give. With several names (a meter passed on) a nameless file is not
    // put to any of them: it stays "(no name)".
    std::map<std::string, std::vector<std::string>> names;     // serial: names given
    std::vector<std::string> serial(d.files.size()), name(d.files.size());
    for (size_t f = 0; f < d.files.size(); f++) {
        serial[f] = serial_of(d.files[f]);
        name[f] = patient_of(d.files[f]);
        std::vector<std::string> &v = names[serial[f]];
        // Each name is kept once per serial, so a size of 1 below means one distinct name, however
        // many files give it.
        if (!name[f].empty() && std::find(v.begin(), v.end(), name[f]) == v.end())
            v.push_back(name[f]);
    }
    // Runs after the loop above has seen every file, since a nameless file may come before the one
    // that names its meter.
    for (size_t f = 0; f < d.files.size(); f++)
        if (name[f].empty() && names[serial[f]].size() == 1)
            name[f] = names[serial[f]][0];

    std::vector<group_figures> groups;
    std::vector<int> group_of(d.files.size(), -1);
    auto find = [&](size_t f) {
        // A found group is remembered per file, so the search is not repeated for each reading. A
        // miss is not remembered, because a later file may create the matching group.
        if (group_of[f] >= 0)
            return group_of[f];
        for (size_t k = 0; k < groups.size(); k++)
            if (groups[k].serial == serial[f] && groups[k].patient == name[f])
                return group_of[f] = (int)k;
        return -1;
    };
    for (size_t i = 0; i < d.readings.size(); i++) {
        size_t f = (size_t)d.readings[i].file;
        int k = find(f);
        if (k < 0) {
            groups.emplace_back();
            groups.back().patient = name[f];
            groups.back().serial = serial[f];
            k = group_of[f] = (int)groups.size() - 1;
        }
        groups[(size_t)k].readings.push_back((uint32_t)i);
    }
    // Also brings in files with no reading left, when another file made their group. Groups are
    // made only from readings, so a file that matches none is left out.
    for (size_t f = 0; f < d.files.size(); f++) {
        int k = find(f);
        if (k >= 0) {
            groups[(size_t)k].files.push_back((int)f);
            groups[(size_t)k].flagged_out += d.files[f].flagged_out;
        }
    }

    for (group_figures &g : groups) {
        // front() and back() are valid because each group was created together with its first
        // reading.
        const reading &first = d.readings[g.readings.front()],
                      &last = d.readings[g.readings.back()];
        // The units: asked for, else those of the latest reading's file.
        g.mmol = o.units == UNITS_MMOL ||
                 (o.units == UNITS_FILE && d.files[(size_t)last.file].mmol);
        memcpy(g.first, first.key, 15);
        memcpy(g.last, last.key, 15);
        key_parts a = parts_of(g.first), z = parts_of(g.last);
        // Both end days count: 1 May to 3 May is a difference of 2, so 3 days.
        g.days = days_from_civil(z.y, z.mo, z.d) - days_from_civil(a.y, a.mo, a.d) + 1;
        for (uint32_t i : g.readings) {
            const reading &r = d.readings[i];
            g.highs += r.high;
            g.no_number += !counted(r);
        }
        // row_of reads g.mmol and g.readings, so both must be set by now.
        g.all = row_of(d, g, -1);
        for (int p = 0; p < 4; p++)
            g.part[p] = row_of(d, g, p);
        // The A1c formula takes a mean in mg/dL: 154 gives 200.7 / 28.7, about 7.0.
        double mean_mg = g.mmol ? g.all.mean * MG_PER_MMOL : g.all.mean;
        g.a1c = (mean_mg + 46.7) / 28.7;
        // Under two weeks or two readings a day the mean is a poor stand-in for the
        // glucose of the three months an A1c reflects.
        g.few = g.days < 14 || g.all.n < 2 * g.days;
    }
    return groups;
}

std::string patient_name(const group_figures &g)
{
    return g.patient.empty() ? "(no name)" : g.patient;
}

std::string period_text(const group_figures &g)
{
    return iso_date(g.first) + " to " + iso_date(g.last) + ", " + std::to_string(g.days) +
           (g.days == 1 ? " day" : " days");
}

std::string a1c_text(const group_figures &g)
{
    return fmt("%.1f", g.a1c);
}

std::string hi_value_text(bool mmol)
{
    return mmol ? fmt("%.1f", HI_MMOL) : std::to_string(HI_MG);
}

std::string a1c_basis(const group_figures &g)
{
    std::string s = "from " + std::to_string(g.all.n) +
                    (g.all.n == 1 ? " reading over " : " readings over ") +
                    std::to_string(g.days) + (g.days == 1 ? " day" : " days");
    if (g.highs > 0)
        s += ", " + std::to_string(g.highs) + (g.highs == 1 ? " HI reading" : " HI readings") +
             " counted as " + hi_value_text(g.mmol) + " " + units_name(g.mmol);
    if (g.few)
        s += "; few readings: an estimate with wide error";
    return s;
}

std::string limit_text(double v, bool mmol)
{
    return fmt(limits_of(mmol).format, v);
}

const char *const *range_labels(bool mmol)
{
    // Made from the table once: "<54", "54-69", "70-180", "181-250", ">250".
    static std::string text[2][RANGES];
    static const char *labels[2][RANGES];
    int u = mmol;
    // An empty first label marks units not built yet. The pointers are taken once the strings are
    // finished, and these are not changed again, so what is returned stays valid for the whole
    // run.
    if (!labels[u][0]) {
        const range_limits &l = limits_of(mmol);
        auto t = [&](double v) { return limit_text(v, mmol); };
        text[u][RANGE_VERY_LOW] = "<" + t(l.very_low);
        // The top is one step under the next limit: 3.9 less 0.1 gives "3.0-3.8" in mmol/L.
        text[u][RANGE_LOW] = t(l.very_low) + "-" + t(l.low - l.step);
        text[u][RANGE_IN] = t(l.low) + "-" + t(l.high);
        text[u][RANGE_HIGH] = t(l.high + l.step) + "-" + t(l.very_high);
        text[u][RANGE_VERY_HIGH] = ">" + t(l.very_high);
        for (int r = 0; r < RANGES; r++)
            labels[u][r] = text[u][r].c_str();
    }
    return labels[u];
}

std::string range_words(int range, bool mmol)
{
    const range_limits &l = limits_of(mmol);
    std::string u = std::string(" ") + units_name(mmol);
    if (range == RANGE_VERY_LOW)
        return "below " + limit_text(l.very_low, mmol) + u;
    if (range == RANGE_VERY_HIGH)
        return "above " + limit_text(l.very_high, mmol) + u;
    return range_labels(mmol)[range] + u;
}

const char *const *part_names(void)
{
    static const char *const names[4] = {"Night 00-06", "Morning 06-12", "Afternoon 12-18",
                                         "Evening 18-24"};
    return names;
}

std::string mean_text(const stat_row &s, bool mmol)
{
    return fmt(mmol ? "%.2f" : "%.1f", s.mean);
}

std::string sd_text(const stat_row &s, bool mmol)
{
    // A single reading has no spread, and "-" keeps its sd of 0 from reading as a measured one.
    return s.spread() ? fmt(mmol ? "%.2f" : "%.1f", s.sd) : "-";
}

std::string cv_text(const stat_row &s)
{
    return s.has_cv() ? fmt("%.1f%%", s.cv()) : "-";
}

std::string low_text(const stat_row &s, bool mmol)
{
    return s.lo_high ? "HI" : fmt(mmol ? "%.1f" : "%.0f", s.lo);
}

std::string high_text(const stat_row &s, bool mmol)
{
    // One HI reading is enough here, while low_text writes HI only when every counted reading is
    // HI.
    return s.hi_high ? "HI" : fmt(mmol ? "%.1f" : "%.0f", s.hi);
}

std::string share_text(const stat_row &s, int range)
{
    // Each share is rounded by itself, so a row need not add up to 100: three readings in three
    // ranges print 33.3% each.
    return fmt("%.1f%%", s.share(range));
}
