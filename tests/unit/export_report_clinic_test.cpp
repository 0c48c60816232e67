// glymark-export --report as a clinic reads it: the lows counted and listed (against a
// count made here from the readings written, not by the report's code), the logbook's
// weekdays and marks, a day of HI readings alone, the patterns of the fixed rules, the
// PDF's outline and metadata, the same ink in poppler and MuPDF on every page, no text
// of the layout on another, and --days.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "export_fixture.h"
#include "export_pdf.h"
#include "fields.h"
#include "report/report_draw.h"

namespace {

// A reading as the test writes it: May 1993, day d, hh:mm (24 hours), value (0: HI).
struct made { int day, hh, mm, value; std::string note, flag; };

std::string record_of(const made &m)
{
    char date[16], time[16], val[8];
    snprintf(date, sizeof date, "05/%02d/93", m.day);
    int h12 = m.hh % 12 == 0 ? 12 : m.hh % 12;
    snprintf(time, sizeof time, "%02d:%02d:00", h12, m.mm);
    if (m.value)
        snprintf(val, sizeof val, "%4d", m.value);
    else
        snprintf(val, sizeof val, "HI  ");
    return make_record(date, time, m.hh >= 12 ? "PM" : "AM", val,
                       m.flag.empty() ? "   " : m.flag, "   ", m.note);
}

const char *const WEEKDAYS[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
// 1993-05-01 was a Saturday.
const char *weekday_in_may_1993(int day) { return WEEKDAYS[(day - 1 + 5) % 7]; }

class ExportClinic : public ExportTest {
protected:
    // Writes the readings (any order) as one file, newest first.
    void write(const std::string &name, std::vector<made> v)
    {
        std::sort(v.begin(), v.end(), [](const made &a, const made &b) {
            return std::tie(a.day, a.hh, a.mm) > std::tie(b.day, b.hh, b.mm);
        });
        std::vector<std::string> recs;
        for (const made &m : v)
            recs.push_back(record_of(m));
        data_file(name, HdrSpec{}, recs);
    }
    // Three weeks, 1993-05-01 to 1993-05-21: four readings a day, lows on some evenings
    // and mornings, a flagged low (left out), a day of HI readings alone, notes.
    std::vector<made> three_weeks()
    {
        std::vector<made> v;
        for (int d = 1; d <= 21; d++) {
            v.push_back({d, 7, 30, 120 + d, "", ""});
            v.push_back({d, 12, 15, 150 + d % 5, "", ""});
            v.push_back({d, 18, 45, 140 + d, "", ""});
            v.push_back({d, 22, 10, 160, "", ""});
        }
        auto set = [&](int day, int hh, int value, const std::string &note) {
            for (made &m : v)
                if (m.day == day && m.hh == hh)
                    m.value = value, m.note = note;
        };
        set(3, 18, 62, "after run");
        set(6, 18, 51, "");
        set(9, 18, 68, "skipped dinner");
        set(12, 18, 45, "");
        set(5, 7, 69, "");
        set(5, 22, 70, "");            // at the limit: not a low
        set(14, 7, 54, "");            // low, not very low
        set(14, 12, 53, "");           // very low
        v.push_back({17, 3, 5, 40, "", "CHK"});     // flagged: left out
        for (made &m : v)
            if (m.day == 20)
                m.value = 0;            // HI all day
        return v;
    }
};

// The lows as the report must give them, worked out here from the readings written.
struct lows_expected {
    int low = 0, very_low = 0;
    std::set<int> days;
    std::vector<made> list;             // in time order
    made lowest{};
};

lows_expected expected_lows(std::vector<made> v)
{
    std::sort(v.begin(), v.end(), [](const made &a, const made &b) {
        return std::tie(a.day, a.hh, a.mm) < std::tie(b.day, b.hh, b.mm);
    });
    lows_expected e;
    e.lowest.value = 10000;
    for (const made &m : v) {
        if (!m.flag.empty() || m.value == 0)
            continue;
        if (m.value < e.lowest.value)
            e.lowest = m;
        if (m.value >= 70)
            continue;
        e.low++;
        e.very_low += m.value < 54;
        e.days.insert(m.day);
        e.list.push_back(m);
    }
    return e;
}

std::string two(int n)
{
    char s[16];
    snprintf(s, sizeof s, "%02d", n);
    return s;
}

TEST_F(ExportClinic, LowsCountedAndListedAsTheReadingsSay)
{
    std::vector<made> v = three_weeks();
    write("L.DAT", v);
    ASSERT_EQ(run({"--report", "L.pdf", "L.DAT"}).status, EXIT_DONE);
    lows_expected e = expected_lows(v);
    ASSERT_EQ(e.low, 7);                // the fixture's own check: 62 51 68 45 69 54 53
    std::string p = page_text("L.pdf", 2);
    ASSERT_NE(p.find("Lows"), std::string::npos) << p;
    // 21 days: three weeks.
    char want[96];
    snprintf(want, sizeof want, "%d readings, %.1f a week, on %zu days", e.low, e.low / 3.0,
             e.days.size());
    EXPECT_EQ(row_after(p, "Below 70 mg/dL"), words_of(want)) << p;
    snprintf(want, sizeof want, "%d readings, %.1f a week", e.very_low, e.very_low / 3.0);
    EXPECT_EQ(row_after(p, "Below 54 mg/dL"), words_of(want)) << p;
    std::string lowest = std::to_string(e.lowest.value) + " mg/dL on " +
                         weekday_in_may_1993(e.lowest.day) + " 1993-05-" + two(e.lowest.day) +
                         " at " + two(e.lowest.hh) + ":" + two(e.lowest.mm);
    EXPECT_EQ(row_after(p, "Lowest"), words_of(lowest)) << p;
    // Each low in time order, with weekday, date, time, value, how low, note.
    std::vector<std::vector<std::string>> listed;
    for (const std::string &l : lines(p, "\n")) {
        std::vector<std::string> w = words_of(l);
        if (!w.empty() && std::find(std::begin(WEEKDAYS), std::end(WEEKDAYS), w[0]) !=
                              std::end(WEEKDAYS) && w.size() >= 2 && w[1].rfind("1993-", 0) == 0)
            listed.push_back(w);
    }
    ASSERT_EQ(listed.size(), e.list.size()) << p;
    for (size_t i = 0; i < e.list.size(); i++) {
        const made &m = e.list[i];
        std::string line = std::string(weekday_in_may_1993(m.day)) + " 1993-05-" + two(m.day) +
                           " " + two(m.hh) + ":" + two(m.mm) + " " + std::to_string(m.value) +
                           (m.value < 54 ? " very low" : " low") +
                           (m.note.empty() ? "" : " " + m.note);
        EXPECT_EQ(listed[i], words_of(line)) << i;
    }
    // Lows by part of the day: morning 69, 54; afternoon 53; evening 62 51 68 45 on 4 days.
    EXPECT_EQ(row_after(p, "Morning 06-12"), (std::vector<std::string>{"21", "2", "0", "2"}));
    EXPECT_EQ(row_after(p, "Afternoon 12-18"), (std::vector<std::string>{"21", "1", "1", "1"}));
    EXPECT_EQ(row_after(p, "Evening 18-24"), (std::vector<std::string>{"42", "4", "2", "4"}));
    EXPECT_EQ(row_after(p, "Night 00-06"), (std::vector<std::string>{"0", "0", "0", "0"}));

    // In mmol/L the same readings, the limits 3.9 and 3.0.
    ASSERT_EQ(run({"--report", "M.pdf", "--mmol", "L.DAT"}).status, EXIT_DONE);
    std::string m = page_text("M.pdf", 2);
    snprintf(want, sizeof want, "%d readings, %.1f a week, on %zu days", e.low, e.low / 3.0,
             e.days.size());
    EXPECT_EQ(row_after(m, "Below 3.9 mmol/L"), words_of(want)) << m;
}

// The words of a logbook day's row: from the line that begins with its date to the next
// line that begins with a weekday (a column's entries stand one under another).
std::vector<std::string> day_block(const std::string &text, const std::string &label)
{
    std::vector<std::string> out;
    bool in = false;
    for (const std::string &l : lines(text, "\n")) {
        std::vector<std::string> w = words_of(l);
        bool dated = !w.empty() && std::find(std::begin(WEEKDAYS), std::end(WEEKDAYS), w[0]) !=
                                       std::end(WEEKDAYS);
        if (dated && in)
            break;
        if (dated && l.find(label) != std::string::npos) {
            in = true;
            w.erase(w.begin(), w.begin() + 2);
        }
        if (in)
            out.insert(out.end(), w.begin(), w.end());
    }
    return out;
}

TEST_F(ExportClinic, LogbookDatesHaveWeekdaysValuesTheirMarksAndHIDaysSayHI)
{
    std::vector<made> v = three_weeks();
    write("L.DAT", v);
    ASSERT_EQ(run({"--report", "L.pdf", "L.DAT"}).status, EXIT_DONE);
    int n = page_count("L.pdf");
    std::string log, grid;
    for (int k = 1; k <= n; k++) {
        std::string t = page_text("L.pdf", k);
        if (t.find("Logbook") != std::string::npos)
            log += t;
        if (t.find("Day by day") != std::string::npos)
            grid += t;
    }
    ASSERT_FALSE(log.empty());
    // Every day's row begins with its weekday; each value below 70 marked (twice below
    // 54), above 250 and HI marked; the rest not.
    for (int d = 1; d <= 21; d++) {
        std::vector<std::string> row =
            day_block(log, std::string(weekday_in_may_1993(d)) + " 1993-05-" + two(d));
        ASSERT_FALSE(row.empty()) << "day " << d << "\n" << log;
        for (const made &m : v) {
            if (m.day != d || !m.flag.empty())
                continue;
            std::string when = two(m.hh) + ":" + two(m.mm);
            auto at = std::find(row.begin(), row.end(), when);
            ASSERT_TRUE(at != row.end() && at + 1 != row.end()) << when << " day " << d;
            std::string value = m.value ? std::to_string(m.value) : "HI";
            EXPECT_EQ(at[1], value) << when << " day " << d;
            std::string mark = m.value == 0 ? "\u25b2" : m.value < 54 ? "\u25bc\u25bc"
                             : m.value < 70 ? "\u25bc" : "";
            std::string next = at + 2 != row.end() ? at[2] : "";
            if (mark.empty())
                EXPECT_TRUE(next.find_first_of("\xe2") == std::string::npos)
                    << when << " day " << d << " unmarked, not " << next;
            else
                EXPECT_EQ(next, mark) << when << " day " << d;
        }
    }
    // The day grid: the day of HI readings alone says HI, not a mean of 600.
    EXPECT_EQ(row_after(grid, "05-17"),
              (std::vector<std::string>{"mean", "152", "05-18", "mean", "152", "05-19", "mean",
                                        "153", "05-20", "HI", "05-21", "mean", "153"}))
        << grid;
    EXPECT_EQ(grid.find("mean 600"), std::string::npos) << grid;
}

TEST_F(ExportClinic, PatternsFoundByTheRulesAndNoneWhereThereAreNone)
{
    std::vector<made> v = three_weeks();
    write("P.DAT", v);
    ASSERT_EQ(run({"--report", "P.pdf", "P.DAT"}).status, EXIT_DONE);
    std::string p = page_text("P.pdf", 2);
    EXPECT_NE(p.find("Lows in the evening block (18-24) on 4 days (4 readings below 70)"),
              std::string::npos) << p;
    EXPECT_EQ(p.find("Lows in the morning"), std::string::npos) << "2 days only\n" << p;
    EXPECT_EQ(p.find("Median"), std::string::npos) << p;
    EXPECT_NE(p.find("Counts of readings, not advice."), std::string::npos);
    EXPECT_NE(p.find("Readings from a meter; not a diagnosis"), std::string::npos);

    // Lows on two evenings only, and afternoons high: no low pattern, one of the median.
    std::vector<made> w;
    for (int d = 1; d <= 10; d++) {
        w.push_back({d, 8, 0, 110, "", ""});
        w.push_back({d, 14, 0, 200 + d, "", ""});
        w.push_back({d, 19, 0, d <= 2 ? 60 : 150, "", ""});
    }
    write("Q.DAT", w);
    ASSERT_EQ(run({"--report", "Q.pdf", "Q.DAT"}).status, EXIT_DONE);
    std::string q = page_text("Q.pdf", 2);
    EXPECT_EQ(q.find("Lows in the"), std::string::npos) << q;
    // Afternoons 201..210: median (205 + 206) / 2 = 205.5, written 206 (the "%.0f" of
    // 205.5 rounds to even: 206).
    EXPECT_NE(q.find("Median 206 mg/dL in the afternoon block (12-18), above the target range "
                     "(from 10 readings)"), std::string::npos) << q;

    // Nothing of either: the words say so.
    std::vector<made> calm;
    for (int d = 1; d <= 10; d++)
        calm.push_back({d, 8, 0, 110, "", ""});
    write("C.DAT", calm);
    ASSERT_EQ(run({"--report", "C.pdf", "C.DAT"}).status, EXIT_DONE);
    std::string c = page_text("C.pdf", 2);
    EXPECT_NE(c.find("None by these rules."), std::string::npos) << c;
    EXPECT_NE(c.find("No reading below 70 mg/dL in the period."), std::string::npos) << c;
}

TEST_F(ExportClinic, OutlineBookmarksEverySectionAndTheMetadataNamesThePatient)
{
    write("L.DAT", three_weeks());
    setenv("SOURCE_DATE_EPOCH", "736214400", 1);   // 1993-05-01 00:00:00 UTC
    ExportRun r = run({"--report", "L.pdf", "L.DAT"});
    unsetenv("SOURCE_DATE_EPOCH");
    ASSERT_EQ(r.status, EXIT_DONE);
    std::string outline = sh("mutool show L.pdf outline 2>/dev/null");
    // Each bookmark's name, and the title of the page it leads to.
    const char *sections[][2] = {{"Summary", "GLYMARK readings report"}, {"Lows", "Lows"},
                                 {"Readings by time of day", "Readings by time of day"},
                                 {"Over the period", "Over the period"},
                                 {"Day by day", "Day by day"}, {"Logbook", "Logbook"}};
    int n = page_count("L.pdf");
    size_t at = 0;
    int last_page = 0;
    for (const auto &sec : sections) {
        const char *s = sec[0];
        size_t k = outline.find(std::string("\"") + s + "\"", at);
        ASSERT_NE(k, std::string::npos) << s << "\n" << outline;
        size_t pg = outline.find("#page=", k);
        ASSERT_NE(pg, std::string::npos);
        int page = std::stoi(outline.substr(pg + 6));
        EXPECT_GT(page, last_page) << s;
        EXPECT_LE(page, n) << s;
        // The bookmark's page is the section's first.
        EXPECT_NE(page_text("L.pdf", page).find(sec[1]), std::string::npos) << s << " page " << page;
        last_page = page;
        at = k;
    }
    std::string info = sh("pdfinfo -isodates L.pdf");
    EXPECT_NE(info.find("GLYMARK readings report: JANE DOE"), std::string::npos) << info;
    EXPECT_NE(info.find("Blood glucose readings of JANE DOE, meter 123456789, 1993-05-01 to "
                        "1993-05-21"), std::string::npos) << info;
    EXPECT_NE(info.find("CreationDate:    1993-05-01T00:00:00"), std::string::npos) << info;
}

// Dark pixels of a page: what a viewer shows of it.
long ink(const pixmap &m)
{
    long n = 0;
    for (size_t i = 0; i + 2 < m.rgb.size(); i += 3) {
        const unsigned char *p = (const unsigned char *)m.rgb.data() + i;
        n += p[0] + p[1] + p[2] < 3 * 160;
    }
    return n;
}

// Both viewers' renderers show the same ink on every page (a dot that one of them leaves
// out is thousands of pixels on a page of many readings).
TEST_F(ExportClinic, PopplerAndMuPDFShowTheSameInkOnEveryPage)
{
    if (sh("command -v mutool").empty())
        GTEST_SKIP() << "mutool (mupdf-tools) is not installed";
    std::vector<made> v;
    for (int d = 1; d <= 28; d++)
        for (int k = 0; k < 8; k++)
            v.push_back({d, 1 + k * 3, (d * 7 + k * 11) % 60, 50 + (d * 37 + k * 53) % 300,
                         k == 3 ? "note" : "", ""});
    write("I.DAT", v);
    ASSERT_EQ(run({"--report", "I.pdf", "I.DAT"}).status, EXIT_DONE);
    int n = page_count("I.pdf");
    ASSERT_GE(n, 6);
    for (int k = 1; k <= n; k++) {
        long a = ink(render("I.pdf", k, 144)), b = ink(render_mupdf("I.pdf", k, 144));
        ASSERT_GT(a, 0) << "page " << k;
        // Within 4% of each other, and 150 pixels for anti-aliasing at text edges.
        EXPECT_LE(std::labs(a - b), 150 + a / 25) << "page " << k << ": poppler " << a
                                                  << ", MuPDF " << b;
    }
}

// Every text the layout places, on each page: none on another or touching it.
void expect_no_overlap(const std::vector<placed_text> &t, int page)
{
    for (size_t i = 0; i < t.size(); i++)
        for (size_t j = i + 1; j < t.size(); j++) {
            const placed_text &a = t[i], &b = t[j];
            bool apart = a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y;
            EXPECT_TRUE(apart) << "page " << page << ": \"" << a.s << "\" at (" << a.x << ", "
                               << a.y << ", " << a.w << " x " << a.h << ") and \"" << b.s
                               << "\" at (" << b.x << ", " << b.y << ", " << b.w << " x " << b.h
                               << ")";
        }
}

void check_layout(const char *file, bool flagged, bool mmol)
{
    export_opts o;
    o.include_flagged = flagged;
    o.units = mmol ? UNITS_MMOL : UNITS_FILE;
    export_data d;
    read_dat(file, &d);
    select_readings(o, &d);
    report_ctx c(o, d);
    c.geo = report_layout(PAPER_A4);
    c.groups = make_groups(o, d);
    prepare_report(c);
    cairo_surface_t *s = cairo_recording_surface_create(CAIRO_CONTENT_COLOR, nullptr);
    c.cr = cairo_create(s);
    std::vector<report_page> pages = pages_of(c);
    std::vector<placed_text> placed;
    c.placed = &placed;
    for (size_t k = 0; k < pages.size(); k++) {
        placed.clear();
        draw_page(c, pages[k], (int)k + 1, (int)pages.size());
        EXPECT_GT(placed.size(), 3u) << "page " << k + 1;
        expect_no_overlap(placed, (int)k + 1);
        for (const placed_text &t : placed)
            EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.w <= c.geo.page_w &&
                        t.y + t.h <= c.geo.page_h) << "page " << k + 1 << ": " << t.s;
    }
    free_layouts(c);
    cairo_destroy(c.cr);
    cairo_surface_destroy(s);
}

TEST_F(ExportClinic, NoTextOfTheLayoutOnAnother)
{
    // Sparse blocks: one to four readings in some 2-hour blocks, none in others; HI,
    // flagged, long notes, and the three weeks' fixture.
    std::vector<made> sparse = {{1, 1, 0, 55, "a long note here xx", ""}, {1, 3, 10, 250, "", ""},
                                {2, 3, 40, 0, "", ""},   {2, 9, 0, 45, "", "CHK"},
                                {3, 9, 5, 300, "", ""},  {3, 11, 0, 120, "", ""},
                                {4, 15, 0, 65, "", ""},  {4, 23, 59, 400, "note", ""}};
    write("S.DAT", sparse);
    write("L.DAT", three_weeks());
    for (bool flagged : {false, true})
        for (bool mmol : {false, true}) {
            SCOPED_TRACE(std::string(flagged ? "flagged " : "") + (mmol ? "mmol" : "mg"));
            check_layout("S.DAT", flagged, mmol);
            check_layout("L.DAT", flagged, mmol);
        }
}

TEST_F(ExportClinic, DaysKeepsTheLastDaysUpToTheNewestReading)
{
    write("L.DAT", three_weeks());
    ExportRun r = run({"--csv", "--days", "2", "L.DAT"});
    ASSERT_EQ(r.status, EXIT_DONE);
    std::vector<std::string> rows = lines(r.text, "\r\n");
    if (rows.size() < 2)
        rows = lines(r.text, "\n");
    ASSERT_EQ(rows.size(), 1u + 8u) << r.text;      // the header, days 20 and 21
    EXPECT_EQ(rows[1].rfind("1993-05-20T07:30", 0), 0u) << rows[1];
    EXPECT_EQ(rows.back().rfind("1993-05-21T22:10", 0), 0u) << rows.back();
    // Up to --to: the newest reading within it.
    r = run({"--csv", "--days", "1", "--to", "1993-05-10", "L.DAT"});
    rows = lines(r.text, "\r\n");
    if (rows.size() < 2)
        rows = lines(r.text, "\n");
    ASSERT_EQ(rows.size(), 5u) << r.text;
    EXPECT_EQ(rows[1].rfind("1993-05-10", 0), 0u);
    // The summary of the last 7 days; refusals.
    ExportRun s = run({"--summary", "--days", "7", "L.DAT"});
    EXPECT_NE(s.text.find("1993-05-15 to 1993-05-21, 7 days"), std::string::npos) << s.text;
    for (const char *bad : {"0", "-3", "x", ""}) {
        ExportRun b = run({"--csv", "--days", bad, "L.DAT"});
        EXPECT_EQ(b.status, EXIT_USAGE) << bad;
    }
    ExportRun both = run({"--csv", "--days", "3", "--from", "1993-05-01", "L.DAT"});
    EXPECT_EQ(both.status, EXIT_USAGE);
    ASSERT_FALSE(both.notes.empty());
    EXPECT_EQ(both.notes[0], "choose one of --from and --days");
}

}  // namespace
