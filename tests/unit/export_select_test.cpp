// Which readings glymark-export writes: the date filter at its edges, the years around
// 2000, and several files merged in time order without duplicates.
#include <gtest/gtest.h>

#include "export_fixture.h"

namespace {

// "date_time value note" of each CSV row.
std::vector<std::string> taken(const ExportRun &r)
{
    std::vector<std::string> v;
    std::vector<std::string> rows = lines(r.text, "\r\n");
    // Row 0 holds the column names, so readings start at 1.
    for (size_t i = 1; i < rows.size(); i++) {
        std::vector<std::string> f;
        size_t at = 0, comma;
        // The text after the last comma is not pushed: a row of ten columns gives f[0] to f[8],
        // enough for the note at f[7]. Quotes get no special treatment, so a note in these
        // fixtures must hold no comma.
        while ((comma = rows[i].find(',', at)) != std::string::npos) {
            f.push_back(rows[i].substr(at, comma - at));
            at = comma + 1;
        }
        // A row "1993-05-01T08:00:00,WED,120,false,..." becomes "1993-05-01T08:00:00 120"; with
        // "true" in f[3] the value is replaced by HI.
        std::string row = f[0] + " " + (f[3] == "true" ? "HI" : f[2]);
        if (!f[7].empty())
            row += " " + f[7];
        v.push_back(row);
    }
    return v;
}

class ExportSelect : public ExportTest {};

TEST_F(ExportSelect, DateFilterAtItsEdges)
{
    // 24-hour and 12-hour clocks, the same instants.
    data_file("H24.DAT", HdrSpec{.clock12 = false},
              {make_record("05/04/93", "00:00:00", "  ", " 104"),
               make_record("05/03/93", "23:59:59", "  ", " 103"),
               make_record("05/01/93", "00:00:00", "  ", " 101"),
               make_record("04/30/93", "23:59:59", "  ", " 100")});
    // 12:00:00 AM is 00:00:00 and 11:59:59 PM is 23:59:59. Values of 200 and up mark this file's
    // rows; as they differ from H24's at the same instant, neither row is dropped as a duplicate
    // of the other.
    data_file("H12.DAT", HdrSpec{},
              {make_record("05/04/93", "12:00:00", "AM", " 204"),
               make_record("05/03/93", "11:59:59", "PM", " 203"),
               make_record("05/01/93", "12:00:00", "AM", " 201"),
               make_record("04/30/93", "11:59:59", "PM", " 200")});
    // Both dates are inclusive: --to 1993-05-03 still takes 23:59:59 of that day, and midnight one
    // second later belongs to 05-04.
    struct { std::vector<const char *> args; std::vector<std::string> want; } cases[] = {
        {{"--from", "1993-05-01", "--to", "1993-05-03"},
         {"1993-05-01T00:00:00 101", "1993-05-01T00:00:00 201",
          "1993-05-03T23:59:59 103", "1993-05-03T23:59:59 203"}},
        {{"--from", "1993-05-04"}, {"1993-05-04T00:00:00 104", "1993-05-04T00:00:00 204"}},
        {{"--to", "1993-04-30"}, {"1993-04-30T23:59:59 100", "1993-04-30T23:59:59 200"}},
        {{"--from", "1993-05-02", "--to", "1993-05-02"}, {}},
        {{"--from", "1993-05-05"}, {}},
    };
    for (auto &c : cases) {
        // A copy, so that c.args keeps just the options for the failure message below, which needs
        // at least two of them in a case.
        std::vector<const char *> args = c.args;
        args.push_back("H24.DAT");
        args.push_back("H12.DAT");
        ExportRun r = run(args);
        EXPECT_EQ(r.status, EXIT_DONE);
        EXPECT_EQ(taken(r), c.want) << c.args[0] << " " << c.args[1];
    }
}

// The two-digit year turns over between 89 and 90: 90 to 99 are 1990 to 1999, while 00 and 89 are
// 2000 and 2089. The fixture has a reading on both sides of that edge and of the turn of the
// century.
TEST_F(ExportSelect, YearsNinetyToNinetyNineComeBeforeTheTwoThousands)
{
    // Newest first as the meter keeps them: 2000 (00), then 1999 (99), then 1990 (90).
    data_file("Y2K.DAT", HdrSpec{},
              {make_record("01/01/89", "12:00:00", "AM", " 189"),
               make_record("01/01/00", "12:00:00", "AM", " 100"),
               make_record("12/31/99", "11:59:59", "PM", " 199"),
               make_record("01/01/90", "12:00:00", "AM", " 190")});
    EXPECT_EQ(taken(run({"Y2K.DAT"})),
              (std::vector<std::string>{"1990-01-01T00:00:00 190", "1999-12-31T23:59:59 199",
                                        "2000-01-01T00:00:00 100", "2089-01-01T00:00:00 189"}));
    EXPECT_EQ(taken(run({"--from", "2000-01-01", "--to", "2000-12-31", "Y2K.DAT"})),
              (std::vector<std::string>{"2000-01-01T00:00:00 100"}));
    // The filter has to compare full years: as bare two digits, 00 and 89 would both come before
    // 99 and be let in.
    EXPECT_EQ(taken(run({"--to", "1999-12-31", "Y2K.DAT"})),
              (std::vector<std::string>{"1990-01-01T00:00:00 190", "1999-12-31T23:59:59 199"}));
}

TEST_F(ExportSelect, OverlappingFilesMergedWithoutDuplicates)
{
    // OLD.DAT, then NEW.DAT saved after an append (days 3-5 again, a note typed on day 4
    // since), and the same meter's day 1 in a day-first file.
    data_file("OLD.DAT", HdrSpec{},
              {make_record("05/05/93", "08:00:00", "AM", " 105"),
               make_record("05/04/93", "08:00:00", "AM", " 104"),
               make_record("05/03/93", "08:00:00", "AM", "HI  "),
               make_record("05/02/93", "08:00:00", "AM", " 102"),
               make_record("05/01/93", "08:00:00", "AM", " 101")});
    // A duplicate has the same time and the same value, so 155 stays beside 105. The note plays no
    // part: day 4 with "late note" is still the twin of OLD.DAT's.
    data_file("NEW.DAT", HdrSpec{},
              {make_record("05/07/93", "08:00:00", "AM", " 107"),
               make_record("05/06/93", "08:00:00", "AM", " 106"),
               make_record("05/05/93", "08:00:00", "AM", " 155"),     // same time, other value
               make_record("05/05/93", "08:00:00", "AM", " 105"),
               make_record("05/04/93", "08:00:00", "AM", " 104", "   ", "   ", "late note"),
               make_record("05/03/93", "08:00:00", "AM", "HI  ")});
    // Day first, 01/05/93 is 1 May, the twin of OLD.DAT's 05/01/93. The three files hold 5 + 6 + 1
    // = 12 records, of which four are repeats, leaving the eight rows of want.
    data_file("DAY.DAT", HdrSpec{.date = "19/05/93", .day_first = true},
              {make_record("01/05/93", "08:00:00", "AM", " 101")});
    const std::vector<std::string> want = {
        "1993-05-01T08:00:00 101", "1993-05-02T08:00:00 102", "1993-05-03T08:00:00 HI",
        "1993-05-04T08:00:00 104", "1993-05-05T08:00:00 105", "1993-05-05T08:00:00 155",
        "1993-05-06T08:00:00 106", "1993-05-07T08:00:00 107"};
    EXPECT_EQ(taken(run({"OLD.DAT", "NEW.DAT", "DAY.DAT"})), want);
    // The first file given keeps its copy: here the one with the note.
    std::vector<std::string> note_first = want;
    // Index 3 is 4 May, the one row whose text depends on the order of the files.
    note_first[3] += " late note";
    EXPECT_EQ(taken(run({"NEW.DAT", "DAY.DAT", "OLD.DAT"})), note_first);
    // The same file twice gives each reading once.
    EXPECT_EQ(taken(run({"OLD.DAT", "OLD.DAT"})),
              std::vector<std::string>(want.begin(), want.begin() + 5));
}

// The flagged copy comes from the file given first, which would normally keep its copy. If
// duplicates were dropped before flagged readings were left out, both copies would be lost and the
// result would be empty.
TEST_F(ExportSelect, AFlaggedTwinDoesNotHideTheReadingThatCounts)
{
    data_file("A.DAT", HdrSpec{}, {make_record("05/01/93", "08:00:00", "AM", " 120", "CHK")});
    data_file("B.DAT", HdrSpec{}, {make_record("05/01/93", "08:00:00", "AM", " 120")});
    ExportRun r = run({"A.DAT", "B.DAT"});
    // The column names and one reading; an assertion, because the next line indexes row 1.
    ASSERT_EQ(lines(r.text, "\r\n").size(), 2u);
    // The empty columns before the name show that B.DAT's unflagged copy was written. WED is not
    // worked out from the date, as 1 May 1993 was a Saturday.
    EXPECT_EQ(lines(r.text, "\r\n")[1], "1993-05-01T08:00:00,WED,120,false,mg/dL,0,,,JANE DOE,123456789");
}

}  // namespace
