// The command exchange: one command out, one checksummed reply in, retries, statuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "link/link.h"
#include "link/port.h"
#include "headless.h"
#include "fake_meter.h"
#include "virtual_clock.h"

namespace {

class Xmit : public ::testing::Test {
protected:
    void SetUp() override
    {
        headless_start();                // the retry box gets Escape from it
        fake::reset();
        serial_use(&fake::port);
        init_proc = 0;
        rec_trap = 0;
        rec_msg = 0;
    }
    void TearDown() override
    {
        serial_use(nullptr);
        clock_virtual(false);
    }
    int sent(const std::string &cmd)
    {
        int n = 0;
        for (const auto &c : fake::log) n += c == cmd;
        return n;
    }
};

TEST_F(Xmit, GoodReplyIsLeftInTheBufferWithAZeroAfterIt)
{
    std::string r = fake::line_of("DMF   MON 12/25/93 ");
    fake::on("DMF", r);
    EXPECT_EQ(xmit_str("DMF"), 0);
    EXPECT_EQ(xmit_stat, 0);
    EXPECT_EQ(rec_buff_ind, r.size());
    EXPECT_EQ(std::string((const char *)msg_buff), r);
    EXPECT_EQ(sent("DMF"), 1);
    EXPECT_EQ(buff_select, 1);
    EXPECT_EQ(rec_trap, 1);              // one reply line wanted
}

// A command after a download goes back to the reply buffer with one line wanted, and
// the receive state starts afresh: nothing of the dump counts toward the reply.
TEST_F(Xmit, ShortCommandAfterTheDumpUsesTheReplyBufferAgain)
{
    fake::on("DMP", "P 001\rR0001\r");
    ASSERT_EQ(xmit_str("DMP"), 0);
    for (int i = 0; i < 5 && rec_msg < 2; i++) link_pump(100000);
    ASSERT_EQ(rec_msg, 2);
    std::string r = fake::line_of("DMSL2");
    fake::on("DMSL2", r);
    EXPECT_EQ(xmit_str("DMSL2"), 0);
    EXPECT_EQ(buff_select, 1);
    EXPECT_EQ(rec_trap, 1);
    EXPECT_EQ(rec_msg, 1);
    EXPECT_EQ(rec_buff_ind, r.size());
    EXPECT_EQ(std::string((const char *)msg_buff), r);
}

// Statuses after three failed attempts with the retry box answered by Escape (the box
// itself is exercised by the scenario tests).
struct Fail { const char *name; int sum_delta; const char *reply; bool put_fails; uint8_t stat; };
const Fail fails[] = {
    { "wrong_checksum", 1, nullptr, false, 3 },
    { "short_reply", 0, "AB\r", false, 3 },
    { "lone_cr", 0, "\r", false, 3 },
    { "five_bytes", 0, "1234\r", false, 3 },
    { "no_line_end", 0, "DMF MON 12/25/93", false, 2 },
    { "transmit_stuck", 0, nullptr, true, 1 },
};

class XmitFails : public Xmit, public ::testing::WithParamInterface<Fail> {};

TEST_P(XmitFails, ThreeAttemptsThenTheLastStatus)
{
    const Fail &k = GetParam();
    fake::on("DMF", k.reply ? std::string(k.reply) : fake::line_of("DMF  MON", k.sum_delta));
    fake::put_fails = k.put_fails;
    EXPECT_EQ(xmit_str("DMF"), k.stat);
    EXPECT_EQ(xmit_stat, k.stat);
    EXPECT_EQ(sent("DMF"), k.put_fails ? 0 : 3);
}

INSTANTIATE_TEST_SUITE_P(Table, XmitFails, ::testing::ValuesIn(fails),
                         [](const auto &info) { return std::string(info.param.name); });

// Replies as the meter sends them, their sums worked out by hand: the four characters
// before the carriage return must be hex digits giving the sum of the bytes before the
// separator. A tail that is a number in another form is damaged, even when its value
// matches.
TEST_F(Xmit, LiteralMeterRepliesAreJudgedByTheirFourDigits)
{
    const struct { const char *cmd, *reply; uint8_t stat; } cases[] = {
        { "DMF", "DMFTUE   05/19/93   08:31:00 AM 066C\r", 0 },
        { "DMSL?", "DMSL?EN 0202\r", 0 },
        { "DMSU?", "DMSU?MG/DL  02eb\r", 0 },         // lower-case digits
        { "DMSU?", "DMSU?MG/DL  02EC\r", 3 },         // one off
        { "DMSU?", "DMSU?MG/DL  2EB \r", 3 },         // three digits and a blank
        { "DMSL?", "DMSL?EN  202\r", 3 },             // a blank for the leading zero
        { "DMSL?", "DMSL?EN +202\r", 3 },             // a sign
        { "DMSL?", "DMSL?EN 0x202\r", 3 },            // "0x" moves the digits
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.reply);
        fake::reset();
        fake::on(c.cmd, c.reply);
        EXPECT_EQ(xmit_str(c.cmd), c.stat);
    }
}

