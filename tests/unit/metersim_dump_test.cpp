// The meter's dump: header and reading line layouts, erasing, pacing, and the
// default meter's readings.
#include <gtest/gtest.h>

#include "metersim_wire.h"

using metersim::Reading;
using metersim::Scenario;

// Sends "DMP" to a simulated meter and checks the text that comes back: a header line, then a line
// for each reading, newest first in the default meter. A test builds a Scenario, hands it to a
// Wire, and dump() returns what arrived split into lines, so ls[0] is the header and reading i is
// ls[i + 1]. quiet() sets the idle lines ten minutes apart, longer than the longest run here (60
// s), because an idle line inside a dump would upset the line counts. The last test examines the
// default scenario's data without a wire.
static Scenario quiet(Scenario s)
{
    s.idle_line_ms = 600000;
    return s;
}

// The dump's lines: everything that arrives after "DMP" within `us`.
static std::vector<std::string> dump(Wire &w, uint64_t us = 3000000)
{
    w.send("DMP");
    return Wire::lines(w.run(us));
}

static int count_of(const std::string &header)
{
    // The count follows the header's first character. strtol skips blanks before the number and
    // stops at the first character that is not a digit.
    return (int)strtol(header.c_str() + 1, nullptr, 10);
}

TEST(MeterDump, HeaderPositions)
{
    // The optional quote moves units, min and max one column right. The units are six wide in both
    // cases ("MG/DL " has a blank), so mmol leaves min where it was and moves max by one: 70 to
    // 71, or 71 to 72 with the quote.
    const struct { bool mmol, quote; size_t units, min, max; const char *u; } table[] = {
        {false, false, 50, 61, 70, "MG/DL "}, {false, true, 51, 62, 71, "MG/DL "},
        {true, false, 50, 61, 71, "MMOL/L"},  {true, true, 51, 62, 72, "MMOL/L"},
    };
    for (const auto &t : table) {
        Scenario s = quiet(metersim::default_scenario());
        s.mmol = t.mmol;
        s.header_quote = t.quote;
        s.readings.clear();
        s.chk_min = 90;
        s.chk_max = 126;
        Wire w(s);
        std::vector<std::string> ls = dump(w);
        SCOPED_TRACE(std::string(t.u) + (t.quote ? " quoted" : ""));
        ASSERT_EQ(ls.size(), 1u);
        const std::string &h = ls[0];
        EXPECT_TRUE(tail_ok(h)) << h;
        EXPECT_EQ(h.substr(h.size() - 2), "\r\n");
        EXPECT_EQ(count_of(h), 0);
        EXPECT_EQ(h.substr(7, 9), "GLY123456");
        EXPECT_NE(h[30], 'D');
        EXPECT_EQ(h[50] == '"', t.quote);
        EXPECT_EQ(h.substr(t.units, 6), t.u);
        // The scenario holds the limits in mg/dL whatever the units shown. Divided by 18 they give
        // the mmol/L texts: 90 becomes 5.0 and 126 becomes 7.0.
        EXPECT_EQ(h.substr(t.min, 4), t.mmol ? " 5.0" : "  90");
        EXPECT_EQ(h.substr(t.max, 4), t.mmol ? " 7.0" : " 126");
        // Four columns of value and five more characters come before the CR, which puts it at 79
        // in the first row of the table and 81 in the last.
        EXPECT_EQ(h.find('\r'), t.max + 4 + 5) << "the tail follows CHK MAX";
        EXPECT_LE(h.size(), 88u);
    }
}

TEST(MeterDump, DayFirstMeterMarksPosition30)
{
    Scenario s = quiet(metersim::default_scenario());
    s.day_first = true;
    s.readings.clear();
    Wire w(s);
    EXPECT_EQ(dump(w)[0][30], 'D');
}

