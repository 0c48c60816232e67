// glymark-export --summary: the figures of small fixtures worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "export_fixture.h"

namespace {

// A field's text wrapped onto a line of its own: 16 blanks, then the text.
bool continued(const std::string &l)
{
    return l.size() > 16 && l.find_first_not_of(' ') == 16;
}

// The words of the lines that begin with label, in order: a row of the glucose table
// and its row of the time-in-ranges table, as one. Empty when there is none.
std::vector<std::string> row(const std::string &text, const std::string &label)
{
    std::vector<std::string> words;
    for (const std::string &l : lines(text, "\n")) {
        if (l.rfind("Patient:", 0) == 0 && !words.empty())
            break;                                  // the next patient's block
        if (l.rfind(label, 0) == 0 && !continued(l)) {
            std::istringstream in(l.substr(label.size()));
            for (std::string w; in >> w;)
                words.push_back(w);
        }
    }
    return words;
}

// Unlike row, this compares the whole line, so the blanks that align the values count too.
bool has_line(const std::string &text, const std::string &line)
{
    for (const std::string &l : lines(text, "\n"))
        if (l == line)
            return true;
    return false;
}

using Words = std::vector<std::string>;

class ExportSummary : public ExportTest {};

TEST_F(ExportSummary, FiguresOfASmallFixture)
{
    // mg/dL: 50 (7 AM), 60 (1 PM), 100 (8 AM), 200 (7 PM), 150 (10 AM), 300 (9 PM) over
    // three days, and a CHK reading that is left out. By hand: mean 860 / 6 = 143.33;
    // squares about the mean 45,333.3, over n - 1 = 5: SD 95.22, CV 66.4 %; each range
    // once but 70-180 twice (100 and 150). Morning 50, 100, 150: mean 100, SD 50, CV
    // 50 %. Afternoon 60 alone: no spread. Evening 200, 300: mean 250, SD 70.71, CV
    // 28.3 %. Night: none. A1c (143.33 + 46.7) / 28.7 = 6.62.
    data_file("S.DAT", HdrSpec{},
              {make_record("05/03/93", "09:00:00", "PM", " 300"),
               make_record("05/03/93", "10:00:00", "AM", " 150"),
               make_record("05/02/93", "07:00:00", "PM", " 200"),
               make_record("05/02/93", "08:00:00", "AM", " 100"),
               make_record("05/01/93", "01:00:00", "PM", "  60"),
               make_record("05/01/93", "07:00:00", "AM", "  50"),
               make_record("05/01/93", "06:00:00", "AM", "  40", "CHK")});
    ExportRun r = run({"--summary", "S.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    const std::string &t = r.text;
    EXPECT_EQ(t.rfind("GLYMARK readings summary\n", 0), 0u);
    EXPECT_TRUE(has_line(t, "Patient:        JANE DOE"));
    EXPECT_TRUE(has_line(t, "Meter:          serial number 123456789"));
    EXPECT_TRUE(has_line(t, "Period:         1993-05-01 to 1993-05-03, 3 days"));
    EXPECT_TRUE(has_line(t, "Readings:       6, 2.0 per day"));
    EXPECT_TRUE(has_line(t, "Flagged:        1 left out (CHK, CON, INV)"));
    EXPECT_TRUE(has_line(t, "Units:          mg/dL"));
    EXPECT_EQ(row(t, "  "), (Words{"Readings", "Mean", "SD", "CV", "Lowest", "Highest",
                                   "<54", "54-69", "70-180", "181-250", ">250"}));
    EXPECT_EQ(row(t, "All day"), (Words{"6", "143.3", "95.2", "66.4%", "50", "300", "16.7%",
                                        "16.7%", "33.3%", "16.7%", "16.7%"}));
    EXPECT_EQ(row(t, "Night 00-06"), (Words{"0", "no", "readings", "-", "-", "-", "-", "-"}));
    EXPECT_EQ(row(t, "Morning 06-12"), (Words{"3", "100.0", "50.0", "50.0%", "50", "150",
                                              "33.3%", "0.0%", "66.7%", "0.0%", "0.0%"}));
    EXPECT_EQ(row(t, "Afternoon 12-18"), (Words{"1", "60.0", "-", "-", "60", "60", "0.0%",
                                                "100.0%", "0.0%", "0.0%", "0.0%"}));
    EXPECT_EQ(row(t, "Evening 18-24"), (Words{"2", "250.0", "70.7", "28.3%", "200", "300",
                                              "0.0%", "0.0%", "0.0%", "50.0%", "50.0%"}));
    EXPECT_EQ(row(t, "Estimated A1c:"),
              (Words{"6.6", "%", "(an", "estimate", "from", "the", "mean", "glucose:"}));
    EXPECT_TRUE(has_line(t, std::string(16, ' ') + "(mean mg/dL + 46.7) / 28.7, ADAG)"));

    // With the flagged reading (40 at 6 AM, morning): 7 readings, one more below 54.
    ExportRun all = run({"--summary", "--include-flagged", "S.DAT"});
    EXPECT_TRUE(has_line(all.text, "Flagged:        included (CHK, CON, INV)"));
    EXPECT_EQ(row(all.text, "All day")[0], "7");
    EXPECT_EQ(row(all.text, "All day")[6], "28.6%");
    EXPECT_EQ(row(all.text, "Morning 06-12")[4], "40");
}

TEST_F(ExportSummary, MmolLimitsGiveTheSameRangesInEitherUnits)
{
    // One reading on each side of every limit: 2.9 | 3.0 3.8 | 3.9 10.0 | 10.1 13.9 | 14.0.
    // Mean 61.6 / 8 = 7.70 mmol/L, or 7.70 x 18.016 = 138.7 mg/dL.
    const char *values[] = {" 14.0", " 13.9", " 10.1", " 10.0", "  3.9", "  3.8", "  3.0",
                            "  2.9"};
    std::vector<std::string> recs;
    // Days run down from 20 to 13 May, newest first like the other fixtures. The day keeps two
    // digits, so the date takes eight characters and its terminator, just what date holds.
    for (int i = 0; i < 8; i++) {
        char date[9];
        snprintf(date, sizeof date, "%02d/05/93", 20 - i);
        recs.push_back(make_record(date, "14:00:00", "  ", values[i]));
    }
    data_file("MM.DAT", HdrSpec{.mmol = true, .day_first = true, .clock12 = false}, recs);
    // One value of eight in each outer range and two in each of the three between: 1/8 = 12.5%,
    // 2/8 = 25%.
    const Words shares = {"12.5%", "25.0%", "25.0%", "25.0%", "12.5%"};
    ExportRun mmol = run({"--summary", "MM.DAT"});
    Words all = row(mmol.text, "All day");
    // The iterators below reach to begin() + 6, so a short or missing row has to stop the test
    // here.
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(Words(all.begin() + 6, all.end()), shares);
    EXPECT_EQ(Words(all.begin(), all.begin() + 2), (Words{"8", "7.70"}));
    EXPECT_EQ(all[4] + " " + all[5], "2.9 14.0");
    EXPECT_EQ(row(mmol.text, "  "), (Words{"Readings", "Mean", "SD", "CV", "Lowest", "Highest",
                                           "<3.0", "3.0-3.8", "3.9-10.0", "10.1-13.9", ">13.9"}));
    EXPECT_EQ(row(mmol.text, "Afternoon 12-18")[0], "8");

    // The shares must not change with the units shown. 10.0 converts to 180.16 and 13.9 to 250.42,
    // so testing the unrounded mg/dL values for above 180 and above 250 would push both up a
    // range.
    ExportRun mg = run({"--summary", "--mgdl", "MM.DAT"});
    all = row(mg.text, "All day");
    ASSERT_EQ(all.size(), 11u);
    EXPECT_EQ(Words(all.begin() + 6, all.end()), shares);
    EXPECT_EQ(Words(all.begin(), all.begin() + 2), (Words{"8", "138.7"}));
    EXPECT_EQ(all[4] + " " + all[5], "52 252");          // 2.9 and 14.0 x 18.016, rounded
    EXPECT_TRUE(has_line(mg.text, "Units:          mg/dL"));
}

TEST_F(ExportSummary, HiCountsAsTheProgramCountsItOneBlockPerPatientAndMeter)
{
    data_file("A.DAT", HdrSpec{},
              {make_record("05/02/93", "08:00:00", "AM", "HI  "),
               make_record("05/01/93", "08:00:00", "AM", " 100")});
    HdrSpec other{.name = "JOHN ROE"};
    std::string h = make_header(other);
    // The serial number is written over the finished header, and the file is then put together by
    // hand from header and record. Name and serial number both differ from A.DAT's.
    put_at(h, HDR_SER_NO, "987654321");
    put("B.DAT", h + make_record("05/01/93", "09:00:00", "AM", " 120"));
    ExportRun r = run({"--summary", "--mmol", "A.DAT", "B.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    // A: 100 mg/dL = 5.55 mmol/L and HI as 33.3: mean 19.43.
    EXPECT_EQ(row(r.text, "All day"), (Words{"2", "19.43", "19.62", "101.0%", "5.6", "HI", "0.0%",
                                             "0.0%", "50.0%", "0.0%", "50.0%"}));
    EXPECT_TRUE(has_line(r.text, "Units:          mmol/L; 1 HI (above the meter's range) counted "
                                 "as 33.3 mmol/L"));
    size_t jane = r.text.find("Patient:        JANE DOE"), john = r.text.find("Patient:        JOHN ROE");
    ASSERT_NE(jane, std::string::npos);
    ASSERT_NE(john, std::string::npos);
    EXPECT_LT(jane, john);
    // Searching from john on ties the serial number to the second block.
    EXPECT_NE(r.text.find("Meter:          serial number 987654321", john), std::string::npos);
    // Cut at john because row returns the first "All day", which is JANE DOE's.
    EXPECT_EQ(row(r.text.substr(john), "All day")[1], "6.66");    // 120 / 18.016
}

// A period with nothing to count is not an error: the status is still EXIT_DONE. The whole text is
// compared, so a patient block or a table appearing here would fail the test.
TEST_F(ExportSummary, NothingToSummarise)
{
    data_file("F.DAT", HdrSpec{}, {make_record("05/01/93", "08:00:00", "AM", " 100", "CHK")});
    // The same file twice: its flagged reading is one reading, counted once.
    for (auto args : {std::vector<const char *>{"--summary", "--from", "1993-01-01", "F.DAT"},
                      std::vector<const char *>{"--summary", "--from", "1993-01-01", "F.DAT",
                                                "F.DAT"}}) {
        // The argument count, 4 or 5, tells in a failure whether the file was given once or twice.
        SCOPED_TRACE(args.size());
        ExportRun r = run(args);
        EXPECT_EQ(r.status, EXIT_DONE);
        EXPECT_EQ(r.text, "GLYMARK readings summary\n"
                          "Dates asked:    1993-01-01 to the last\n"
                          "\n"
                          "No readings to summarise (1 flagged left out).\n");
    }
}

// Duplicates have to be removed among the flagged readings as well as among those that count, or
// the number left out would grow with each overlapping file.
TEST_F(ExportSummary, OverlappingFilesCountTheirFlaggedReadingsOnce)
{
    std::vector<std::string> recs = {make_record("05/02/93", "08:00:00", "AM", " 100", "CHK"),
                                     make_record("05/01/93", "08:00:00", "AM", " 120")};
    data_file("A.DAT", HdrSpec{}, recs);
    // Inserted at the front to keep the records newest first.
    recs.insert(recs.begin(), make_record("05/03/93", "08:00:00", "AM", " 130", "CON"));
    data_file("B.DAT", HdrSpec{}, recs);        // A appended to: one new reading, flagged
    ExportRun r = run({"--summary", "A.DAT", "B.DAT"});
    // The CHK of 2 May is in both files and the CON of 3 May in one: 2 flagged readings, where a
    // count per file would give 3. The unflagged 120 is likewise in both and counts as 1 below.
    EXPECT_TRUE(has_line(r.text, "Flagged:        2 left out (CHK, CON, INV)")) << r.text;
    EXPECT_EQ(row(r.text, "All day")[0], "1");
}

TEST_F(ExportSummary, ReadingsWithoutANumberLeaveEveryRowEmpty)
{
    data_file("N.DAT", HdrSpec{}, {make_record("05/01/93", "08:00:00", "AM", " ABC")});
    ExportRun r = run({"--summary", "N.DAT"});
    EXPECT_TRUE(has_line(r.text, "No number:      1 left out"));
    const Words none = {"0", "no", "readings", "-", "-", "-", "-", "-"};
    EXPECT_EQ(row(r.text, "All day"), none);
    EXPECT_EQ(row(r.text, "Morning 06-12"), none);
}

// Every line fits 80 columns, in either units, with the longest texts a summary has:
// a patient name of all 25 characters, many files, HI readings, few readings, a CV above
// the limit, the dates asked; and no figure is lost on the way.
TEST_F(ExportSummary, EveryLineFitsEightyColumns)
{
    HdrSpec h{.name = "MARIA JOSEFINA GONZALEZ Y"};
    std::vector<const char *> files;
    static const char *const names[] = {"GL051996.DAT", "GL061996.DAT", "GL071996.DAT",
                                        "GL081996.DAT", "GL091996.DAT", "GL101996.DAT",
                                        "GL111996.DAT", "GL121996.DAT"};
    for (int i = 0; i < 8; i++) {
        char date[9];
        snprintf(date, sizeof date, "0%d/%02d/96", 1 + i, 10 + i);   // month first
        data_file(names[i], h,
                  {make_record(date, "11:00:00", "PM", "HI  "),
                   make_record(date, "07:00:00", "AM", i % 2 ? " 101" : "  35"),
                   make_record(date, "02:00:00", "PM", " 400", i == 3 ? "CHK" : "")});
        files.push_back(names[i]);
    }
    for (const char *units : {"--mgdl", "--mmol"}) {
        SCOPED_TRACE(units);
        std::vector<const char *> args = {"--summary", units, "--from", "1996-01-01"};
        args.insert(args.end(), files.begin(), files.end());
        ExportRun r = run(args);
        ASSERT_EQ(r.status, EXIT_DONE) << (r.notes.empty() ? "" : r.notes[0]);
        int longest = 0;
        for (const std::string &l : lines(r.text, "\n")) {
            int cols = 0;
            for (unsigned char c : l)
                cols += (c & 0xC0) != 0x80;
            EXPECT_LE(cols, 80) << l;
            longest = std::max(longest, cols);
        }
        EXPECT_GT(longest, 70);                      // the long lines were there to wrap
        // Every file named, every figure of every row, the A1c and its basis.
        for (const char *f : names)
            EXPECT_NE(r.text.find(f), std::string::npos) << f;
        EXPECT_EQ(row(r.text, "All day").size(), 11u);
        EXPECT_EQ(row(r.text, "Evening 18-24").size(), 11u);
        EXPECT_NE(r.text.find("(mean mg/dL + 46.7) / 28.7, ADAG)"), std::string::npos);
        EXPECT_NE(r.text.find("few readings: an estimate with wide error"), std::string::npos)
            << r.text;
    }
}

}  // namespace
