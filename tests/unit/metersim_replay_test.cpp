// The simulator's replay of a recorded session, on the model alone with made-up times:
// reading the trace, the recorded speed followed, the recorded gaps, the first command
// that differs named at its event, and the clock query repeated as often as time allows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "replay.h"

using metersim::Replay;
using metersim::TraceEvent;

namespace {

std::vector<TraceEvent> parse(const std::string &text)
{
    std::vector<TraceEvent> ev;
    std::string err;
    EXPECT_TRUE(metersim::parse_trace(text, ev, err)) << err;
    return ev;
}

void send(Replay &r, const std::string &s, uint64_t at)
{
    for (unsigned char c : s) r.receive(c, at);
}

// A session at 2400 baud: the search tries 9600 first, then the meter's idle lines come
// in at 2400, then one clock query and its reply 40 ms after the command. (Every reply
// comes later than its own bytes' time on the wire, as on a real line.)
const char *const SEARCH =
    "# glymark serial trace\n"
    "1000 open /dev/pts/3\n"
    "1000 speed 9600\n"
    "5000000 speed 2400\n"
    "5400000 < 09:15 T\\r\n"
    "5900000 < 5/19 P\\r\n"
    "6000000 > D\n"
    "6000010 > M\n"
    "6000020 > F\n"
    "6040020 < F \"SUN\"\\r\n"
    "6100000 close\n";

}  // namespace

TEST(MetersimReplay, TraceFileIsReadWithItsEscapesAndRefusedWithItsLine)
{
    std::vector<TraceEvent> ev = parse("# c\n10 < a\\\\b\\r\\n\\x00\\~FFz\n20 > D\n30 open x\n"
                                       "40 speed 300\n50 put-timeout D\n60 close\n");
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].kind, TraceEvent::RECEIVED);
    EXPECT_EQ(ev[0].bytes, std::string("a\\b\r\n\0z", 7));   // the error byte left out
    EXPECT_EQ(ev[1].kind, TraceEvent::SENT);
    EXPECT_EQ(ev[1].number, 2);
    EXPECT_EQ(ev[2].baud, 300);
    EXPECT_EQ(ev[2].number, 4);
    EXPECT_EQ(ev[2].line, 5);

    struct { const char *text, *why; } bad[] = {
        { "10 > D\nx > M\n", "line 2: no time stamp" },
        { "10 < \\q\n", "line 1: broken escape" },
        { "10 < \\x4\n", "line 1: broken escape" },
        { "10 speed 38400\n", "line 1: speed 38400 is no meter's" },
        { "# a\n10 beep\n", "line 2: unknown event \"beep\"" },
    };
    for (const auto &b : bad) {
        std::vector<TraceEvent> e;
        std::string err;
        EXPECT_FALSE(metersim::parse_trace(b.text, e, err)) << b.text;
        EXPECT_EQ(err, b.why) << b.text;
    }
}

TEST(MetersimReplay, CommandLengthsAreTheMeters)
{
    struct { const char *text; size_t len; } k[] = {
        { "DMF", 3 }, { "DMP", 3 }, { "DMZ", 3 }, { "DMSU?", 5 }, { "DMSU", 0 },
        { "DMT05/19/96 09:15:00\r", 21 }, { "DMT05/19", 0 }, { "DM", 0 }, { "X", 1 },
        { "DX", 1 }, { "DMQ", 3 },
    };
    for (const auto &c : k) EXPECT_EQ(metersim::command_length(c.text, 0), c.len) << c.text;
}

TEST(MetersimReplay, RecordedSpeedAndGapsAreFollowed)
{
    const uint64_t t0 = 100000000;
    Replay r(parse(SEARCH), false, t0);
    r.host_speed(9600, t0);
    EXPECT_EQ(r.transmit(t0 + 9000000), "");          // at 9600 it says nothing
    r.host_speed(2400, t0 + 10000000);                 // the search moves on
    EXPECT_EQ(r.next_time(t0 + 10000000), t0 + 10400000);
    EXPECT_EQ(r.transmit(t0 + 10399999), "");
    EXPECT_EQ(r.transmit(t0 + 10400000), "09:15 T\r");
    EXPECT_EQ(r.transmit(t0 + 10900000), "5/19 P\r");
    EXPECT_FALSE(r.triggers_done());
    send(r, "DMF", t0 + 12000000);
    EXPECT_EQ(r.transmit(t0 + 12039999), "");
    EXPECT_EQ(r.transmit(t0 + 12040000), "F \"SUN\"\r");
    EXPECT_TRUE(r.triggers_done());
    EXPECT_EQ(r.state(), Replay::PLAYING);
    EXPECT_EQ(r.take_commands(), std::vector<std::string>{"DMF"});

    // Fast: the same at once, the reply still a meter's turn-round after the command.
    Replay f(parse(SEARCH), true, t0);
    f.host_speed(9600, t0);
    f.host_speed(2400, t0 + 10);
    EXPECT_EQ(f.transmit(t0 + 2010), "09:15 T\r5/19 P\r");
    send(f, "DMF", t0 + 3000);
    EXPECT_EQ(f.transmit(t0 + 4999), "");
    EXPECT_EQ(f.transmit(t0 + 5000), "F \"SUN\"\r");
}

