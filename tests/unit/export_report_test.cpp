// glymark-export --report: the PDF read back with pdftotext (its figures are the text
// summary's), its pages rendered with pdftoppm and looked at where the layout puts the
// bar, a dot and the band; an empty period; a long period laid out on as many pages as
// it needs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "export_fixture.h"
#include "fields.h"
#include "report/report_draw.h"
#include "export_pdf.h"

namespace {

// Colours within a little of each other (anti-aliasing, colour management).
bool near(unsigned a, unsigned b, int tol = 24)
{
    for (int s : {16, 8, 0})
        if (std::abs((int)(a >> s & 255) - (int)(b >> s & 255)) > tol)
            return false;
    return true;
}

std::string hex(unsigned c)
{
    char s[8];
    snprintf(s, sizeof s, "%06x", c);
    return s;
}

class ExportReport : public ExportTest {
protected:
    // The summary tests' fixture, a note with an accented letter (code page 437) on one.
    void small_fixture()
    {
        data_file("S.DAT", HdrSpec{},
                  {make_record("05/03/93", "09:00:00", "PM", " 300"),
                   make_record("05/03/93", "10:00:00", "AM", " 150", "   ", "   ", "Caf\x82 au lait"),
                   make_record("05/02/93", "07:00:00", "PM", " 200"),
                   make_record("05/02/93", "08:00:00", "AM", " 100"),
                   make_record("05/01/93", "01:00:00", "PM", "  60", "   ", "   ", "=1+1"),
                   make_record("05/01/93", "07:00:00", "AM", "  50"),
                   make_record("05/01/93", "06:00:00", "AM", "  40", "CHK")});
    }
};

TEST_F(ExportReport, SummaryPageHoldsTheFiguresOfTheTextSummary)
{
    small_fixture();
    for (const char *units : {"--mgdl", "--mmol"}) {
        SCOPED_TRACE(units);
        ExportRun text = run({"--summary", units, "S.DAT"});
        ExportRun pdf = run({"--report", "R.pdf", units, "S.DAT"});
        ASSERT_EQ(pdf.status, EXIT_DONE) << (pdf.notes.empty() ? "" : pdf.notes[0]);
        std::string p1 = page_text("R.pdf", 1);
        for (const char *label : {"All day", "Morning 06-12", "Afternoon 12-18", "Evening 18-24"}) {
            std::vector<std::string> want = row_after(text.text, label);
            ASSERT_FALSE(want.empty()) << label;
            EXPECT_EQ(row_after(p1, label), want) << label << "\n" << p1;
        }
        EXPECT_EQ(row_after(p1, "Night 00-06"), (std::vector<std::string>{"0", "no", "readings"}));
        // The A1c and its basis, the CV above the consensus' line.
        std::vector<std::string> a1c = row_after(text.text, "Estimated A1c:");
        ASSERT_FALSE(a1c.empty());
        std::vector<std::string> shown = row_after(p1, "Estimated A1c");
        ASSERT_GE(shown.size(), 2u) << p1;
        EXPECT_EQ(shown[0] + " " + shown[1], a1c[0] + " %");
        EXPECT_NE(p1.find("from 6 readings over 3 days; few readings: an estimate with wide"),
                  std::string::npos) << p1;
        EXPECT_NE(p1.find("66.4% above 36%: glucose varies widely"), std::string::npos) << p1;
        for (const char *s : {"JANE DOE", "123456789", "1993-05-01 to 1993-05-03, 3 days",
                              "6, 2.0 per day", "1 left out (CHK, CON, INV)", "target above 70%",
                              "target under 1%", "target under 4%", "target under 25%",
                              "target under 5%", "33.3%", "16.7%"})
            EXPECT_NE(p1.find(s), std::string::npos) << s << "\n" << p1;
    }
}

TEST_F(ExportReport, EveryPageHasItsFooterAndTheLogbookItsReadingsAndNotes)
{
    small_fixture();
    ASSERT_EQ(run({"--report", "R.pdf", "S.DAT"}).status, EXIT_DONE);
    int n = page_count("R.pdf");
    ASSERT_EQ(n, 6);    // summary, lows, time of day, over the period, day grid, logbook
    for (int k = 1; k <= n; k++) {
        std::string t = page_text("R.pdf", k);
        SCOPED_TRACE(k);
        EXPECT_NE(t.find("page " + std::to_string(k) + " of 6"), std::string::npos) << t;
        EXPECT_NE(t.find("Readings from a meter; not a diagnosis"), std::string::npos);
        EXPECT_NE(t.find("JANE DOE, meter 123456789 | 1993-05-01 to 1993-05-03 | mg/dL"),
                  std::string::npos) << t;
    }
    std::string log = page_text("R.pdf", 6);
    for (const char *s : {"Logbook", "1993-05-01", "1993-05-02", "1993-05-03", "07:00 50",
                          "13:00 60", "08:00 100", "19:00 200", "10:00 150", "21:00 300",
                          "Café au lait", "=1+1"})
        EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
    EXPECT_EQ(log.find("06:00 40"), std::string::npos) << "a flagged reading left out";

    // With --include-flagged it is there with its flag.
    ASSERT_EQ(run({"--report", "F.pdf", "--include-flagged", "S.DAT"}).status, EXIT_DONE);
    EXPECT_NE(page_text("F.pdf", 6).find("06:00 40 \u25bc\u25bc CHK"), std::string::npos)
        << page_text("F.pdf", 6);
}

// The day grid's and the logbook's texts are shown together, many to a call: each must
// still read back as typed, in its place, ligatures, letters of code page 437 and flags
// included.
TEST_F(ExportReport, TextsShownTogetherReadBackAsTypedInTheirPlaces)
{
    data_file("T.DAT", HdrSpec{},
              {make_record("05/03/93", "09:00:00", "PM", " 300", "   ", "   ", "fluffy waffle"),
               make_record("05/03/93", "10:00:00", "AM", " 150", "   ", "   ", "\xE0\xE1 \xC9\xCD\xBB \x9C" "5"),
               make_record("05/02/93", "07:00:00", "PM", " 200", "CHK", "   ", "office"),
               make_record("05/02/93", "08:00:00", "AM", " 100"),
               make_record("05/01/93", "01:00:00", "PM", "  60"),
               make_record("05/01/93", "07:00:00", "AM", "  50")});
    ASSERT_EQ(run({"--report", "T.pdf", "--include-flagged", "T.DAT"}).status, EXIT_DONE);
    ASSERT_EQ(page_count("T.pdf"), 6);
    // The day grid: each day's date, then its mean, on the row of the dates (Saturday,
    // Sunday; Monday the next week).
    std::string grid = page_text("T.pdf", 5);
    EXPECT_EQ(row_after(grid, "05-01"), (std::vector<std::string>{"mean", "55", "05-02", "mean", "150"}));
    EXPECT_EQ(row_after(grid, "05-03"), (std::vector<std::string>{"mean", "225"}));
    // The logbook: a row for each day, the entries in their columns, each note below its
    // entry, the flag after its entry.
    // Each date with its weekday; a value below 70 marked, one above 250 too.
    std::string log = page_text("T.pdf", 6);
    EXPECT_EQ(row_after(log, "Sat 1993-05-01"),
              (std::vector<std::string>{"07:00", "50", "\u25bc\u25bc", "13:00", "60", "\u25bc"}));
    EXPECT_EQ(row_after(log, "Sun 1993-05-02"),
              (std::vector<std::string>{"08:00", "100", "19:00", "200", "CHK"}));
    EXPECT_EQ(row_after(log, "Mon 1993-05-03"),
              (std::vector<std::string>{"10:00", "150", "21:00", "300", "\u25b2"}));
    for (const char *s : {"fluffy waffle", "office", "\u03b1\u00df \u2554\u2550\u2557 \u00a35"})
        EXPECT_NE(log.find(s), std::string::npos) << s << "\n" << log;
    // A note is below its entry: on a later line than the day's row, in the entry's column.
    size_t row = log.find("1993-05-02"), note = log.find("office");
    ASSERT_NE(row, std::string::npos);
    ASSERT_NE(note, std::string::npos);
    size_t row_line = log.rfind('\n', row) + 1, note_line = log.rfind('\n', note) + 1;
    EXPECT_GT(note_line, row_line);
    size_t entry = log.find("19:00", row);
    EXPECT_LT(std::abs((long)(note - note_line) - (long)(entry - row_line)), 3) << log;
}

TEST_F(ExportReport, PixelsOfTheBarTheDotAndTheBand)
{
    small_fixture();
    ASSERT_EQ(run({"--report", "R.pdf", "S.DAT"}).status, EXIT_DONE);
    report_geometry g = report_layout(PAPER_A4);

    // The bar, bottom to top: very low, low 1/6 each, in range 2/6, high, very high 1/6.
    pixmap p1 = render("R.pdf", 1);
    ASSERT_GT(p1.w, 1000);
    const double share[RANGES] = {1 / 6.0, 1 / 6.0, 2 / 6.0, 1 / 6.0, 1 / 6.0};
    double bottom = g.bar_y + g.bar_h, cx = g.bar_x + g.bar_w / 2;
    for (int r = 0; r < RANGES; r++) {
        double h = g.bar_h * share[r];
        for (double f : {0.2, 0.5, 0.8}) {
            unsigned c = p1.at(cx, bottom - h * f);
            EXPECT_TRUE(near(c, range_colour(r))) << "range " << r << " at " << f << ": " << hex(c);
        }
        bottom -= h;
    }
    EXPECT_TRUE(near(p1.at(cx, g.bar_y - 6), 0xFFFFFF));      // nothing above the bar

    // Page 3: the reading of 300 at 21:00 is a dot; the band at 03:00 between 70 and
    // 180; white above it.
    pixmap p2 = render("R.pdf", 3);
    double y0 = g.plot_y + g.plot_h, top = 400;
    auto x_at = [&](double hour) { return g.plot_x + g.plot_w * hour / 24; };
    auto y_at = [&](double v) { return y0 - g.plot_h * v / top; };
    unsigned dot = p2.at(x_at(21), y_at(300));
    EXPECT_TRUE(near(dot, INK, 40)) << hex(dot);
    EXPECT_TRUE(near(p2.at(x_at(21) + 6, y_at(300) - 6), 0xFFFFFF)) << hex(p2.at(x_at(21) + 6, y_at(300) - 6));
    EXPECT_TRUE(near(p2.at(x_at(3), y_at(125)), BAND_COLOUR)) << hex(p2.at(x_at(3), y_at(125)));
    EXPECT_TRUE(near(p2.at(x_at(3), y_at(75)), BAND_COLOUR));
    EXPECT_TRUE(near(p2.at(x_at(3), y_at(240)), 0xFFFFFF));
    EXPECT_TRUE(near(p2.at(x_at(3), y_at(60)), 0xFFFFFF));
}

TEST_F(ExportReport, AnEmptyPeriodIsOnePageThatSaysSo)
{
    small_fixture();
    ExportRun r = run({"--report", "E.pdf", "--from", "1994-01-01", "S.DAT"});
    ASSERT_EQ(r.status, EXIT_DONE);
    ASSERT_EQ(page_count("E.pdf"), 1);
    std::string t = page_text("E.pdf", 1);
    EXPECT_NE(t.find("No readings in the period."), std::string::npos) << t;
    EXPECT_NE(t.find("page 1 of 1"), std::string::npos) << t;
    // An SVG and a PNG of it too.
    EXPECT_EQ(run({"--report", "E.svg", "--from", "1994-01-01", "S.DAT"}).status, EXIT_DONE);
    EXPECT_NE(get("E.svg").find("<svg"), std::string::npos);
    EXPECT_EQ(run({"--report", "E.png", "--from", "1994-01-01", "S.DAT"}).status, EXIT_DONE);
    EXPECT_EQ(get("E.png").substr(1, 3), "PNG");
    ExportRun past = run({"--report", "E.png", "--page", "2", "--from", "1994-01-01", "S.DAT"});
    EXPECT_EQ(past.status, EXIT_BAD_FILE);
    ASSERT_FALSE(past.notes.empty());
    EXPECT_EQ(past.notes.back(), "--page 2: the report has 1 page");
}

TEST_F(ExportReport, ThousandReadingsOverTwoYearsRunToAsManyPagesAsTheyNeed)
{
    // Four files of 250: a reading every 0.73 days, 1993-01-01 to 1994-12-31, and one
    // day that holds 60 morning readings with notes (more than a page's column).
    std::vector<std::string> files;
    long day0 = days_from_civil(1993, 1, 1);
    std::vector<std::string> recs;
    int made = 0;
    auto flush = [&] {
        std::string name = "L" + std::to_string(files.size()) + ".DAT";
        std::vector<std::string> newest_first(recs.rbegin(), recs.rend());
        data_file(name, HdrSpec{}, newest_first);
        files.push_back(name);
        recs.clear();
    };
    for (int i = 0; i < 1000; i++, made++) {
        int y, mo, d;
        bool crowd = i >= 500 && i < 560;
        long day = crowd ? day0 + 365 : day0 + (long)(i * 0.73);
        civil_from_days(day, &y, &mo, &d);
        char date[16], time[16], val[8];
        snprintf(date, sizeof date, "%02d/%02d/%02d", mo, d, y % 100);
        if (crowd)
            snprintf(time, sizeof time, "%02d:%02d:%02d", 6 + (i - 500) / 12, (i - 500) % 12 * 5, 0);
        else
            snprintf(time, sizeof time, "%02d:%02d:00", i % 12 + 1, i % 60);
        snprintf(val, sizeof val, "%4d", 60 + i % 250);
        recs.push_back(make_record(date, time, crowd ? "AM" : i % 2 ? "PM" : "AM", val, "   ",
                                   "   ", crowd ? "note " + std::to_string(i) : ""));
        if (recs.size() == 250)
            flush();
    }
    std::vector<const char *> args = {"--report", "Y.pdf"};
    for (const std::string &f : files)
        args.push_back(f.c_str());
    ExportRun r = run(args);
    ASSERT_EQ(r.status, EXIT_DONE) << (r.notes.empty() ? "" : r.notes[0]);

    // The plan: every reading in exactly one logbook row, no page's rows past its foot,
    // the day grid's pages holding every week.
    export_opts o;
    export_data d;
    for (const std::string &f : files)
        read_dat(f.c_str(), &d);
    select_readings(o, &d);
    ASSERT_EQ(d.readings.size(), 1000u);
    report_ctx c(o, d);
    c.geo = report_layout(PAPER_A4);
    c.groups = make_groups(o, d);
    ASSERT_EQ(c.groups.size(), 1u);
    prepare_report(c);
    const report_group &rg = c.rg[0];
    std::vector<int> seen(d.readings.size());
    double foot = c.geo.page_h - FOOTER_H - 10;
    for (int p = 0; p < logbook_pages(c, 0); p++) {
        double y = MARGIN + 26 + LOG_HEAD_H;
        std::vector<log_row> rows = logbook_rows(c, 0, p);
        EXPECT_FALSE(rows.empty()) << "logbook page " << p;
        for (const log_row &row : rows) {
            y += row.height;
            for (const auto &col : row.col)
                for (uint32_t k : col)
                    seen[k]++;
        }
        EXPECT_LE(y, foot) << "logbook page " << p;
    }
    for (size_t k = 0; k < seen.size(); k++)
        ASSERT_EQ(seen[k], 1) << "reading " << k;
    (void)rg;
    int grid = day_grid_pages(c, c.groups[0]);
    int per_page = (int)((c.geo.page_h - 2 * MARGIN - FOOTER_H - 40) / WEEK_H);
    long weeks = (day_of(c.groups[0].last) - day_of(c.groups[0].first)) / 7 + 1;
    EXPECT_GE((long)grid * per_page, weeks);
    EXPECT_GT(grid, 10);
    int log = logbook_pages(c, 0);
    EXPECT_GT(log, 10);

    // The PDF: that many pages, each numbered, the crowded day continued, the last day
    // on the last page.
    int n = page_count("Y.pdf");
    ASSERT_EQ(n, 3 + rg.lows_pages + grid + log);
    std::string all;
    for (int k = 1; k <= n; k++) {
        std::string t = page_text("Y.pdf", k);
        EXPECT_NE(t.find("page " + std::to_string(k) + " of " + std::to_string(n)), std::string::npos)
            << "page " << k;
        all += t;
    }
    EXPECT_NE(all.find("(continued)"), std::string::npos);
    EXPECT_NE(all.find("note 559"), std::string::npos);
    EXPECT_NE(page_text("Y.pdf", n).find(iso_date(c.groups[0].last)), std::string::npos);
}

}  // namespace
