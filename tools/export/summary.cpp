// The summary a clinic asks for: per patient and meter, the readings that count over
// the period, their mean and spread, how often low or high, by time of day, and the
// estimated A1c.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "fields.h"
#include "readings/stat_text.h"

namespace {

constexpr double MG_PER_MMOL = 18.016;

// One reading as the figures take it: its value in the report's units, its range (0
// below 54 mg/dL, 1 54-69, 2 70-180, 3 181-250, 4 above 250) and whether it is a HI.
struct point { double v; int range; bool high; };

// The range of a reading in its own units. The mmol/L limits 3.0, 3.9, 10.0 and 13.9
// give the same ranges as the mg/dL ones for every value of one decimal.
int range_of(const reading &r, bool mmol)
{
    if (r.high)
        return 4;
    static const int mg[4] = {54, 69, 180, 250}, tenths[4] = {30, 38, 100, 139};
    const int *lim = mmol ? tenths : mg;
    if (r.value < lim[0])
        return 0;
    for (int i = 1; i < 4; i++)
        if (r.value <= lim[i])
            return i;
    return 4;
}

// The value in the report's units: HI counts as the program's statistics count it.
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
    char s[32];
    snprintf(s, sizeof s, f, v);
    return s;
}

// Column texts of a row.
struct figures {
    int n = 0;
    double mean = 0, sd = 0;
    std::vector<std::string> cols;
};

figures figures_of(const std::vector<point> &pts, bool mmol)
{
    figures g;
    g.n = (int)pts.size();
    if (g.n == 0)
        return g;
    double sum = 0;
    for (const point &p : pts)
        sum += p.v;
    g.mean = sum / g.n;
    double sq = 0;
    for (const point &p : pts)
        sq += (p.v - g.mean) * (p.v - g.mean);
    // The sample standard deviation (n - 1): the readings are a sample of the days.
    bool spread = g.n > 1;
    g.sd = spread ? std::sqrt(sq / (g.n - 1)) : 0;

    const char *big = mmol ? "%.2f" : "%.1f", *one = mmol ? "%.1f" : "%.0f";
    double lo = pts[0].v, hi = pts[0].v;
    bool all_high = true, any_high = false;
    int share[5] = {};
    for (const point &p : pts) {
        lo = std::min(lo, p.v);
        hi = std::max(hi, p.v);
        all_high = all_high && p.high;
        any_high = any_high || p.high;
        share[p.range]++;
    }
    g.cols.push_back(std::to_string(g.n));
    g.cols.push_back(fmt(big, g.mean));
    g.cols.push_back(spread ? fmt(big, g.sd) : "-");
    g.cols.push_back(spread && g.mean > 0 ? fmt("%.1f%%", 100.0 * g.sd / g.mean) : "-");
    g.cols.push_back(all_high ? "HI" : fmt(one, lo));
    g.cols.push_back(any_high ? "HI" : fmt(one, hi));
    for (int s : share)
        g.cols.push_back(fmt("%.1f%%", 100.0 * s / g.n));
    return g;
}

const int WIDTHS[] = {9, 8, 8, 8, 8, 8, 8, 8, 9, 10, 8};

std::string row(const char *label, const std::vector<std::string> &cols)
{
    char s[64];
    snprintf(s, sizeof s, "%-16s", label);
    std::string out = s;
    for (size_t i = 0; i < cols.size(); i++) {
        snprintf(s, sizeof s, "%*s", WIDTHS[i], cols[i].c_str());
        out += s;
    }
    return out + "\n";
}

struct block {
    std::string patient, serial;
    std::vector<const reading *> rs;
};

