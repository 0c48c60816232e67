// The summary a clinic asks for: per patient and meter, the readings that count over
// the period, their mean and spread, how often low or high, by time of day, and the
// estimated A1c with what it rests on.
#include <cstdio>

#include "fields.h"
#include "figures.h"

namespace {

// Every line fits an 80-column terminal or a printed page: the figures stand in two
// tables (the glucose, then the time in ranges), and a field's text is wrapped under
// itself.
constexpr size_t LINE_MAX = 80, LABEL = 16;

const int GLUCOSE_WIDTHS[] = {9, 8, 8, 8, 8, 8};
const int RANGE_WIDTHS[] = {8, 8, 9, 10, 8};

// Columns a UTF-8 text takes: one a character.
size_t columns(const std::string &s)
{
    size_t n = 0;
    for (unsigned char c : s)
        n += (c & 0xC0) != 0x80;
    return n;
}

// "Label:" padded to the figures' column, then the text, broken at blanks into lines
// of at most 80 columns that go on under the text's first column. A word longer than
// a line (a long file name) stands on a line of its own.
std::string field(const char *label, const std::string &text)
{
    char pad[LABEL + 1];
    snprintf(pad, sizeof pad, "%-*s", (int)LABEL, label);
    std::string out = pad, word;
    if (LABEL + columns(text) <= LINE_MAX) return out + text + "\n";   // as it is
    size_t col = LABEL;
    bool first = true;
    auto put_word = [&] {
        if (word.empty()) return;
        size_t w = columns(word);
        if (!first && col + 1 + w > LINE_MAX) {
            out += "\n" + std::string(LABEL, ' ');
            col = LABEL;
        } else if (!first) {
            out += ' ';
            col++;
        }
        out += word;
        col += w;
        first = false;
        word.clear();
    };
    for (char c : text) {
        if (c == ' ') put_word();
        else word += c;
    }
    put_word();
    return out + "\n";
}

std::string row(const char *label, const std::vector<std::string> &cols, const int *widths)
{
    char s[64];
    snprintf(s, sizeof s, "%-*s", (int)LABEL, label);
    std::string out = s;
    for (size_t i = 0; i < cols.size(); i++) {
        snprintf(s, sizeof s, "%*s", widths[i], cols[i].c_str());
        out += s;
    }
    return out + "\n";
}

std::string glucose_line(const char *label, const stat_row &s, bool mmol)
{
    if (s.n == 0) {
        std::string line = row(label, {"0"}, GLUCOSE_WIDTHS);
        return line.insert(line.size() - 1, "  no readings");
    }
    return row(label, {std::to_string(s.n), mean_text(s, mmol), sd_text(s, mmol), cv_text(s),
                       low_text(s, mmol), high_text(s, mmol)},
               GLUCOSE_WIDTHS);
}

// The shares of a row without readings are no figures at all: "-", as an SD of one.
std::string ranges_line(const char *label, const stat_row &s)
{
    std::vector<std::string> cols;
    for (int r = 0; r < RANGES; r++)
        cols.push_back(s.n == 0 ? "-" : share_text(s, r));
    return row(label, cols, RANGE_WIDTHS);
}

std::string group_text(const export_opts &o, const export_data &d, const group_figures &g)
{
    std::string files;
    for (int f : g.files)
        files += (files.empty() ? "" : ", ") + term_safe(utf8_clean(d.files[(size_t)f].path));
    bool mmol = g.mmol;
    std::string out;
    out += field("Patient:", patient_name(g));
    out += field("Meter:", "serial number " + g.serial);
    out += field("Files:", files);
    out += field("Period:", period_text(g));
    out += field("Readings:", std::to_string(g.all.n) + ", " +
                                  fmt("%.1f", (double)g.all.n / (double)g.days) + " per day");
    if (o.include_flagged)
        out += field("Flagged:", "included (CHK, CON, INV)");
    else
        out += field("Flagged:", std::to_string(g.flagged_out) + " left out (CHK, CON, INV)");
    if (g.no_number > 0)
        out += field("No number:", std::to_string(g.no_number) + " left out");
    std::string units = units_name(mmol);
    if (g.highs > 0)
        units += "; " + std::to_string(g.highs) + " HI (above the meter's range) counted as " +
                 hi_value_text(mmol) + " " + units_name(mmol);
    out += field("Units:", units);
    out += "\n";

    out += row("", {"Readings", "Mean", "SD", "CV", "Lowest", "Highest"}, GLUCOSE_WIDTHS);
    out += glucose_line("All day", g.all, mmol);
    for (int i = 0; i < 4; i++)
        out += glucose_line(part_names()[i], g.part[i], mmol);

    out += "\n" + std::string("Time in ranges (") + units_name(mmol) + ")\n";
    std::vector<std::string> head;
    for (int r = 0; r < RANGES; r++)
        head.push_back(range_labels(mmol)[r]);
    out += row("", head, RANGE_WIDTHS);
    out += ranges_line("All day", g.all);
    for (int i = 0; i < 4; i++)
        out += ranges_line(part_names()[i], g.part[i]);

    if (g.all.has_cv() && g.all.cv() > CV_LIMIT)
        out += "\n" + field("CV:", cv_text(g.all) + ", above 36%: glucose varies widely");
    if (g.all.n > 0) {
        out += "\n" + field("Estimated A1c:", a1c_text(g) +
                                                " % (an estimate from the mean glucose:");
        out += field("", "(mean mg/dL + 46.7) / 28.7, ADAG)");
        out += field("A1c basis:", a1c_basis(g));
    }
    return out;
}

}  // namespace

void write_summary(const export_opts &o, const export_data &d, out_file *out)
{
    std::string head = "GLYMARK readings summary\n";
    if (o.from[0] || o.to[0])
        head += field("Dates asked:", (o.from[0] ? iso_date(o.from) : std::string("the first")) +
                                          " to " +
                                          (o.to[0] ? iso_date(o.to) : std::string("the last")));
    out_put(out, head);
    std::vector<group_figures> groups = make_groups(o, d);
    if (groups.empty()) {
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
