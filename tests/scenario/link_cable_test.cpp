// The link on a real cable and adapter, against the in-process meter on the virtual
// clock: a meter slow to answer, junk at a speed change, a program stopped for a while,
// an adapter pulled out and plugged back in, and the deviations that cannot be mended
// (an echo, LF line ends), which the box that ends them names.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "headless.h"
#include "link/link.h"
#include "link/port.h"
#include "readings/table.h"
#include "sim_meter_test.h"
#include "sim_serial.h"
#include "virtual_clock.h"

namespace {

class Cable : public SimMeterTest {
protected:
    static long count(const std::string &cmd)
    {
        const auto &log = sim_meter().log();
        return std::count(log.begin(), log.end(), cmd);
    }
};

// A meter that takes up to 3 s to answer shows its display lines meanwhile; the dump
// still comes in whole.
TEST_F(Cable, LateRepliesStillDownloadEveryReading)
{
    for (int late : { 1000, 2500, 3000 }) {
        SetUp();
        metersim::Scenario s = metersim::default_scenario();
        s.reply_delay_ms = late;
        s.idle_line_ms = 1000;
        sim_serial_start(s);
        hl_keys({ HK_ENTER, HK_ENTER });     // COM 1; "Press any key to start"
        download_data();
        EXPECT_FALSE(hl_seen("No Meter data to download")) << late;
        EXPECT_FALSE(hl_seen("Error")) << late;
        EXPECT_EQ(num_recs, 40) << late;
        EXPECT_TRUE(hl_seen_at(12, 29, " 41  Readings Received")) << late;
        EXPECT_EQ(count("DMP"), 1) << late;
        EXPECT_EQ(sim_meter().log().back(), "DMSL0") << late;
        sim_serial_stop();
    }
}

// Junk with carriage returns at each change to a wrong speed looks like two lines; the
// speed is only taken when the meter answers there.
TEST_F(Cable, JunkAtASpeedChangeDoesNotLockAWrongSpeed)
{
    metersim::Scenario s = metersim::default_scenario();
    s.baud = 2400;
    s.speed_garbage = 2;
    sim_serial_start(s);
    hl_key(HK_ENTER);
    init_comm();
    EXPECT_EQ(comm_ok, 1);
    EXPECT_EQ(curr_baud, 1);
    EXPECT_TRUE(hl_seen("Communications established on port 1 at 2400 baud"));
    EXPECT_STREQ(lang_select('?'), "English   ");
    EXPECT_EQ(xmit_stat, 0);
}

// A link that was taken at a wrong speed fails; once the user gives up, the next choice
// searches again and finds the meter.
TEST_F(Cable, FailedExchangeLetsTheNextChoiceSearchAgain)
{
    metersim::Scenario s = metersim::default_scenario();
    s.baud = 2400;
    sim_serial_start(s);
    comm_port = 0;
    ASSERT_EQ(open_port(), 0);
    curr_baud = 0;                           // 9600: the meter hears nothing
    set_speed();
    comm_ok = 1;
    hl_key(HK_ESC);                          // the retry box of "DMSL?"
    lang_select('?');
    EXPECT_EQ(xmit_stat, 2);
    EXPECT_EQ(comm_ok, 0);
    hl_keys({ HK_ENTER, HK_ENTER });         // COM 1; "Press any key to start"
    download_data();
    EXPECT_EQ(curr_baud, 1);
    EXPECT_EQ(num_recs, 40);
    EXPECT_TRUE(hl_seen("Processing Complete"));
}

// The program stopped for 5 s (SIGSTOP, then SIGCONT) while the meter went on: the
// bytes that came meanwhile are read before any timeout, both while a reply is awaited
// and in the middle of the dump.
TEST_F(Cable, AStoppedProgramReadsWhatCameMeanwhile)
{
    metersim::Scenario s = metersim::default_scenario();
    sim_serial_start(s);
    hl_key(HK_ENTER);
    init_comm();
    ASSERT_EQ(comm_ok, 1);
    bool stalled_reply = false, stalled_dump = false;
    hl_watch_flushes([&] {
        // The flush before "DMF" goes out: the wait for its reply is stopped.
        if (!stalled_reply && hl_seen("Downloading METER Data") && count("DMF") == 0) {
            stalled_reply = true;
            clock_stall_next_sleep(5000000);
        }
        // The counter moves: the dump is coming in.
        if (!stalled_dump && buff_select == 2 && rec_msg >= 5) {
            stalled_dump = true;
            clock_stall_next_sleep(5000000);
        }
    });
    hl_key(HK_ENTER);
    download_data();
    EXPECT_TRUE(stalled_reply);
    EXPECT_TRUE(stalled_dump);
    EXPECT_EQ(count("DMF"), 1);              // no retry for a reply that was waiting
    EXPECT_EQ(count("DMP"), 1);
    EXPECT_FALSE(hl_seen("Error - Timeout on download"));
    EXPECT_FALSE(hl_seen("Receive timeout"));
    EXPECT_EQ(num_recs, 40);
}

// The adapter pulled out: the exchange fails at once and says so; plugged back in, the
// retry opens the port again and the meter answers.
TEST_F(Cable, AReplugedAdapterWorksOnTheRetry)
{
    metersim::Scenario s = metersim::default_scenario();
    sim_serial_start(s);
    hl_key(HK_ENTER);
    init_comm();
    ASSERT_EQ(comm_ok, 1);
    sim_serial_unplug();
    bool boxed = false;
    hl_on_wait([&] {
        boxed = hl_seen("Transmit timeout") && hl_seen("the port has gone away");
        sim_serial_replug();
    });
    hl_key(HK_ENTER);                        // retry, once plugged back in
    EXPECT_STREQ(lang_select('?'), "English   ");
    EXPECT_EQ(xmit_stat, 0);
    EXPECT_TRUE(boxed);
    EXPECT_EQ(sim_open_port(), 0);
    EXPECT_EQ(comm_ok, 1);
}

// Given up while unplugged, the next download opens the port afresh and searches.
TEST_F(Cable, AfterGivingUpOnAGonePortTheNextDownloadOpensItAgain)
{
    metersim::Scenario s = metersim::default_scenario();
    sim_serial_start(s);
    hl_key(HK_ENTER);
    init_comm();
    ASSERT_EQ(comm_ok, 1);
    sim_serial_unplug();
    hl_key(HK_ESC);
    lang_select('?');
    EXPECT_EQ(xmit_stat, 1);
    EXPECT_EQ(comm_ok, 0);
    EXPECT_EQ(sim_open_port(), -1);
    sim_serial_replug();
    hl_keys({ HK_ENTER, HK_ENTER });
    download_data();
    EXPECT_EQ(num_recs, 40);
    EXPECT_TRUE(hl_seen("Processing Complete"));
}

// What cannot be mended ends the search in its box, which says what was heard.
TEST_F(Cable, UnreadableRepliesAreNamedInTheFailureBox)
{
    const struct { bool echo, lf; const char *text; } cases[] = {
        { true, false, "/dev/ttySIM0 - commands are echoed back" },
        { false, true, "/dev/ttySIM0 - replies end in LF, not CR" },
    };
    for (const auto &k : cases) {
        SetUp();
        metersim::Scenario s = metersim::default_scenario();
        s.echo = k.echo;
        s.lf_replies = k.lf;
        sim_serial_start(s);
        hl_keys({ HK_ENTER, HK_ESC });
        uint32_t t0 = bios_ticks();
        init_comm();
        EXPECT_EQ(comm_ok, 0) << k.text;
        // Heard at 9600: the other speeds are not tried.
        EXPECT_LT(ticks_since(t0), 200u) << k.text;
        EXPECT_TRUE(hl_seen("Error - Unable to establish communications")) << k.text;
        EXPECT_TRUE(hl_seen(k.text)) << k.text;
        sim_serial_stop();
    }
}

}  // namespace
