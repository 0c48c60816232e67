// report_draw.h - what the report's pages share: the drawing context, the days of each
// group, the logbook's rows, text through pango, the colours of the ranges.
#pragma once
#include <cairo.h>
#include <pango/pangocairo.h>
#include <string>
#include <unordered_map>
#include <vector>

#include "figures.h"
#include "report.h"

enum { PAGE_EMPTY, PAGE_SUMMARY, PAGE_LOWS, PAGE_TIME_OF_DAY, PAGE_PERIOD, PAGE_DAYS,
       PAGE_LOGBOOK };
struct report_page { int kind, group, index; };

// The readings of one calendar day: positions [from, to) in group_figures::readings.
struct day_run { long day; uint32_t from, to; };

// One row of the logbook: a day's readings in its four columns, or a part of them when
// they do not fit on one page (cont: the day's row goes on from the page before). Made
// for the page being drawn, from where the page begins.
struct log_row {
    size_t run;                     // index in report_group::days
    std::vector<uint32_t> col[4];   // reading indices (export_data::readings)
    double height;
    bool cont;
};
// Where a logbook page begins: its first day and how many of that day's readings of each
// column earlier pages hold.
struct log_start {
    size_t run;
    uint32_t at[4];
};

struct report_group {
    double top = 400;               // the plots' top value
    std::vector<day_run> days;
    long first_day = 0, last_day = 0;
    std::vector<log_start> log_pages;
    std::vector<uint32_t> lows;     // positions in group_figures::readings below the low limit
    int lows_pages = 1;
};

// A text laid out: its layout, size, and, once asked for, its glyphs as put_text shows
// them in a batch (per run: the font, the glyphs from the text's top left, the text and
// a glyph to each character).
struct laid_run {
    cairo_scaled_font_t *font;      // held by the layout's font
    std::vector<cairo_glyph_t> glyphs;
    std::string utf8;
    std::vector<cairo_text_cluster_t> clusters;
};
struct laid_text {
    PangoLayout *layout;
    int w, h;                       // pango units
    int plain = -1;                 // its glyphs one to a character: 1, else 0; -1 not known
    std::vector<laid_run> runs;
};

// Texts of one font gathered to be shown with one call (see text_batch_begin).
struct text_batch {
    cairo_scaled_font_t *font;
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
};

// A text as the layout placed it (for the tests: no two overlap or touch).
struct placed_text {
    double x, y, w, h;
    std::string s;
};

struct report_ctx {
    const export_opts &o;
    const export_data &d;
    report_geometry geo;
    std::vector<group_figures> groups;
    std::vector<report_group> rg;
    cairo_t *cr = nullptr;
    PangoContext *pango = nullptr;  // the layouts' context
    std::unordered_map<std::string, laid_text> layouts;    // texts laid out, by font
    bool batching = false;          // put_text gathers into batches until text_batch_end
    std::vector<text_batch> batches;
    std::vector<placed_text> *placed = nullptr;     // set: each text put is noted there
    int parts = 0;                  // > 0: the texts put are parts of one noted as a whole
    report_ctx(const export_opts &opts, const export_data &data) : o(opts), d(data) {}
};

// Layout constants shared by the pages.
constexpr double MARGIN = 40;
constexpr double FOOTER_H = 46;     // the footer's band at the page's foot
constexpr double WEEK_H = 92;       // a row of the day grid
constexpr double LOG_HEAD_H = 18;   // the logbook's header row
constexpr double LOG_LINE = 10.5, LOG_NOTE = 8.5;   // an entry's line, its note's line

