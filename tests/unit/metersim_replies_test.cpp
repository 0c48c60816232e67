// The meter's short replies: checksums, the positions the program reads, settings,
// clock, line speed, idle lines and command recognition.
#include <gtest/gtest.h>

#include "metersim_wire.h"

using metersim::Scenario;

static Scenario plain(void)
{
    Scenario s = metersim::default_scenario();   // clock 05/19/96 09:15:00 AM, a Sunday
    s.idle_line_ms = 60000;                       // keep idle lines out of the way
    return s;
}

TEST(MeterReplies, EveryReplyCarriesItsChecksum)
{
    const char *cmds[] = {"DMF", "DMSL?", "DMSS?", "DMSU?", "DMSB?", "DMSP?", "DMSD?",
                          "DMST?", "DMSR?", "DMSC?", "DMSU1", "DMSL4", "DMT05/20/96 10:00:00\r",
                          "DMZ"};
    Wire w(plain());
    for (const char *c : cmds) {
        std::string r = w.ask(c);
        SCOPED_TRACE(c);
        ASSERT_FALSE(r.empty());
        EXPECT_TRUE(tail_ok(r)) << r;
        EXPECT_EQ(r.back(), '\r');                // a short reply has no line feed
        EXPECT_EQ(r.find('\r'), r.size() - 1);
    }
    EXPECT_EQ(w.m.log().size(), sizeof cmds / sizeof cmds[0]);
}

TEST(MeterReplies, ClockReplyPositions)
{
    Wire w(plain());
    std::string r = w.ask("DMF");
    ASSERT_GE(r.size(), 31u);
    EXPECT_EQ(r.substr(3, 3), "SUN");
    EXPECT_EQ(r.substr(3, 3), weekday_of(1996, 5, 19));
    EXPECT_EQ(r.substr(9, 8), " 5/19/96");
    EXPECT_EQ(r.substr(20, 11).substr(0, 6), "09:15:");
    EXPECT_EQ(r.substr(28, 3), " AM");
}

struct Query {
    const char *cmd;
    size_t pos;
    const char *want;
};

TEST(MeterReplies, SettingQueriesHoldTheirValuesWhereRead)
{
    const Query table[] = {
        {"DMSL?", 5, "EN"},      {"DMSS?", 9, " 5"},   {"DMSU?", 5, "MG/DL "},
        {"DMSB?", 5, " BEEP "},  {"DMSP?", 5, "DEC PT"}, {"DMSD?", 6, "M.D.Y"},
        {"DMST?", 5, "A"},       {"DMSR?", 7, "9600"}, {"DMSC?", 5, "RS-232"},
    };
    Wire w(plain());
    for (const Query &q : table) {
        std::string r = w.ask(q.cmd);
        SCOPED_TRACE(q.cmd);
        ASSERT_GE(r.size(), 12u);
        EXPECT_EQ(r.substr(q.pos, strlen(q.want)), q.want);
        EXPECT_EQ(r.size(), 17u);                 // value 5-10, then separator at 11
    }
}

TEST(MeterReplies, LanguageLettersMatchWhatTheProgramRecognises)
{
    // Language digit -> letter at reply position 5, and whether position 6 is 'N'.
    const struct { int lang; char p5; bool n6; } table[] = {
        {0, 'E', true}, {1, 'E', false}, {2, 'F', false}, {3, 'I', false}, {4, 'N', false},
        {5, 'P', false}, {6, 'S', false}, {7, 'D', false}, {8, '0', false},
    };
    for (const auto &t : table) {
        Scenario s = plain();
        s.language = t.lang;
        Wire w(s);
        std::string r = w.ask("DMSL?");
        SCOPED_TRACE(t.lang);
        ASSERT_GE(r.size(), 7u);
        EXPECT_EQ(r[5], t.p5);
        EXPECT_EQ(r[6] == 'N', t.n6);
    }
}

struct Change {
    const char *set, *query;
    size_t pos;
    const char *want;
};

