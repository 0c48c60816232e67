// The summary a clinic asks for: per patient and meter, the readings that count over
// the period, their mean and spread, how often low or high, by time of day, and the
// estimated A1c with what it rests on.
#include <cstdio>

#include "fields.h"
#include "figures.h"

namespace {

// Field widths by column: six figures from the count to the highest, then one share per range.
// row() indexes this by cell position, so a row can hold at most eleven cells, and RANGES at most
// five.
const int WIDTHS[] = {9, 8, 8, 8, 8, 8, 8, 8, 9, 10, 8};

// The label is padded on the right to 16 characters and the cells on the left to their widths. A
// text longer than its width is not cut to it but pushes the later columns right.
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

std::string line_of(const char *label, const stat_row &s, bool mmol)
{
    if (s.n == 0) {
        std::string line = row(label, {"0"});
        // row() ends its text with a newline, so the words go in one place before the end to stay
        // on the same line.
        return line.insert(line.size() - 1, "  no readings");
    }
    std::vector<std::string> cols = {std::to_string(s.n), mean_text(s, mmol), sd_text(s, mmol),
                                     cv_text(s), low_text(s, mmol), high_text(s, mmol)};
    // The shares follow the six figures in the order in which group_text() adds the range labels
    // to the heading; the two must change together.
    for (int r = 0; r < RANGES; r++)
        cols.push_back(share_text(s, r));
    return row(label, cols);
}

std::string group_text(const export_opts &o, const export_data &d, const group_figures &g)
{
    std::string files;
    for (int f : g.files)
        files += (files.empty() ? "" : ", ") + term_safe(utf8_clean(d.files[(size_t)f].path));
    bool mmol = g.mmol;
    std::string out;
    out += "Patient:        " + patient_name(g) + "\n";
    out += "Meter:          serial number " + g.serial + "\n";
    out += "Files:          " + files + "\n";
    out += "Period:         " + period_text(g) + "\n";
    // Both operands are made double so that the fraction survives: 45 readings over 14 days give
    // 3.2, not 3.
    out += "Readings:       " + std::to_string(g.all.n) + ", " +
           fmt("%.1f", (double)g.all.n / (double)g.days) + " per day\n";
    if (o.include_flagged)
        out += "Flagged:        included (CHK, CON, INV)\n";
    else
        out += "Flagged:        " + std::to_string(g.flagged_out) + " left out (CHK, CON, INV)\n";
    if (g.no_number > 0)
        out += "No number:      " + std::to_string(g.no_number) + " left out\n";
    out += std::string("Units:          ") + units_name(mmol);
    if (g.highs > 0)
        out += "; " + std::to_string(g.highs) + " HI (above the meter's range) counted as " +
               hi_value_text(mmol) + " " + units_name(mmol);
    out += "\n\n";

    std::vector<std::string> head = {"Readings", "Mean", "SD", "CV", "Lowest", "Highest"};
    for (int r = 0; r < RANGES; r++)
        head.push_back(range_labels(mmol)[r]);
    out += row("", head);
    out += line_of("All day", g.all, mmol);
    for (int i = 0; i < 4; i++)
        out += line_of(part_names()[i], g.part[i], mmol);
    // has_cv() is asked before cv() is used. The text names 36% itself, so a change to CV_LIMIT
    // needs the same change here.
    if (g.all.has_cv() && g.all.cv() > CV_LIMIT)
        out += "\nCV:             " + cv_text(g.all) + ", above 36%: glucose varies widely\n";
    // Without readings there is no mean to estimate from. By the printed formula a mean of 154
    // mg/dL gives 200.7 / 28.7, about 7.0%.
    if (g.all.n > 0) {
        out += "\nEstimated A1c:  " + a1c_text(g) +
               " % (an estimate from the mean glucose: (mean mg/dL + 46.7) / 28.7, ADAG)\n";
        out += "A1c basis:      " + a1c_basis(g) + "\n";
    }
    return out;
}

}  // namespace

void write_summary(const export_opts &o, const export_data &d, out_file *out)
{
    std::string head = "GLYMARK readings summary\n";
    // Either bound may be empty, which leaves that side open; the line is left out when both are.
    if (o.from[0] || o.to[0])
        head += "Dates asked:    " + (o.from[0] ? iso_date(o.from) : std::string("the first")) +
                " to " + (o.to[0] ? iso_date(o.to) : std::string("the last")) + "\n";
    out_put(out, head);
    std::vector<group_figures> groups = make_groups(o, d);
    if (groups.empty()) {
        // With no group to carry the count, the flagged readings left out are added up over the
        // files, so that an empty summary still tells of them.
        int flagged = 0;
        for (const dat_file &f : d.files)
            flagged += f.flagged_out;
        out_put(out, "\nNo readings to summarise" +
                         (flagged ? " (" + std::to_string(flagged) + " flagged left out).\n"
                                  : std::string(".\n")));
    }
    for (const group_figures &g : groups)
        out_put(out, "\n" + group_text(o, d, g));
}