std::string block_text(const export_opts &o, const export_data &d, const block &b)
{
    // The report's units: asked for, else those of the latest reading's file.
    bool mmol = o.units == UNITS_MMOL ||
                (o.units == UNITS_FILE && d.files[(size_t)b.rs.back()->file].mmol);
    std::vector<point> all, part[4];
    int highs = 0, no_number = 0;
    for (const reading *r : b.rs) {
        bool file_mmol = d.files[(size_t)r->file].mmol;
        if (!r->high && !r->has_value) {
            no_number++;
            continue;
        }
        highs += r->high;
        point p = {value_in(*r, file_mmol, mmol), range_of(*r, file_mmol), r->high};
        all.push_back(p);
        part[parts_of(r->key).h / 6].push_back(p);
    }

    std::string files;
    int flagged_out = 0;
    for (const dat_file &f : d.files)
        if (patient_of(f) == b.patient && serial_of(f) == b.serial) {
            files += (files.empty() ? "" : ", ") + utf8_clean(f.path);
            flagged_out += f.flagged_out;
        }
    const char *first = b.rs.front()->key, *last = b.rs.back()->key;
    key_parts a = parts_of(first), z = parts_of(last);
    long days = days_from_civil(z.y, z.mo, z.d) - days_from_civil(a.y, a.mo, a.d) + 1;

    std::string out;
    out += "Patient:        " + (b.patient.empty() ? "(no name)" : b.patient) + "\n";
    out += "Meter:          serial number " + b.serial + "\n";
    out += "Files:          " + files + "\n";
    out += "Period:         " + iso_date(first) + " to " + iso_date(last) + ", " +
           std::to_string(days) + (days == 1 ? " day\n" : " days\n");
    out += "Readings:       " + std::to_string(all.size()) + ", " +
           fmt("%.1f", (double)all.size() / (double)days) + " per day\n";
    if (o.include_flagged)
        out += "Flagged:        included (CHK, CON, INV)\n";
    else
        out += "Flagged:        " + std::to_string(flagged_out) +
               " left out (CHK, CON, INV)\n";
    if (no_number > 0)
        out += "No number:      " + std::to_string(no_number) + " left out\n";
    out += std::string("Units:          ") + units_name(mmol);
    if (highs > 0)
        out += "; " + std::to_string(highs) + " HI (above the meter's range) counted as " +
               (mmol ? fmt("%.1f", HI_MMOL) : std::to_string(HI_MG)) + " " + units_name(mmol);
    out += "\n\n";

    std::vector<std::string> head = {"Readings", "Mean", "SD", "CV", "Lowest", "Highest"};
    for (const char *r : mmol ? std::vector<const char *>{"<3.0", "3.0-3.8", "3.9-10.0",
                                                          "10.1-13.9", ">13.9"}
                              : std::vector<const char *>{"<54", "54-69", "70-180",
                                                          "181-250", ">250"})
        head.push_back(r);
    out += row("", head);
    auto line_of = [](const char *label, const figures &g) {
        std::string line = row(label, g.n ? g.cols : std::vector<std::string>{"0"});
        if (g.n == 0)
            line.insert(line.size() - 1, "  no readings");
        return line;
    };
    figures whole = figures_of(all, mmol);
    out += line_of("All day", whole);
    static const char *const names[4] = {"Night 00-06", "Morning 06-12", "Afternoon 12-18",
                                         "Evening 18-24"};
    for (int i = 0; i < 4; i++)
        out += line_of(names[i], figures_of(part[i], mmol));
    if (whole.n > 0) {
        double mean_mg = mmol ? whole.mean * MG_PER_MMOL : whole.mean;
        out += "\nEstimated A1c:  " + fmt("%.1f", (mean_mg + 46.7) / 28.7) +
               " % (an estimate from the mean glucose: (mean mg/dL + 46.7) / 28.7, ADAG)\n";
    }
    return out;
}

}  // namespace

std::string to_summary(const export_opts &o, const export_data &d)
{
    std::string out = "GLYMARK readings summary\n";
    if (o.from[0] || o.to[0])
        out += "Dates asked:    " + (o.from[0] ? iso_date(o.from) : std::string("the first")) +
               " to " + (o.to[0] ? iso_date(o.to) : std::string("the last")) + "\n";
    // Blocks in the order of their first reading.
    std::vector<block> blocks;
    for (const reading &r : d.readings) {
        const dat_file &f = d.files[(size_t)r.file];
        std::string p = patient_of(f), s = serial_of(f);
        block *b = nullptr;
        for (block &x : blocks)
            if (x.patient == p && x.serial == s)
                b = &x;
        if (!b) {
            blocks.push_back({p, s, {}});
            b = &blocks.back();
        }
        b->rs.push_back(&r);
    }
    if (blocks.empty()) {
        int flagged = 0;
        for (const dat_file &f : d.files)
            flagged += f.flagged_out;
        out += "\nNo readings to summarise";
        out += flagged ? " (" + std::to_string(flagged) + " flagged left out).\n" : ".\n";
    }
    for (const block &b : blocks)
        out += "\n" + block_text(o, d, b);
    return out;
}
