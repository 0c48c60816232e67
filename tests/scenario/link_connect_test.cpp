// Connection set-up: the port menu, the speed search on the virtual clock, the failure
// box and its retry, a port that will not open.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "link/link.h"
#include "link/port.h"
#include "fake_meter_test.h"
#include "platform/clock/clock.h"

namespace {

class Connect : public FakeMeterTest {
protected:
    void SetUp() override
    {
        FakeMeterTest::SetUp();
        answer_the_query();
    }
    // The query that confirms the speed found.
    static void answer_the_query(void) { fake::on("DMSL?", fake::line_of("SL? \"ENGLSH")); }
    // The connection window is rows 5-17, columns 8-72: inside row r is screen row 6 + r.
    static bool menu_has(const HlShot &screen, int item)
    {
        std::string want = "COM " + std::to_string(item + 1);
        return screen[(size_t)(6 + 2 + item)].compare(9 + 28, want.size(), want) == 0;
    }
    static bool has(const HlShot &screen, const std::string &text)
    {
        for (const std::string &row : screen)
            if (row.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(Connect, MenuOffersOneItemPerPortUpToFour)
{
    const struct { int ports, items; } cases[] = { { 1, 1 }, { 2, 2 }, { 4, 4 }, { 5, 4 }, { 7, 4 } };
    for (const auto &k : cases) {
        fake::ports_n = k.ports;
        hl_key(HK_ESC);
        init_comm();
        ASSERT_FALSE(hl_flush_shots().empty());
        const HlShot &menu = hl_flush_shots().back();
        for (int i = 0; i < 5; i++)
            EXPECT_EQ(menu_has(menu, i), i < k.items) << k.ports << " ports, item " << i;
        EXPECT_TRUE(has(menu, "Select the communications port to which the"));
        EXPECT_EQ(comm_ok, 0);
        EXPECT_EQ(fake::opens, 0);             // Escape touches no port
        EXPECT_EQ(init_proc, 0);
    }
}

TEST_F(Connect, NoPortsSaysSoAndGivesUp)
{
    fake::ports_n = 0;
    hl_key(hl_code(' '));
    init_comm();
    EXPECT_TRUE(hl_seen("Error - No serial communications ports detected"));
    EXPECT_EQ(comm_ok, 0);
    EXPECT_EQ(fake::opens, 0);
}

TEST_F(Connect, FindsA2400BaudMeterOnTheSecondTry)
{
    fake::ports_n = 2;
    fake::idle_speed = 1;
    hl_key(hl_code('2'));
    uint32_t t0 = bios_ticks();
    init_comm();
    EXPECT_EQ(comm_ok, 1);
    EXPECT_EQ(curr_baud, 1);
    EXPECT_EQ(comm_port, 1);
    EXPECT_EQ(fake::opened, 1);
    // 100 ticks at 9600, then two lines at 2400 (0.3 s and 2.3 s), then the 2 s pause.
    uint32_t gone = ticks_since(t0);
    EXPECT_GE(gone, 100u + 41u + 36u);
    EXPECT_LE(gone, 100u + 45u + 40u);
    EXPECT_EQ(hl_auto_escapes(), 0);
    EXPECT_EQ(init_proc, 0);
}

TEST_F(Connect, SuccessTextShowsPortAndSpeed)
{
    // Inside row 8, column 5 of the connection window: screen row 14, column 14.
    const struct { int port, speed; const char *text; } cases[] = {
        { 0, 0, "Communications established on port 1 at 9600 baud" },
        { 1, 2, "Communications established on port 2 at 1200 baud" },
        { 0, 3, "Communications established on port 1 at  300 baud" },
    };
    for (const auto &k : cases) {
        fake::reset();
        answer_the_query();
        fake::ports_n = 2;
        fake::idle_speed = k.speed;
        comm_ok = 0;
        hl_key(hl_code((char)('1' + k.port)));
        init_comm();
        EXPECT_EQ(comm_ok, 1);
        EXPECT_EQ(curr_baud, k.speed);
        EXPECT_TRUE(hl_seen_at(14, 14, k.text)) << k.text;
    }
}

TEST_F(Connect, MeterWithOneLinePerHundredTicksIsNotFound)
{
    fake::idle_speed = 0;
    fake::idle_first_us = 2700000;             // half of 100 ticks
    fake::idle_period_us = 5493000;            // 100 ticks
    hl_keys({ HK_ENTER, HK_ESC });
    uint32_t t0 = bios_ticks();
    init_comm();
    EXPECT_EQ(comm_ok, 0);
    EXPECT_EQ(curr_baud, 4);
    EXPECT_GE(ticks_since(t0), 400u);
    EXPECT_TRUE(hl_seen("Error - Unable to establish communications"));
    EXPECT_TRUE(hl_seen("with METER on port COM 1"));
    EXPECT_TRUE(hl_seen("Press any key to retry or Escape to cancel"));
}

TEST_F(Connect, RetryAfterAFailureOpensThePortAfresh)
{
    fake::ports_n = 2;
    // Silent everywhere: first COM 1, retry, then COM 2, then give up.
    hl_keys({ hl_code('1'), HK_ENTER, hl_code('2'), HK_ESC });
    init_comm();
    EXPECT_EQ(comm_ok, 0);
    EXPECT_EQ(fake::opens, 2);
    EXPECT_EQ(fake::opened, 1);
    EXPECT_TRUE(hl_seen("with METER on port COM 2"));
    EXPECT_EQ(hl_auto_escapes(), 0);
}

// A port that cannot be opened is not listened to for 22 seconds: the box says why.
TEST_F(Connect, PortThatWillNotOpenSaysWhyAndSkipsTheSearch)
{
    fake::open_err = EACCES;
    hl_keys({ HK_ENTER, HK_ESC });
    uint32_t t0 = bios_ticks();
    init_comm();
    EXPECT_EQ(comm_ok, 0);
    EXPECT_EQ(fake::speed_set, -1);
    EXPECT_LT(ticks_since(t0), 50u);
    EXPECT_TRUE(hl_seen("/dev/fake0 - permission denied"));
    EXPECT_TRUE(hl_seen("Error - Unable to establish communications"));
}

}  // namespace
