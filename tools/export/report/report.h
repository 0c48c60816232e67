// report.h - the report for the clinic: pages drawn with cairo, text laid out with
// pango, one drawing code for a PDF of every page and an SVG or PNG of one page.
#pragma once
#include <string>

#include "export.h"

enum { REPORT_PDF, REPORT_SVG, REPORT_PNG };
// The kind of report a file name asks for by its extension (any case); -1 none.
int report_kind(const char *path);

// Writes the report of d's readings into out, as o asks (units, paper, page). Returns 0,
// or -1 with the reason in err.
int write_report(const export_opts &o, const export_data &d, out_file *out, std::string *err);

// Where the layout puts things, in points from the page's top left corner (a PNG has
// REPORT_PNG_SCALE pixels a point). Tests find the bar's segments, the dots and the band
// by them.
constexpr double REPORT_PNG_SCALE = 2.0;
struct report_geometry {
    double page_w, page_h;
    double bar_x, bar_y, bar_w, bar_h;      // the summary's stacked bar, its top left
    double plot_x, plot_y, plot_w, plot_h;  // the time-of-day plot's area
    double legend_x;                        // the bar's legend: its left, the range's
                                            // rows one fifth of the bar apart
    double key_x, key_y;                    // the plot's key, its top left
};
report_geometry report_layout(int paper);
// The value at the top of the plots, in the report's units: 400 mg/dL (22.2 mmol/L), or
// 600 (33.3) when a reading with a number lies above 400.
double plot_top(bool mmol, double highest_number);