TEST(MetersimReplay, FirstDifferenceIsNamedAtItsCommand)
{
    const uint64_t t0 = 1000;
    // Another command where the recording has "DMF": event 6 is its 'D' (the port's
    // opening counts as an event).
    Replay r(parse(SEARCH), true, t0);
    r.host_speed(9600, t0);
    r.host_speed(2400, t0);
    send(r, "DMP", t0);
    EXPECT_EQ(r.state(), Replay::DIVERGED);
    EXPECT_EQ(r.divergence(), "replay: the program differs from the recording at event 6 "
                              "(line 7): recorded \"DMF\", received \"DMP\"");

    // A speed the recording did not choose.
    Replay s(parse(SEARCH), true, t0);
    s.host_speed(9600, t0);
    s.host_speed(1200, t0);
    EXPECT_EQ(s.divergence(), "replay: the program differs from the recording at event 3 "
                              "(line 4): recorded speed 2400 baud, received a speed change "
                              "to 1200 baud");

    // A command past the end; one cut short counts once the line has been quiet.
    Replay e(parse(SEARCH), true, t0);
    e.host_speed(9600, t0);
    e.host_speed(2400, t0);
    send(e, "DMF", t0);
    send(e, "DMS", t0 + 10);
    EXPECT_EQ(e.state(), Replay::PLAYING);
    EXPECT_EQ(e.transmit(t0 + 10), "09:15 T\r5/19 P\rF \"SUN\"\r");   // not waited for
    EXPECT_EQ(e.next_time(t0 + 10), t0 + 10 + 200000);
    e.transmit(t0 + 10 + 200000);
    EXPECT_EQ(e.state(), Replay::DIVERGED);
    EXPECT_EQ(e.divergence(), "replay: the program differs from the recording at its end: "
                              "recorded the end of the recording, received \"DMS\"");
}

TEST(MetersimReplay, RepeatedClockQueriesAreAnsweredAsOftenAsAsked)
{
    const char *text =
        "0 speed 9600\n"
        "10 > DMF\n9010 < one\\r\n"
        "10000 > DMF\n19000 < two\\r\n"
        "20000 > DMF\n29000 < three\\r\n"
        "30000 > DMSU1\n39000 < set\\r\n";
    const uint64_t t0 = 0;
    // Fewer queries than recorded: the extra ones are passed over.
    Replay r(parse(text), true, t0);
    r.host_speed(9600, t0);
    send(r, "DMF", 100);
    EXPECT_EQ(r.transmit(2100), "one\r");
    send(r, "DMSU1", 3000);
    EXPECT_EQ(r.state(), Replay::PLAYING) << r.divergence();
    EXPECT_EQ(r.transmit(5000), "set\r");
    EXPECT_TRUE(r.triggers_done());

    // More queries than recorded: the last reply again.
    Replay m(parse(text), true, t0);
    m.host_speed(9600, t0);
    std::string got;
    for (int i = 0; i < 5; i++) {
        send(m, "DMF", 10000 * (uint64_t)i);
        got += m.transmit(10000 * (uint64_t)i + 2000);
    }
    EXPECT_EQ(got, "one\rtwo\rthree\rthree\rthree\r");
    send(m, "DMSU1", 60000);
    EXPECT_EQ(m.transmit(62000), "set\r");
    EXPECT_EQ(m.state(), Replay::PLAYING) << m.divergence();
    EXPECT_EQ(m.take_commands().size(), 6u);
}

TEST(MetersimReplay, BytesReadJustAfterACommandWereSentBeforeIt)
{
    // The dump's last line feed, read 8 us after the next command (the program paused
    // before reading): on the wire it came before that command, so it is played before.
    const char *text =
        "0 speed 9600\n"
        "10 > DMP\n3000 < L\\r\n"
        "500000 > DMSL0\n500008 < \\n\n510000 < SL0\\r\n";
    Replay r(parse(text), true, 0);
    r.host_speed(9600, 0);
    send(r, "DMP", 100);
    EXPECT_EQ(r.transmit(5000), "L\r\n");
    send(r, "DMSL0", 600000);
    EXPECT_EQ(r.transmit(610000), "SL0\r");
    EXPECT_EQ(r.state(), Replay::PLAYING);
}

TEST(MetersimReplay, TheRestOfALineReadLongAfterTheNextCommandEndsThatLine)
{
    // A loaded machine: the dump's last line feed, and the end of an idle line, are read
    // 40 ms late, after the program's next command and far later than their time on the
    // wire. A meter finishes its line before it answers, so they are played before it.
    const char *text =
        "0 speed 9600\n"
        "10 > DMP\n3000 < L\\r\n"
        "500000 > DMSL0\n540000 < \\n\n560000 < SL0\\r\n"
        "600000 < 09:1\n600100 > DMF\n640000 < 5 T\\r\n641000 < F \"SUN\"\\r\n";
    Replay r(parse(text), true, 0);
    r.host_speed(9600, 0);
    send(r, "DMP", 100);
    EXPECT_EQ(r.transmit(5000), "L\r\n");
    send(r, "DMSL0", 600000);
    EXPECT_EQ(r.transmit(610000), "SL0\r09:15 T\r");
    send(r, "DMF", 650000);
    EXPECT_EQ(r.transmit(710000), "F \"SUN\"\r");
    EXPECT_EQ(r.state(), Replay::PLAYING);
}