// Checks one reading line against what it should carry.
static void check_line(const std::string &l, const Reading &r, bool mmol)
{
    // The value field is four columns in mg/dL and five in mmol/L, so the columns after it move
    // right by k.
    const size_t k = mmol ? 1 : 0;
    // Stops here on a wrong length, since the fixed indexes below need the whole line. It leaves
    // only this helper; the calling test goes on.
    ASSERT_EQ(l.size(), mmol ? 52u : 51u) << l;
    EXPECT_TRUE(tail_ok(l)) << l;
    EXPECT_EQ(l.substr(l.size() - 2), "\r\n");
    EXPECT_EQ(l[0], 'P');
    EXPECT_EQ(l[1], ' ');
    EXPECT_EQ(l[2], '"');
    EXPECT_EQ(l.substr(3, 3), r.day);
    EXPECT_EQ(l[6], '"');
    EXPECT_EQ(l.substr(9, 8), r.date);
    EXPECT_EQ(l[17], '"');
    EXPECT_EQ(l.substr(20, 11), r.time);
    EXPECT_EQ(l[31], '"');
    EXPECT_EQ(l[34], r.mark);
    // The number stands right-aligned before the last column, which holds the '?' of a
    // reading that is not valid or a blank; HI stands left-aligned.
    std::string want = r.value;
    // In mg/dL "HI" becomes "HI  ", "120" becomes "120 " and "95?" becomes " 95?". In mmol/L "6.7"
    // becomes " 6.7 ". A value with its last column must fit in 4 + k characters, because the
    // padding is an unsigned subtraction.
    if (want[0] == 'H') want.resize(4 + k, ' ');
    else {
        if (want.back() != '?') want += ' ';
        want.insert(0, 4 + k - want.size(), ' ');
    }
    EXPECT_EQ(l.substr(36, 4 + k), want);
    EXPECT_EQ(l[40 + k], '"');
    EXPECT_EQ(l[43 + k], r.event);
    // The program's own walk: copy up to the next quote, then three on.
    size_t pos = 3;
    // From 3 the closing quotes are found at 6, 17 and 31, so pos goes to 9, 20 and then 34, the
    // mark.
    for (int field = 0; field < 3; field++) pos = l.find('"', pos) + 3;
    EXPECT_EQ(pos, 34u);
    // Starts at column 36, where the value begins, so the quote found is the one that closes the
    // value.
    size_t close = l.find('"', pos + 2);
    EXPECT_EQ(close, 40 + k);
    EXPECT_EQ(close + 3, 43 + k);
}

TEST(MeterDump, ReadingLinesInBothUnits)
{
    Scenario s = quiet(metersim::default_scenario());
    // Covers a plain value, HI, a '?' value and a 'C' mark, with and without an event digit.
    s.readings = {
        {"SUN", " 5/19/96", "08:31:00 AM", "120", ' ', '2'},
        {"SAT", " 5/18/96", "10:05:09 PM", "HI", ' ', ' '},
        {"FRI", " 5/17/96", "12:00:00 PM", "95?", '!', ' '},
        {"THU", " 5/16/96", "07:00:00 AM", "112", 'C', '1'},
    };
    Wire w(s);
    std::vector<std::string> ls = dump(w);
    ASSERT_EQ(ls.size(), 5u);
    EXPECT_EQ(count_of(ls[0]), 4);
    for (size_t i = 0; i < 4; i++) check_line(ls[i + 1], s.readings[i], false);

    Scenario m = s;
    // Reading values are texts in the scenario's own units, so changing the units here means
    // giving new texts. HI reads the same in both and stays. "12.3?" fills the five columns
    // exactly.
    m.mmol = true;
    m.readings[0].value = "6.7";
    m.readings[2].value = "12.3?";
    m.readings[3].value = "6.2";
    Wire wm(m);
    ls = dump(wm);
    ASSERT_EQ(ls.size(), 5u);
    for (size_t i = 0; i < 4; i++) check_line(ls[i + 1], m.readings[i], true);
}

TEST(MeterDump, UnitsAndFormatsChangeTheDump)
{
    Scenario s = quiet(metersim::default_scenario());
    s.readings = {{"SUN", " 5/19/96", "08:31:00 PM", "126", ' ', ' '}};
    Wire w(s);
    // These change units, date order and clock format on a running meter. The stored reading must
    // follow: 126 / 18 = 7.0, 5/19/96 becomes 19.05.96, and 08:31 PM becomes 20:31 with three
    // blanks in place of " PM", so the columns after it stay put.
    w.ask("DMSU1");
    w.ask("DMSD1");
    w.ask("DMST1");
    std::vector<std::string> ls = dump(w);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_EQ(ls[0].substr(50, 6), "MMOL/L");
    EXPECT_EQ(ls[0][30], 'D');
    check_line(ls[1], {"SUN", "19.05.96", "20:31:00   ", "7.0", ' ', ' '}, true);
}

TEST(MeterDump, EraseEmptiesTheDump)
{
    Wire w(quiet(metersim::default_scenario()));
    // Seeing 40 readings first shows that the later zero comes from DMZ and not from an empty
    // scenario.
    EXPECT_EQ(count_of(dump(w)[0]), 40);
    EXPECT_TRUE(tail_ok(w.ask("DMZ")));
    std::vector<std::string> ls = dump(w);
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(count_of(ls[0]), 0);
    EXPECT_TRUE(w.m.state().readings.empty());
}

