// The report for the clinic: which pages it has, the surfaces (PDF, SVG, PNG) and the
// PDF's outline and metadata. The pages themselves are drawn in the other report_*.cpp.
#include "report.h"

#include <cairo-pdf.h>
#include <cairo-svg.h>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <strings.h>

#include "fields.h"
#include "report_draw.h"

// The name needs at least one character before the extension: "a.pdf" is a PDF, ".pdf" alone gives
// -1, as does a null path.
int report_kind(const char *path)
{
    if (!path)
        return -1;
    size_t n = strlen(path);
    auto ends = [&](const char *ext) { return n > 4 && strcasecmp(path + n - 4, ext) == 0; };
    return ends(".pdf") ? REPORT_PDF : ends(".svg") ? REPORT_SVG : ends(".png") ? REPORT_PNG : -1;
}

// Sizes are in points, and any paper but Letter gets A4. The plot takes what the margins leave: on
// A4 it is 595.28 - 80 - 40 = 475.28 wide and 841.89 - 104 - 190 = 547.89 high, which puts the key
// at y 697.89.
report_geometry report_layout(int paper)
{
    report_geometry g;
    g.page_w = paper == PAPER_LETTER ? 612.0 : 595.28;
    g.page_h = paper == PAPER_LETTER ? 792.0 : 841.89;
    g.bar_x = 60;
    g.bar_y = 340;
    g.bar_w = 44;
    g.bar_h = 200;
    g.plot_x = 80;
    g.plot_y = 104;
    g.plot_w = g.page_w - g.plot_x - 40;
    g.plot_h = g.page_h - g.plot_y - 190;
    g.legend_x = g.bar_x + g.bar_w + 16;
    g.key_x = g.plot_x;
    g.key_y = g.plot_y + g.plot_h + 46;     // below the hours, the counts, "time of day"
    return g;
}

double plot_top(bool mmol, double highest_number)
{
    // highest_number is in the report's units, so the limit is converted too, unrounded. The 1e-9
    // keeps a reading of exactly 400 on the low scale despite floating-point error; 401 mg/dL
    // gives 600.
    double limit = mmol ? 400 / MG_PER_MMOL : 400;
    bool tall = highest_number > limit + 1e-9;
    if (mmol)
        return tall ? 33.3 : 22.2;
    return tall ? 600 : 400;
}

// Needs c.rg filled by prepare_report, with one entry for each group at the same index. The order
// made here sets the page numbers, the outline and what --page selects.
std::vector<report_page> pages_of(const report_ctx &c)
{
    std::vector<report_page> pages;
    if (c.groups.empty()) {
        // Group -1 stands for no group; draw_page must not use it as an index, so this kind has
        // its own drawing function.
        pages.push_back({PAGE_EMPTY, -1, 0});
        return pages;
    }
    // Per patient's meter: the summary, the lows, the time of day, the period, then the
    // day grid and the logbook, as many pages as they need.
    for (int g = 0; g < (int)c.groups.size(); g++) {
        pages.push_back({PAGE_SUMMARY, g, 0});
        for (int k = 0; k < c.rg[(size_t)g].lows_pages; k++)
            pages.push_back({PAGE_LOWS, g, k});
        pages.push_back({PAGE_TIME_OF_DAY, g, 0});
        pages.push_back({PAGE_PERIOD, g, 0});
        int grid = day_grid_pages(c, c.groups[(size_t)g]);
        for (int k = 0; k < grid; k++)
            pages.push_back({PAGE_DAYS, g, k});
        int log = logbook_pages(c, (size_t)g);
        for (int k = 0; k < log; k++)
            pages.push_back({PAGE_LOGBOOK, g, k});
    }
    return pages;
}