TEST(MeterReplies, SettingsChangeAndStay)
{
    const Change table[] = {
        {"DMSU1", "DMSU?", 5, "MMOL/L"}, {"DMSB1", "DMSB?", 5, "NOBEEP"},
        {"DMSP1", "DMSP?", 5, "COMMA "}, {"DMSD1", "DMSD?", 6, "D"},
        {"DMST1", "DMST?", 5, "24:00"},  {"DMSC2", "DMSC?", 5, "DATA A"},
        {"DMSC1", "DMSC?", 5, "DTAMGR"}, {"DMSSf", "DMSS?", 9, "16"},
        {"DMSS0", "DMSS?", 9, " 1"},     {"DMSSa", "DMSS?", 9, "11"},
        {"DMSL3", "DMSL?", 5, "I"},      {"DMSL0", "DMSL?", 5, "EN"},
        {"DMSU7", "DMSU?", 5, "MG/DL "},  // a code the meter does not know: unchanged
    };
    for (const Change &c : table) {
        Wire w(plain());
        SCOPED_TRACE(c.set);
        std::string r = w.ask(c.set);
        ASSERT_TRUE(tail_ok(r)) << r;
        EXPECT_EQ(r.substr(c.pos, strlen(c.want)), c.want);   // the reply shows the new value
        r = w.ask(c.query);
        EXPECT_EQ(r.substr(c.pos, strlen(c.want)), c.want);
    }
}

TEST(MeterReplies, FormatChangesReshapeTheClock)
{
    Wire w(plain());
    w.ask("DMSD1");
    w.ask("DMST1");
    std::string r = w.ask("DMF");
    EXPECT_EQ(r.substr(9, 8), "19.05.96");
    EXPECT_EQ(r.substr(20, 3), " 9:");                  // 24 hours, blank for the zero
    EXPECT_EQ(r.substr(28, 3), "   ");
    EXPECT_TRUE(w.m.state().day_first);
    EXPECT_TRUE(w.m.state().hour24);
}

// The clock replies take the form clock_reply names, apart from the time format
// setting, which "DMST?" and the idle time line keep showing.
TEST(MeterReplies, ClockReplyFormApartFromTheSetting)
{
    const struct { bool hour24; int form; const char *time; const char *setting; } table[] = {
        {false, 0, "02:15:07 PM", "A"}, {false, 24, "14:15:07   ", "A"},
        {true, 0, "14:15:07   ", "2"},  {true, 12, "02:15:07 PM", "2"},
        {false, 12, "02:15:07 PM", "A"}, {true, 24, "14:15:07   ", "2"},
    };
    for (const auto &t : table) {
        SCOPED_TRACE(std::to_string(t.hour24) + "/" + std::to_string(t.form));
        Scenario s = plain();
        s.hour24 = t.hour24;
        s.clock_reply = t.form;
        s.clock_date = " 5/19/96";
        s.clock_time = t.hour24 ? "14:15:07   " : "02:15:07 PM";
        Wire w(s);
        EXPECT_EQ(w.ask("DMF").substr(20, 11), t.time);
        EXPECT_EQ(w.ask("DMT05/20/96 14:15:07\r").substr(20, 11), t.time);
        EXPECT_EQ(w.m.clock_text(w.now), "1996-05-20 14:15:07");   // the command: 24 hours
        EXPECT_EQ(w.ask("DMST?").substr(5, 1), t.setting);
    }
}

TEST(MeterReplies, ClockCommandSetsARunningClock)
{
    Wire w(plain());
    w.ask("DMT12/31/99 23:59:50\r");
    EXPECT_EQ(w.m.clock_text(w.now).substr(0, 16), "1999-12-31 23:59");
    std::string r = w.ask("DMF");
    EXPECT_EQ(r.substr(3, 3), weekday_of(1999, 12, 31));
    EXPECT_EQ(r.substr(9, 8), "12/31/99");
    EXPECT_EQ(r.substr(20, 11).substr(0, 3), "11:");
    EXPECT_EQ(r.substr(28, 3), " PM");
    w.run(15000000);                                    // the clock runs on
    r = w.ask("DMF");
    EXPECT_EQ(r.substr(9, 8), " 1/01/00");
    EXPECT_EQ(r.substr(3, 3), weekday_of(2000, 1, 1));
    EXPECT_EQ(r.substr(28, 3), " AM");
    // The program's command carries blanks for leading zeros.
    w.ask("DMT 3/ 5/01  7:08:09\r");
    EXPECT_EQ(w.m.clock_text(w.now).substr(0, 19), "2001-03-05 07:08:09");
    // An impossible date leaves the clock alone.
    w.ask("DMT02/31/01 07:08:09\r");
    EXPECT_EQ(w.m.clock_text(w.now).substr(0, 10), "2001-03-05");
    EXPECT_EQ(w.m.log().back(), "DMT02/31/01 07:08:09\r");
}

TEST(MeterReplies, AnotherSpeedHearsNothingAndGetsNothing)
{
    Scenario s = plain();
    s.idle_line_ms = 300;
    Wire w(s, 2400);                                    // meter at 9600, host at 2400
    EXPECT_EQ(w.ask("DMF", 2000000), "");
    EXPECT_TRUE(w.m.log().empty());
    EXPECT_TRUE(w.run(3000000).empty());                // idle lines do not arrive either
    w.speed(9600);
    EXPECT_TRUE(tail_ok(w.ask("DMF")));
    EXPECT_EQ(w.m.log().size(), 1u);
}

