// glymark-export --nightscout: mbg entries in mg/dL with the time in milliseconds since
// the epoch, mmol/L converted, HI left out with a note, local time or a given offset.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

#include "export_fixture.h"

namespace {

// The tests change TZ, which belongs to the whole process, so the fixture saves it before each
// test and puts it back afterwards.
class ExportNightscout : public ExportTest {
protected:
    std::string old_tz;
    // Kept apart from old_tz because an unset TZ and an empty one are different settings.
    bool had_tz = false;
    void SetUp() override
    {
        ExportTest::SetUp();
        // The value is copied, since the pointer from getenv may no longer be valid once setenv
        // has run.
        if (const char *tz = getenv("TZ")) {
            had_tz = true;
            old_tz = tz;
        }
    }
    void TearDown() override
    {
        if (had_tz)
            setenv("TZ", old_tz.c_str(), 1);
        else
            unsetenv("TZ");
        // The C library holds on to the zone it has read, so it must be told to read TZ again
        // after the change.
        tzset();
        ExportTest::TearDown();
    }
};

TEST_F(ExportNightscout, MmolConvertedToMgdlHiLeftOutWithANote)
{
    // x 18.016, rounded: 5.0 -> 90.08, 12.3 -> 221.6, 3.9 -> 70.26, 13.9 -> 250.4.
    data_file("MM.DAT", HdrSpec{.mmol = true, .day_first = true, .clock12 = false},
              {make_record("19/05/93", "08:31:00", "  ", "HI   "),
               make_record("19/05/93", "08:30:00", "  ", " 13.9"),
               make_record("19/05/93", "08:29:00", "  ", "  3.9", "CHK"),
               make_record("19/05/93", "08:28:00", "  ", " 12.3"),
               make_record("18/05/93", "23:59:59", "  ", "  5.0")});
    ExportRun r = run({"--nightscout", "--utc-offset", "+02:00", "MM.DAT"});
    EXPECT_EQ(r.status, EXIT_DONE);
    EXPECT_EQ(r.notes, (std::vector<std::string>{
        "glymark-export: 1 HI reading left out: above the meter's range, no number to send"}));
    // The milliseconds follow from the offset: 23:59:59 at +02:00 is 21:59:59 UTC, 737762399
    // seconds. The flagged 08:29 reading is left out without a note, unlike the HI one.
    EXPECT_EQ(r.text,
        "[\n"
        "  {\"type\": \"mbg\", \"mbg\": 90, \"date\": 737762399000, \"dateString\": "
        "\"1993-05-18T23:59:59+02:00\", \"device\": \"GLYMARK 123456789\"},\n"
        "  {\"type\": \"mbg\", \"mbg\": 222, \"date\": 737792880000, \"dateString\": "
        "\"1993-05-19T08:28:00+02:00\", \"device\": \"GLYMARK 123456789\"},\n"
        "  {\"type\": \"mbg\", \"mbg\": 250, \"date\": 737793000000, \"dateString\": "
        "\"1993-05-19T08:30:00+02:00\", \"device\": \"GLYMARK 123456789\"}\n"
        "]\n");
    // The flagged 3.9 goes too when asked for: 70.
    ExportRun all = run({"--nightscout", "--include-flagged", "--utc-offset", "+02:00", "MM.DAT"});
    EXPECT_NE(all.text.find("\"mbg\": 70, \"date\": 737792940000"), std::string::npos);
}

TEST_F(ExportNightscout, OffsetsAndTheLocalTimeZone)
{
    // January and May fall on either side of the change to summer time, and year 00 must be read
    // as 2000. The 2000 reading stands last in the file and also comes last in the output, so the
    // entries are ordered by time and not by reversing the file.
    data_file("MG.DAT", HdrSpec{},
              {make_record("05/19/93", "08:31:00", "AM", " 120"),
               make_record("01/19/93", "08:31:00", "AM", " 110"),
               make_record("01/01/00", "12:00:00", "AM", " 100")});
    // A null offset means the option is not given. The first case sets a zone as well, to show
    // that the offset wins: 08:31 at -05:30 is 14:01 UTC, 19800 seconds after the 727432260 of the
    // UTC case. In a TZ string the sign is reversed, so CET-1 is one hour ahead of UTC.
    struct { const char *tz, *offset; std::vector<std::string> want; } cases[] = {
        {"UTC0", "-05:30",
         {"\"date\": 727452060000, \"dateString\": \"1993-01-19T08:31:00-05:30\"",
          "\"date\": 737820060000, \"dateString\": \"1993-05-19T08:31:00-05:30\"",
          "\"date\": 946704600000, \"dateString\": \"2000-01-01T00:00:00-05:30\""}},
        // Without an offset the zone of the machine decides, summer time included.
        {"CET-1CEST,M3.5.0,M10.5.0/3", nullptr,
         {"\"date\": 727428660000, \"dateString\": \"1993-01-19T08:31:00+01:00\"",
          "\"date\": 737793060000, \"dateString\": \"1993-05-19T08:31:00+02:00\"",
          "\"date\": 946681200000, \"dateString\": \"2000-01-01T00:00:00+01:00\""}},
        {"UTC0", nullptr,
         {"\"date\": 727432260000, \"dateString\": \"1993-01-19T08:31:00+00:00\"",
          "\"date\": 737800260000, \"dateString\": \"1993-05-19T08:31:00+00:00\"",
          "\"date\": 946684800000, \"dateString\": \"2000-01-01T00:00:00+00:00\""}},
    };
    for (auto &c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        ExportRun r = c.offset ? run({"--nightscout", "--utc-offset", c.offset, "MG.DAT"})
                               : run({"--nightscout", "MG.DAT"});
        EXPECT_EQ(r.status, EXIT_DONE);
        std::vector<std::string> got;
        for (const std::string &l : lines(r.text, "\n")) {
            // The closing quote in the search text keeps it from matching dateString. The piece
            // kept runs up to the device key and so holds both forms of the time.
            size_t at = l.find("\"date\": ");
            if (at != std::string::npos)
                got.push_back(l.substr(at, l.find(", \"device\"") - at));
        }
        EXPECT_EQ(got, c.want);
        EXPECT_TRUE(r.notes.empty());
    }
}

// 2000-04-02 02:30 did not happen where the clocks went from 02:00 to 03:00 that night:
// the instant sent and the time written are one and the same, 03:30 summer time.
TEST_F(ExportNightscout, ATimeSkippedBySummerTimeIsOneInstant)
{
    data_file("MG.DAT", HdrSpec{}, {make_record("04/02/00", "02:30:00", "AM", " 120")});
    // The rule M4.1.0 starts summer time on the first Sunday of April, which in 2000 was the 2nd.
    setenv("TZ", "EST5EDT,M4.1.0,M10.5.0", 1);
    tzset();
    ExportRun r = run({"--nightscout", "MG.DAT"});
    // 02:30 counted at the winter offset of -05:00 is 07:30 UTC, or 954660600 seconds, and that
    // instant is 03:30 at -04:00. A dateString of 02:30 would disagree with the number beside it.
    EXPECT_NE(r.text.find("\"date\": 954660600000, \"dateString\": \"2000-04-02T03:30:00-04:00\""),
              std::string::npos) << r.text;
}

TEST_F(ExportNightscout, NoReadingsGiveAnEmptyArray)
{
    data_file("E.DAT", HdrSpec{}, {});
    ExportRun r = run({"--nightscout", "E.DAT"});
    // The brackets stand together on one line, unlike the array with entries, and a file without
    // records is no error.
    EXPECT_EQ(r.text, "[]\n");
    EXPECT_EQ(r.status, EXIT_DONE);
}

}  // namespace
