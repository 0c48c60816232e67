// Scenario files: the shipped ones load as described, round trips keep a meter, and
// faulty files are refused with the line that is wrong.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <unistd.h>

#include "meter.h"

using metersim::Scenario;

// Loads, saves and generates simulated meters through real files and checks both the resulting
// Scenario and the error text. scenarios_dir finds the shipped files relative to this source,
// while TempFile puts a test's own text into a uniquely named file that lives as long as the
// object. Loads that succeed are checked field by field; refused ones are checked by searching
// err. The meter's texts are compared with their padding blanks, so widths count as much as
// digits.
static std::string scenarios_dir(void)
{
    // The path is fixed when the test is compiled: /x/tests/unit/a.cpp gives
    // /x/tools/metersim/scenarios/. The source tree must still be in that place when the test
    // runs.
    std::string f = __FILE__;                      // .../tests/unit/this file
    return f.substr(0, f.rfind("/tests/")) + "/tools/metersim/scenarios/";
}

struct TempFile {
    std::string path;
    explicit TempFile(const std::string &text)
    {
        // mkstemp writes the final name over the six X's, so this has to be a writable array, and
        // path is copied from it after the call.
        char name[] = "/tmp/metersim_scen_XXXXXX";
        int fd = mkstemp(name);
        path = name;
        if (fd >= 0) {
            // A short write clears path, so a test cannot go on with half of its text.
            if (write(fd, text.data(), text.size()) != (ssize_t)text.size()) path.clear();
            close(fd);
        }
    }
    // Runs also when a failed ASSERT returns early from the test, so no file stays behind in /tmp.
    ~TempFile() { unlink(path.c_str()); }
};

TEST(MeterScenario, ShippedScenariosLoad)
{
    // The 250 in full250.txt is its number of readings, but the 300 in slow300.txt is its baud;
    // that file holds 20 readings.
    const struct { const char *file; size_t n; int baud; bool mmol, dmy, h24; } table[] = {
        {"full250.txt", 250, 9600, false, false, false},
        {"slow300.txt", 20, 300, false, false, false},
        {"mmol_dmy_24h.txt", 10, 9600, true, true, true},
        {"empty.txt", 0, 9600, false, false, false},
    };
    for (const auto &t : table) {
        Scenario s;
        std::string err;
        SCOPED_TRACE(t.file);
        ASSERT_TRUE(metersim::load_scenario(scenarios_dir() + t.file, s, err)) << err;
        EXPECT_EQ(s.readings.size(), t.n);
        EXPECT_EQ(s.baud, t.baud);
        EXPECT_EQ(s.mmol, t.mmol);
        EXPECT_EQ(s.day_first, t.dmy);
        EXPECT_EQ(s.hour24, t.h24);
        // Holds for empty.txt too: a meter without readings still has a clock.
        EXPECT_FALSE(s.clock_date.empty());
    }
}

TEST(MeterScenario, ReadingsInTheMetersOwnForms)
{
    TempFile f("units = mmol/L\ndate_format = D.M.Y\ntime_format = 24\nserial = AB1\n"
               "clock = 2001-01-02 03:04:05\n"
               "reading = 1999-12-31 23:59:58 HI ! 4\n"
               "reading = 1999-12-30 08:01:02 5.6? C\n");
    Scenario s;
    std::string err;
    ASSERT_TRUE(metersim::load_scenario(f.path, s, err)) << err;
    // Padded with blanks to nine characters.
    EXPECT_EQ(s.serial, "AB1      ");
    // The day's leading zero becomes a blank while the month keeps its own: 2001-01-02 gives "
    // 2.01.01". The hour is treated like the day, and three blanks fill the 24-hour time to eleven
    // characters.
    EXPECT_EQ(s.clock_date, " 2.01.01");
    EXPECT_EQ(s.clock_time, " 3:04:05   ");
    ASSERT_EQ(s.readings.size(), 2u);
    // The file gives no weekday; it has to be worked out from the date, and 31 December 1999 was a
    // Friday.
    EXPECT_EQ(s.readings[0].day, "FRI");
    EXPECT_EQ(s.readings[0].date, "31.12.99");
    EXPECT_EQ(s.readings[0].time, "23:59:58   ");
    EXPECT_EQ(s.readings[0].value, "HI");
    EXPECT_EQ(s.readings[0].mark, '!');
    EXPECT_EQ(s.readings[0].event, '4');
    // The question mark is part of the value's text. The mark is the separate C after it, and an
    // event left out reads as a blank.
    EXPECT_EQ(s.readings[1].value, "5.6?");
    EXPECT_EQ(s.readings[1].mark, 'C');
    EXPECT_EQ(s.readings[1].event, ' ');
}