const char *section_name(int kind)
{
    switch (kind) {
    case PAGE_SUMMARY:     return "Summary";
    case PAGE_LOWS:        return "Lows";
    case PAGE_TIME_OF_DAY: return "Readings by time of day";
    case PAGE_PERIOD:      return "Over the period";
    case PAGE_DAYS:        return "Day by day";
    case PAGE_LOGBOOK:     return "Logbook";
    }
    // PAGE_EMPTY ends up here.
    return "No readings";
}

void draw_page(report_ctx &c, const report_page &p, int number, int count)
{
    cairo_t *cr = c.cr;
    cairo_save(cr);
    // An RGB24 image starts out black, so the page is painted white first. The save and restore
    // keep white from staying the current colour.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    cairo_restore(cr);
    switch (p.kind) {
    case PAGE_EMPTY:       draw_empty(c); break;
    case PAGE_SUMMARY:     draw_summary(c, (size_t)p.group); break;
    case PAGE_LOWS:        draw_lows(c, (size_t)p.group, p.index); break;
    case PAGE_TIME_OF_DAY: draw_time_of_day(c, (size_t)p.group); break;
    case PAGE_PERIOD:      draw_period(c, (size_t)p.group); break;
    case PAGE_DAYS:        draw_days(c, (size_t)p.group, p.index); break;
    case PAGE_LOGBOOK:     draw_logbook(c, (size_t)p.group, p.index); break;
    }
    draw_footer(c, p.group, number, count);
}

// The PDF's outline: a bookmark to the first page of each section (under a bookmark for
// each patient's meter when the report has more than one), and its title, subject and
// dates.
static void outline_and_metadata(report_ctx &c, cairo_surface_t *s,
                                 const std::vector<report_page> &pages)
{
    std::string title = "GLYMARK readings report", subject;
    // A patient is named in the title only when the report has a single group; the subject names
    // each one.
    if (c.groups.size() == 1)
        title += ": " + patient_name(c.groups[0]);
    for (const group_figures &g : c.groups)
        subject += (subject.empty() ? "" : "; ") + std::string("Blood glucose readings of ") +
                   patient_name(g) + ", meter " + g.serial + ", " + iso_date(g.first) +
                   " to " + iso_date(g.last);
    if (subject.empty())
        subject = "Blood glucose readings: none in the period";
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_TITLE, title.c_str());
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_SUBJECT, subject.c_str());
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATOR, "glymark-export");
    // The creation date: now, or SOURCE_DATE_EPOCH's when set (a build that must give
    // the same file twice).
    time_t now = time(nullptr);
    const char *epoch = getenv("SOURCE_DATE_EPOCH");
    // A variable that is set but empty counts as not set. The time is broken down as UTC, which
    // the Z in the date text promises.
    if (epoch && *epoch)
        now = (time_t)strtoll(epoch, nullptr, 10);
    struct tm t;
    gmtime_r(&now, &t);
    char date[32];
    strftime(date, sizeof date, "%Y-%m-%dT%H:%M:%SZ", &t);
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_CREATE_DATE, date);
    cairo_pdf_surface_set_metadata(s, CAIRO_PDF_METADATA_MOD_DATE, date);

    // -2 is no page's group, not even the empty page's -1, so the first page always gets a
    // bookmark.
    int parent = CAIRO_PDF_OUTLINE_ROOT, group = -2, kind = -1;
    for (size_t i = 0; i < pages.size(); i++) {
        const report_page &p = pages[i];
        // Links count pages from 1 and are made before any page is drawn, so write_report must
        // draw the pages in this same order.
        std::string link = "page=" + std::to_string(i + 1);
        // With one group or none, parent stays the root and the sections are top-level entries.
        // This also keeps the empty page's -1 from being used as an index.
        if (p.group != group && c.groups.size() > 1) {
            const group_figures &g = c.groups[(size_t)p.group];
            std::string name = patient_name(g) + ", meter " + g.serial;
            parent = cairo_pdf_surface_add_outline(s, CAIRO_PDF_OUTLINE_ROOT, name.c_str(),
                                                   link.c_str(), CAIRO_PDF_OUTLINE_FLAG_OPEN);
        }
        // Only the first page of a run gets an entry: three logbook pages of one group give one
        // bookmark.
        if (p.group != group || p.kind != kind)
            cairo_pdf_surface_add_outline(s, parent, section_name(p.kind), link.c_str(),
                                          (cairo_pdf_outline_flags_t)0);
        group = p.group;
        kind = p.kind;
    }
}