TEST(MeterDump, PacedAtTheLineRate)
{
    // The slow rate gets fewer readings so that its dump ends within the run: 20 lines of 51 bytes
    // take about 34 s at 300 baud, and 250 lines about 13 s at 9600.
    for (int baud : {9600, 300}) {
        Scenario s = quiet(metersim::default_scenario());
        s.baud = baud;
        metersim::make_readings(s, baud == 300 ? 20 : 250);
        Wire w(s);
        w.send("DMP");
        uint64_t sent = w.now;
        std::vector<Rx> rx = w.run(baud == 300 ? 60000000 : 20000000);
        ASSERT_FALSE(rx.empty());
        // A byte takes ten bit times on the line, about 1042 us at 9600 baud and 33333 us at 300.
        double want = (double)rx.size() * 10.0 / baud * 1e6;
        SCOPED_TRACE(baud);
        EXPECT_NEAR((double)(rx.back().at - sent), want, want * 0.002 + 3000.0);
        EXPECT_EQ(Wire::lines(rx).size(), s.readings.size() + 1);
        // No two bytes closer than a byte's time.
        for (size_t i = 1; i < rx.size(); i++)
            ASSERT_GE(rx[i].at - rx[i - 1].at + 1, (uint64_t)(10e6 / baud)) << i;
    }
}

TEST(MeterDump, FullMeterFitsTheProgramsBuffer)
{
    Scenario s = quiet(metersim::default_scenario());
    metersim::make_readings(s, 250);
    Wire w(s);
    // The comma operator sends the command first and then yields the run's bytes.
    std::vector<Rx> rx = (w.send("DMP"), w.run(20000000));
    std::vector<std::string> ls = Wire::lines(rx);
    ASSERT_EQ(ls.size(), 251u);
    EXPECT_EQ(count_of(ls[0]), 250);
    // 250 mg/dL lines of 51 bytes make 12750, which leaves 349 bytes for the header.
    EXPECT_LE(rx.size(), 13100u - 1);
    for (size_t i = 1; i < ls.size(); i++) ASSERT_TRUE(tail_ok(ls[i])) << i;
}

// Parses " 5/19/96" or "19.05.96" into y, m, d.
static void ymd(const std::string &d, bool day_first, int &y, int &m, int &dd)
{
    // Both formats have their numbers at offsets 0, 3 and 6, and atoi skips the blank in " 5".
    int a = atoi(d.substr(0, 2).c_str()), b = atoi(d.substr(3, 2).c_str());
    int yy = atoi(d.substr(6, 2).c_str());
    // Two-digit years from 90 up belong to the 1900s: 96 is 1996, 05 is 2005.
    y = yy >= 90 ? 1900 + yy : 2000 + yy;
    m = day_first ? b : a;
    dd = day_first ? a : b;
}

TEST(MeterDump, DefaultMeterIsARealisticMonthFirstEnglishMeter)
{
    Scenario s = metersim::default_scenario();
    EXPECT_FALSE(s.mmol);
    EXPECT_FALSE(s.day_first);
    EXPECT_FALSE(s.hour24);
    EXPECT_EQ(s.language, 0);
    ASSERT_GE(s.readings.size(), 35u);
    ASSERT_LE(s.readings.size(), 45u);
    int hi = 0, con = 0, chk = 0;
    time_t prev = 0, first = 0, last = 0;
    for (size_t i = 0; i < s.readings.size(); i++) {
        const Reading &r = s.readings[i];
        SCOPED_TRACE(i);
        int y, m, d;
        ymd(r.date, false, y, m, d);
        EXPECT_EQ(r.day, weekday_of(y, m, d));
        ASSERT_EQ(r.time.size(), 11u);
        EXPECT_TRUE(r.time.substr(8) == " AM" || r.time.substr(8) == " PM");
        struct tm t {};
        t.tm_year = y - 1900; t.tm_mon = m - 1; t.tm_mday = d;
        // The remainder by 12 turns hour 12 into 0 before PM adds its 12: 12 AM is 0, 12 PM is 12,
        // 08 PM is 20.
        t.tm_hour = atoi(r.time.c_str()) % 12 + (r.time[9] == 'P' ? 12 : 0);
        t.tm_min = atoi(r.time.c_str() + 3);
        // timegm reads the fields as UTC, so the machine's time zone cannot disturb the order.
        // Seconds stay zero, so two readings within one minute would count as out of order.
        time_t at = timegm(&t);
        if (i > 0) {
            EXPECT_LT(at, prev) << "newest first";
        }
        prev = at;
        if (i == 0) first = at;
        last = at;
        // HI has no number: atoi would give 0 and fail the range. The skip comes after prev and
        // last are set, so HI still counts in the order and the span.
        if (r.value == "HI") { hi++; continue; }
        int v = atoi(r.value.c_str());
        EXPECT_GE(v, 40);
        EXPECT_LE(v, 400);
        con += r.mark == 'C';
        chk += r.mark == '!';
    }
    EXPECT_EQ(hi, 1);
    EXPECT_EQ(con, 1);
    EXPECT_EQ(chk, 1);
    // Readings run newest first, so first is the later time and the difference is positive.
    double days = difftime(first, last) / 86400.0;
    EXPECT_GT(days, 50.0);
    EXPECT_LT(days, 70.0);
}