TEST(MeterScenario, SaveAndLoadKeepTheMeter)
{
    Scenario a = metersim::default_scenario();
    // The numbers set here all differ, so two keys mixed up in saving or loading would show.
    a.baud = 1200;
    a.language = 5;
    a.strip_code = 16;
    a.dump_pause_after = 3;
    a.dump_pause_ms = 4500;
    a.drop_every = 9;
    a.silent_after = 11;
    a.clock_reply = 24;
    // Reserves a name only; save_scenario then fills the file.
    TempFile f("");
    std::string err;
    ASSERT_TRUE(metersim::save_scenario(f.path, a, err)) << err;
    Scenario b;
    ASSERT_TRUE(metersim::load_scenario(f.path, b, err)) << err;
    EXPECT_EQ(b.baud, 1200);
    EXPECT_EQ(b.language, 5);
    EXPECT_EQ(b.strip_code, 16);
    EXPECT_EQ(b.dump_pause_after, 3);
    EXPECT_EQ(b.dump_pause_ms, 4500);
    EXPECT_EQ(b.drop_every, 9);
    EXPECT_EQ(b.silent_after, 11);
    EXPECT_EQ(b.clock_reply, 24);
    // Not set above, so this also pins the default to the 12-hour form.
    EXPECT_FALSE(b.hour24);
    EXPECT_EQ(b.clock_date, a.clock_date);
    EXPECT_EQ(b.clock_time, a.clock_time);
    // Must stop the test on a mismatch, because the loop indexes both lists by a's size.
    ASSERT_EQ(b.readings.size(), a.readings.size());
    for (size_t i = 0; i < a.readings.size(); i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(b.readings[i].day, a.readings[i].day);
        EXPECT_EQ(b.readings[i].date, a.readings[i].date);
        EXPECT_EQ(b.readings[i].time, a.readings[i].time);
        EXPECT_EQ(b.readings[i].value, a.readings[i].value);
        EXPECT_EQ(b.readings[i].mark, a.readings[i].mark);
        EXPECT_EQ(b.readings[i].event, a.readings[i].event);
    }
}

TEST(MeterScenario, FaultyFilesNameTheirLine)
{
    // Each row gives the line number expected in the message, between colons, and a word that must
    // appear with it. Comment and blank lines count: the bad units after "# fine" are at :2:, and
    // the reading after an empty line is at :3:. Some values lie just past a limit: strip_code 16
    // survives the round trip above, 17 is refused, and February 1996 had 29 days, not 30.
    const struct { const char *text; const char *where; const char *what; } table[] = {
        {"baud = 4800\n", ":1:", "baud"},
        {"# fine\nunits = grams\n", ":2:", "units"},
        {"language = 9\n", ":1:", "language"},
        {"serial = TOOLONG1234\n", ":1:", "serial"},
        {"colour = blue\n", ":1:", "unknown key"},
        {"baud 9600\n", ":1:", "key = value"},
        {"clock = 1996-02-30 10:00:00\n", ":1:", "clock"},
        {"strip_code = 17\n", ":1:", "strip_code"},
        {"reading = 1996-05-19 25:00:00 120\n", ":1:", "reading"},
        {"reading = 1996-05-19 10:00:00 5.6\n", ":1:", "mg/dL"},
        {"units = mmol/L\n\nreading = 1996-05-19 10:00:00 120\n", ":3:", "mmol/L"},
        {"reading = 1996-05-19 10:00:00 120 X\n", ":1:", "mark"},
        {"reading = 1996-05-19 10:00:00 120 - 12\n", ":1:", "event"},
        {"reading = 1996-05-19 10:00:00 12345\n", ":1:", "value"},
        {"generate = 5\nreading = 1996-05-19 10:00:00 120\n", ":2:", "mixed"},
        {"generate = 1000\n", ":1:", "generate"},
        {"clock_reply = 13\n", ":1:", "clock_reply"},
    };
    for (const auto &t : table) {
        // File, scenario and message are new for each row, so nothing from one fault can satisfy
        // the checks of the next.
        TempFile f(t.text);
        Scenario s;
        std::string err;
        SCOPED_TRACE(t.text);
        EXPECT_FALSE(metersim::load_scenario(f.path, s, err));
        EXPECT_NE(err.find(t.where), std::string::npos) << err;
        EXPECT_NE(err.find(t.what), std::string::npos) << err;
    }
    Scenario s;
    std::string err;
    EXPECT_FALSE(metersim::load_scenario("/nonexistent/meter.txt", s, err));
    EXPECT_NE(err.find("cannot be read"), std::string::npos);
}

TEST(MeterScenario, GeneratedReadingsCarryOneOfEachMark)
{
    Scenario s = metersim::default_scenario();
    metersim::make_readings(s, 250);
    ASSERT_EQ(s.readings.size(), 250u);
    int hi = 0, c = 0, bang = 0;
    for (const auto &r : s.readings) {
        hi += r.value == "HI";
        c += r.mark == 'C';
        bang += r.mark == '!';
    }
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(c, 1);
    EXPECT_EQ(bang, 1);
    // Asking for fewer readings replaces the list instead of adding to it: 250 become 2, not 252.
    metersim::make_readings(s, 2);
    EXPECT_EQ(s.readings.size(), 2u);
}
