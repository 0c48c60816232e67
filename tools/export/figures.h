// figures.h - the figures of the summary and the report, made once: the readings of
// each patient's meter over the period, their mean and spread, their ranges, by time of
// day, and the estimated A1c with what it rests on.
#pragma once
#include <string>
#include <vector>

#include "export.h"

// The consensus' limit of the coefficient of variation, in percent.
constexpr double CV_LIMIT = 36.0;
// Range names: below 54 mg/dL, 54-69, 70-180, 181-250, above 250.
enum { RANGE_VERY_LOW, RANGE_LOW, RANGE_IN, RANGE_HIGH, RANGE_VERY_HIGH, RANGES };

// The limits of the ranges in one units, the one table the summary, the report (its
// band, its lows and patterns) and the workbook read: very low below very_low, low below
// low, in range up to high, high up to very_high, very high above it. step is the units'
// smallest difference (1 mg/dL, 0.1 mmol/L): a range's top is the next one's foot less it.
struct range_limits {
    double very_low, low, high, very_high;
    double step;
    const char *format;                 // a value of these units as the ranges write it
};
constexpr range_limits LIMITS_MG = {54, 70, 180, 250, 1, "%.0f"};
constexpr range_limits LIMITS_MMOL = {3.0, 3.9, 10.0, 13.9, 0.1, "%.1f"};
inline const range_limits &limits_of(bool mmol) { return mmol ? LIMITS_MMOL : LIMITS_MG; }
// The range (RANGE_*) of a value in those units.
int range_of_value(double v, bool mmol);

// The figures of a set of readings (a row of the summary's table).
struct stat_row {
    int n = 0;
    double mean = 0, sd = 0;        // sd when n > 1
    double lo = 0, hi = 0;
    bool lo_high = false, hi_high = false;  // the lowest is HI (all are), the highest is
    int count[RANGES] = {};
    bool spread() const { return n > 1; }
    bool has_cv() const { return n > 1 && mean > 0; }
    double cv() const { return has_cv() ? 100.0 * sd / mean : 0; }
    double share(int range) const { return n ? 100.0 * count[range] / n : 0; }
};

// One patient's meter: its files and readings and their figures.
struct group_figures {
    std::string patient, serial;    // patient "" when no file of the meter names one
    std::vector<int> files;         // indices in export_data::files
    std::vector<uint32_t> readings; // indices in export_data::readings, in time order
    bool mmol = false;              // the units of the figures
    int flagged_out = 0, no_number = 0, highs = 0;
    char first[15] = "", last[15] = "";  // keys of the first and the last reading
    long days = 0;                  // calendar days from the first to the last
    stat_row all, part[4];          // all day; night, morning, afternoon, evening
    bool few = false;               // under 14 days or under 2 readings a day
    double a1c = 0;                 // when all.n > 0
};

// The groups in the order of their first reading. A meter's files are one group by its
// serial number; one that lacks the patient name joins the name the others give (when
// they give one name only).
std::vector<group_figures> make_groups(const export_opts &o, const export_data &d);

// A reading's value in the figures' units (HI counted as the program counts it) and its
// range (RANGE_*) by the limits of its own units.
double value_in(const reading &r, bool file_mmol, bool out_mmol);
int range_of(const reading &r, bool mmol);
// Whether a reading enters the figures: a number or HI.
inline bool counted(const reading &r) { return r.high || r.has_value; }

// Texts both write.
std::string fmt(const char *f, double v);
std::string patient_name(const group_figures &g);     // "(no name)" when none
std::string period_text(const group_figures &g);      // "1993-05-01 to 1993-05-03, 3 days"
std::string a1c_text(const group_figures &g);         // "6.6"
// "from 6 readings over 3 days, 1 HI reading counted as 600 mg/dL; few readings: an
// estimate with wide error"
std::string a1c_basis(const group_figures &g);
std::string hi_value_text(bool mmol);                 // "600" or "33.3"
const char *const *range_labels(bool mmol);           // "<54", "54-69", ...
// A range in words with the units: "below 54 mg/dL", "54-69 mg/dL", "above 250 mg/dL".
std::string range_words(int range, bool mmol);
std::string limit_text(double v, bool mmol);          // "180", "10.0"
const char *const *part_names(void);                  // "Night 00-06", ...
// The text of a figure of a row as the table writes it.
std::string mean_text(const stat_row &s, bool mmol);
std::string sd_text(const stat_row &s, bool mmol);
std::string cv_text(const stat_row &s);
std::string low_text(const stat_row &s, bool mmol);
std::string high_text(const stat_row &s, bool mmol);
std::string share_text(const stat_row &s, int range);