TEST_F(Xmit, WrongChecksumIsRetriedSilentlyAndTheSecondReplyWins)
{
    fake::on("DMSB?", fake::line_of("DMSB?1", 7));
    fake::on("DMSB?", fake::line_of("DMSB?1"));
    EXPECT_EQ(xmit_str("DMSB?"), 0);
    EXPECT_EQ(sent("DMSB?"), 2);
}

// The meter's own display lines ending in 'T' or 'P' are not the reply.
TEST_F(Xmit, DisplayLineWhileWaitingIsIgnored)
{
    std::string r = fake::line_of("DMSL?EN");
    fake::on("DMSL?", std::string("12:00:00T\r") + "  123P\r" + r);
    EXPECT_EQ(xmit_str("DMSL?"), 0);
    EXPECT_EQ(std::string((const char *)msg_buff), r);
}

// Lines that were already waiting before the command went out belong to no reply.
TEST_F(Xmit, BytesBeforeTheCommandAreNotTheReply)
{
    fake::send("stale line\r", 0);
    clock_advance_us(100000);
    std::string r = fake::line_of("DMZ");
    fake::on("DMZ", r);
    EXPECT_EQ(xmit_str("DMZ"), 0);
    EXPECT_EQ(std::string((const char *)msg_buff), r);
}

TEST_F(Xmit, ReceiveTimeoutCountsSeventyFiveTicksPerAttempt)
{
    fake::on("DMZ", "");
    uint32_t t0 = bios_ticks();
    EXPECT_EQ(xmit_str("DMZ"), 2);
    uint32_t gone = ticks_since(t0);
    // Three waits of 75 ticks, then the retry box, whose key wait pauses 500 ms (9 ticks).
    EXPECT_GE(gone, 3u * 75u + 9u);
    EXPECT_LE(gone, 3u * 75u + 9u + 3u);
}

TEST_F(Xmit, TimeoutAcrossMidnightStillLastsItsTicks)
{
    fake::on("DMZ", "");
    clock_set_ticks(TICKS_PER_DAY - 20);
    uint32_t t0 = bios_ticks();
    EXPECT_EQ(xmit_str("DMZ"), 2);
    EXPECT_LT(bios_ticks(), t0);          // the count wrapped
    EXPECT_GE(ticks_since(t0), 225u);
}

// The dump command waits for the header line only and tests no checksum.
TEST_F(Xmit, DumpCommandSwitchesToTheDumpBufferWithoutChecksum)
{
    fake::on("DMP", "P 002 no checksum here\rline one\r");
    EXPECT_EQ(xmit_str("DMP"), 0);
    EXPECT_EQ(buff_select, 2);
    EXPECT_EQ(rec_trap, 251);            // the header and up to 250 readings
    EXPECT_GE(rec_msg, 1);
    EXPECT_EQ(std::string((const char *)dump_buff, 23), "P 002 no checksum here\r");
    EXPECT_EQ(sent("DMP"), 1);
}

// An overlong reply stays inside msg_buff and simply fails its checksum.
TEST_F(Xmit, OverlongReplyFailsInsideTheBuffer)
{
    unsigned char guard_before = dump_buff[0];
    fake::on("DMF", fake::line_of(std::string(120, 'x')));
    EXPECT_EQ(xmit_str("DMF"), 3);
    EXPECT_EQ(rec_buff_ind, 79);
    EXPECT_EQ(msg_buff[79], 0);
    EXPECT_EQ(dump_buff[0], guard_before);
}

}  // namespace