// out_put gathers text before writing, so a failed write may show only on a later call, or not
// until out_close.
static cairo_status_t put_bytes(void *closure, const unsigned char *data, unsigned int n)
{
    out_file *out = (out_file *)closure;
    out_put(out, (const char *)data, n);
    return out->err ? CAIRO_STATUS_WRITE_ERROR : CAIRO_STATUS_SUCCESS;
}

int write_report(const export_opts &o, const export_data &d, out_file *out, std::string *err)
{
    report_ctx c(o, d);
    c.geo = report_layout(o.paper);
    // The groups come first, then prepare_report works out their days and page starts, which
    // pages_of needs to count pages.
    c.groups = make_groups(o, d);
    prepare_report(c);
    std::vector<report_page> pages = pages_of(c);
    int kind = report_kind(o.out_path);
    int count = (int)pages.size();
    // A page of 0 means none was asked for, and an SVG or PNG then shows page 1. A PDF ignores it
    // and holds them all.
    int only = o.page ? o.page : 1;
    if (kind != REPORT_PDF && only > count) {
        *err = "--page " + std::to_string(only) + ": the report has " + std::to_string(count) +
               (count == 1 ? " page" : " pages");
        return -1;
    }

    double w = c.geo.page_w, h = c.geo.page_h;
    cairo_surface_t *s;
    if (kind == REPORT_PDF) {
        s = cairo_pdf_surface_create_for_stream(put_bytes, out, w, h);
        outline_and_metadata(c, s, pages);
    } else if (kind == REPORT_SVG) {
        s = cairo_svg_surface_create_for_stream(put_bytes, out, w, h);
    } else {
        // Adding 0.5 rounds to whole pixels: A4 at scale 2 is 1190.56 by 1683.78, so 1191 by 1684.
        s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, (int)(w * REPORT_PNG_SCALE + 0.5),
                                       (int)(h * REPORT_PNG_SCALE + 0.5));
    }
    c.cr = cairo_create(s);
    // The drawing code keeps working in points for every kind of output.
    if (kind == REPORT_PNG)
        cairo_scale(c.cr, REPORT_PNG_SCALE, REPORT_PNG_SCALE);
    for (int i = 0; i < count; i++) {
        if (kind != REPORT_PDF && i + 1 != only)
            continue;
        // The number and count are those of the whole report, even when a single page is drawn.
        draw_page(c, pages[(size_t)i], i + 1, count);
        if (kind == REPORT_PDF)
            cairo_show_page(c.cr);
    }
    free_layouts(c);
    // Cairo keeps the first error in the context, so one check covers all the drawing above, but
    // it must be read before the context is destroyed.
    cairo_status_t st = cairo_status(c.cr);
    cairo_destroy(c.cr);
    cairo_surface_flush(s);
    // The PNG is encoded only now, from the finished pixels.
    if (st == CAIRO_STATUS_SUCCESS && kind == REPORT_PNG)
        st = cairo_surface_write_to_png_stream(s, put_bytes, out);
    // Finishing sends the remaining PDF or SVG bytes through put_bytes, so out must still be open,
    // and the surface's status is checked after it to catch a failure there.
    cairo_surface_finish(s);
    if (st == CAIRO_STATUS_SUCCESS)
        st = cairo_surface_status(s);
    cairo_surface_destroy(s);
    if (st != CAIRO_STATUS_SUCCESS) {
        *err = std::string("the report could not be drawn: ") + cairo_status_to_string(st);
        return -1;
    }
    return 0;
}