// The days, the plots' top, the lows and where the logbook's pages begin, of every group.
void prepare_report(report_ctx &c);
// Where the logbook's pages of a group begin.
void plan_logbook(report_ctx &c, size_t group);
// The rows of one logbook page.
std::vector<log_row> logbook_rows(const report_ctx &c, size_t group, int page);
int day_grid_pages(const report_ctx &c, const group_figures &g);
int logbook_pages(const report_ctx &c, size_t group);
// Every page of the report, in order; one page drawn (its background, body and footer).
std::vector<report_page> pages_of(const report_ctx &c);
void draw_page(report_ctx &c, const report_page &p, int number, int count);
// The title of a section's page as its outline entry names it.
const char *section_name(int kind);

void draw_empty(report_ctx &c);
void draw_summary(report_ctx &c, size_t group);
void draw_lows(report_ctx &c, size_t group, int page);
void draw_time_of_day(report_ctx &c, size_t group);
void draw_period(report_ctx &c, size_t group);
void draw_days(report_ctx &c, size_t group, int page);
void draw_logbook(report_ctx &c, size_t group, int page);
void draw_footer(report_ctx &c, int group, int number, int count);
// A page's title at its top; returns the y below it. A label in grey and its value.
double page_title(report_ctx &c, const std::string &s);
double field(report_ctx &c, double y, const std::string &label, const std::string &value,
             double width);

// The lows of a group and the patterns the fixed rules find (report_lows.cpp).
struct low_figures {
    int n = 0;                      // readings with a number or HI
    int below_low = 0, below_very_low = 0, days_low = 0;
    long lowest = -1;               // position in group_figures::readings of the lowest
    int part_n[4] = {}, part_low[4] = {}, part_very_low[4] = {}, part_days[4] = {};
};
low_figures low_figures_of(const report_ctx &c, size_t group);
// The rules: a part of the day with readings below the low limit on PATTERN_DAYS or more
// different days; a part whose median, from PATTERN_MEDIAN_MIN readings or more, is above
// the target range. One line each, in the order of the parts.
constexpr int PATTERN_DAYS = 3, PATTERN_MEDIAN_MIN = 5;
std::vector<std::string> patterns_of(const report_ctx &c, size_t group, const low_figures &f);
int lows_pages_of(const report_ctx &c, size_t lows);
// "Sat" of a day number; the weekday from Monday (0) to Sunday (6).
const char *weekday_name(long day);
int weekday_of(long day);
// A reading below the low limit (a number, by its own file's units).
bool is_low(const report_ctx &c, const reading &r);
// A reading's time of day "07:04".
std::string clock_text(const reading &r);

// Text at (x, y), its top left (align 0), centre (1) or right end (2) at x; width > 0
// ellipsizes it there (or wraps it, wrap). Returns its height.
enum { ALIGN_LEFT, ALIGN_CENTER, ALIGN_RIGHT };
double put_text(report_ctx &c, double x, double y, const std::string &s, double size,
                bool bold = false, int align = ALIGN_LEFT, double width = 0, bool wrap = false);
double text_width(report_ctx &c, const std::string &s, double size, bool bold = false);
// Between these, the one-line texts put_text is given are gathered and shown at the end,
// in the colour set at the end, one call per font: for many texts of one colour that do
// not overlap (a PDF then holds one text run for them, not one for each, and is far
// quicker to write). The texts' glyphs and places are the ones pango would draw.
void text_batch_begin(report_ctx &c);
void text_batch_end(report_ctx &c);
void free_layouts(report_ctx &c);


void set_rgb(cairo_t *cr, unsigned rgb);
unsigned range_colour(int range);
constexpr unsigned BAND_COLOUR = 0xDCEFDC, INK = 0x202020, GREY = 0x808080, LINE = 0xB0B0B0;

// A reading's value in the group's units; its text as the table writes one ("HI").
double value_of(const report_ctx &c, const group_figures &g, const reading &r);
std::string reading_value_text(const report_ctx &c, const group_figures &g, const reading &r);
// "1993-05-03" of a day number; the day number of a key.
std::string day_text(long day);
long day_of(const char *key);
// Hours since midnight of a key, 0-24.
double hour_of(const char *key);
