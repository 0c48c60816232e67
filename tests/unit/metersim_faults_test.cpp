// The meter's faults: each one shows on the wire as it should, and only there.
#include <gtest/gtest.h>

#include "metersim_wire.h"

using metersim::Scenario;

// Sets one fault in a Scenario and checks that the meter's output shows it where expected and is
// otherwise unchanged. Tests start from base(), whose ten readings make an undamaged dump eleven
// lines: ls[0] the header, ls[1] to ls[10] the readings. Its idle lines come ten minutes apart,
// beyond the runs here, so they stay out of the dump; the silence tests shorten that to 100 ms so
// that an idle line would show. Timing tests compare the arrival of line ends, through
// line_ends().
static Scenario base(void)
{
    Scenario s = metersim::default_scenario();
    s.idle_line_ms = 600000;
    metersim::make_readings(s, 10);
    return s;
}

TEST(MeterFaults, WrongChecksumOnTheNthReplyOnly)
{
    Scenario s = base();
    // Replies count from one, so the second of the three is the bad one.
    s.bad_checksum_reply = 2;
    Wire w(s);
    EXPECT_TRUE(tail_ok(w.ask("DMF")));
    EXPECT_FALSE(tail_ok(w.ask("DMF")));
    EXPECT_TRUE(tail_ok(w.ask("DMF")));
    // Counting a dump as one reply: its header line carries the fault.
    s.bad_checksum_reply = 1;
    Wire d(s);
    d.send("DMP");
    std::vector<std::string> ls = Wire::lines(d.run(2000000));
    ASSERT_EQ(ls.size(), 11u);
    EXPECT_FALSE(tail_ok(ls[0]));
    for (size_t i = 1; i < ls.size(); i++) EXPECT_TRUE(tail_ok(ls[i]));
}

TEST(MeterFaults, SilentMeterSaysNothingButHears)
{
    Scenario s = base();
    s.silent = true;
    s.idle_line_ms = 100;
    Wire w(s);
    // At 100 ms between idle lines, a meter that still talked would be seen within these two
    // seconds.
    EXPECT_TRUE(w.run(2000000).empty());
    w.send("DMF");
    w.send("DMP");
    EXPECT_TRUE(w.run(2000000).empty());
    EXPECT_EQ(w.m.log().size(), 2u);
}

TEST(MeterFaults, FallsSilentAfterTheGivenNumberOfCommands)
{
    Scenario s = base();
    s.silent_after = 2;
    s.idle_line_ms = 100;
    Wire w(s);
    EXPECT_TRUE(tail_ok(w.ask("DMF")));
    EXPECT_TRUE(tail_ok(w.ask("DMSU?")));
    w.send("DMF");                             // the third: heard, logged, not answered
    w.send("DMSL0");
    EXPECT_TRUE(w.run(2000000).empty());       // and no display lines either
    EXPECT_EQ(w.m.log().size(), 4u);
}

// Times at which each dump line's CR arrived.
static std::vector<uint64_t> line_ends(const std::vector<Rx> &rx)
{
    std::vector<uint64_t> t;
    for (const Rx &r : rx)
        if (r.c == '\r') t.push_back(r.at);
    return t;
}

TEST(MeterFaults, PauseInTheMiddleOfTheDump)
{
    Scenario s = base();
    s.dump_pause_after = 4;                    // the header and three readings, then quiet
    s.dump_pause_ms = 5000;
    Wire w(s);
    w.send("DMP");
    std::vector<Rx> rx = w.run(10000000);
    std::vector<uint64_t> ends = line_ends(rx);
    ASSERT_EQ(ends.size(), 11u);
    // 51 bytes of ten bits at 9600 baud take 53125 us, the normal distance between the CRs of two
    // reading lines.
    const uint64_t line_us = 51 * 10000000ull / 9600;
    // ends[3] closes the fourth line sent and ends[4] the first after the pause, so the pause and
    // one line's time lie between them: 5053125 us. The distances on either side must be normal.
    EXPECT_NEAR((double)(ends[4] - ends[3]), 5000000.0 + line_us, 2000.0);
    EXPECT_NEAR((double)(ends[3] - ends[2]), (double)line_us, 2000.0);
    EXPECT_NEAR((double)(ends[5] - ends[4]), (double)line_us, 2000.0);
    for (const std::string &l : Wire::lines(rx)) EXPECT_TRUE(tail_ok(l));
}

TEST(MeterFaults, SlowSteadyDump)
{
    Scenario s = base();
    s.dump_line_gap_ms = 3000;
    Wire w(s);
    w.send("DMP");
    // Ten gaps of 3 s and the lines themselves take about 31 s, well within the run.
    std::vector<uint64_t> ends = line_ends(w.run(60000000));
    ASSERT_EQ(ends.size(), 11u);
    const uint64_t line_us = 51 * 10000000ull / 9600;
    for (size_t i = 1; i < ends.size(); i++)
        EXPECT_NEAR((double)(ends[i] - ends[i - 1]), 3000000.0 + line_us, 2000.0) << i;
}

TEST(MeterFaults, DroppedBytes)
{
    Scenario s = base();
    Wire clean(s);
    clean.send("DMP");
    // The undamaged stream is recorded before drop_every is set, as the reference for the second
    // wire.
    std::vector<Rx> all = clean.run(2000000);
    s.drop_every = 7;
    Wire w(s);
    w.send("DMP");
    std::vector<Rx> got = w.run(2000000);
    EXPECT_EQ(got.size(), all.size() - all.size() / 7);
    // What is left is the clean stream with every 7th byte taken out.
    std::string want, have;
    // Bytes count from one, so indexes 6, 13, 20 and so on are missing.
    for (size_t i = 0; i < all.size(); i++)
        if ((i + 1) % 7 != 0) want += (char)all[i].c;
    for (const Rx &r : got) have += (char)r.c;
    EXPECT_EQ(have, want);
}

TEST(MeterFaults, DamagedReadingLine)
{
    Scenario s = base();
    s.damaged_line = 3;
    Wire w(s);
    w.send("DMP");
    std::vector<std::string> ls = Wire::lines(w.run(2000000));
    ASSERT_EQ(ls.size(), 11u);
    // damaged_line counts readings from zero and the header is ls[0], so 3 means ls[4].
    for (size_t i = 0; i < ls.size(); i++) EXPECT_EQ(tail_ok(ls[i]), i != 4) << i;
}