TEST(MeterReplies, NewBaudRateAfterTheReply)
{
    Wire w(plain());
    std::string r = w.ask("DMSR3");                     // 2400
    ASSERT_TRUE(tail_ok(r)) << "the reply still comes at the old speed";
    EXPECT_EQ(r.substr(7, 4), "2400");
    EXPECT_EQ(w.m.line_speed(w.now), 2400);
    EXPECT_EQ(w.ask("DMF"), "");
    w.speed(2400);
    EXPECT_TRUE(tail_ok(w.ask("DMF")));
    w.ask("DMSR1");
    EXPECT_EQ(w.m.line_speed(w.now), 300);
}

TEST(MeterReplies, IdleLinesEndInTOrPAndKeepTheirGap)
{
    Scenario s = plain();
    s.idle_line_ms = 2000;
    Wire w(s);
    std::vector<Rx> rx = w.run(9000000);
    std::vector<std::string> ls = Wire::lines(rx);
    ASSERT_EQ(ls.size(), 4u);                           // at about 2, 4, 6 and 8 s
    bool t = false, p = false;
    for (const std::string &l : ls) {
        EXPECT_TRUE(Wire::idle(l)) << l;
        t |= l[l.size() - 2] == 'T';
        p |= l[l.size() - 2] == 'P';
    }
    EXPECT_TRUE(t && p);
    // From the end of one line to the start of the next: the idle gap.
    uint64_t end_first = 0, start_second = 0;
    size_t i = 0;
    while (rx[i].c != '\r') i++;
    end_first = rx[i].at;
    start_second = rx[i + 1].at - 1042;
    EXPECT_NEAR((double)(start_second - end_first), 2000000.0, 2000.0);
}

TEST(MeterReplies, AStartedIdleLineFinishesBeforeTheReply)
{
    Scenario s = plain();
    s.idle_line_ms = 1000;
    Wire w(s);
    std::vector<Rx> rx = w.run(1000000 + 5000);         // about 5 bytes of an idle line
    ASSERT_FALSE(rx.empty());
    w.send("DMF");
    std::vector<Rx> more = w.run(200000);
    rx.insert(rx.end(), more.begin(), more.end());
    std::vector<std::string> ls = Wire::lines(rx);
    ASSERT_EQ(ls.size(), 2u);
    EXPECT_TRUE(Wire::idle(ls[0])) << ls[0];
    EXPECT_EQ(ls[1][0], 'F');
    EXPECT_TRUE(tail_ok(ls[1]));
}

TEST(MeterReplies, AnIdleLineNotYetStartedGivesWayToTheReply)
{
    Scenario s = plain();
    s.idle_line_ms = 1000;
    Wire w(s);
    EXPECT_TRUE(w.run(990000).empty());
    w.send("DMF");                                      // just before the idle line
    std::vector<std::string> ls = Wire::lines(w.run(100000));
    ASSERT_FALSE(ls.empty());
    EXPECT_EQ(ls[0][0], 'F') << "reply first";
}

TEST(MeterReplies, NoIdleLinesWhileACommandIsComing)
{
    Scenario s = plain();
    s.idle_line_ms = 100;
    Wire w(s);
    w.run(50000);
    w.send("DM");
    // Half a command held: the meter waits for the rest (until it gives up after 500 ms).
    std::vector<Rx> rx = w.run(400000);
    EXPECT_TRUE(rx.empty());
    w.send("F");
    std::vector<std::string> ls = Wire::lines(w.run(30000));
    ASSERT_FALSE(ls.empty());
    EXPECT_EQ(ls[0][0], 'F');
}

TEST(MeterReplies, NoiseIsSkippedAndCommandsAreLogged)
{
    Wire w(plain());
    w.send("XXDDMQDMF");                                // noise, a false start, then DMF
    std::vector<std::string> ls = Wire::lines(w.run(200000));
    ASSERT_EQ(ls.size(), 1u);
    EXPECT_EQ(ls[0][0], 'F');
    w.send("DM");
    w.run(600000);                                      // too long a pause: dropped
    w.send("F");
    EXPECT_TRUE(w.run(200000).empty());
    w.ask("DMSX?");                                     // a setting the meter lacks: no reply
    EXPECT_TRUE(w.run(200000).empty());
    ASSERT_EQ(w.m.log().size(), 2u);
    EXPECT_EQ(w.m.log()[0], "DMF");
    EXPECT_EQ(w.m.log()[1], "DMSX?");
}
