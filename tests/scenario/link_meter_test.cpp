// The whole road from the main menu's link functions to the reading table, against the
// in-process meter model: connection at the meter's speed, then a full download.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "headless.h"
#include "link/link.h"
#include "link/port.h"
#include "virtual_clock.h"
#include "readings/table.h"
#include "sim_meter_test.h"
#include "sim_serial.h"

namespace {

// Runs the link functions against a simulated meter and checks both what the user sees and what
// the meter received. Each test fills in a Scenario, starts the simulated serial line with it,
// queues its keys and then calls the link function; the keys come first because the call returns
// only when it is done. Results are read from shared link globals such as comm_ok and curr_baud,
// from the screens shown, and from the meter's own log and state.
class MeterRoad : public SimMeterTest {};

TEST_F(MeterRoad, ConnectsAtEachSpeedTheMeterUses)
{
    const struct { int baud; uint16_t index; } cases[] = { { 9600, 0 }, { 2400, 1 }, { 1200, 2 }, { 300, 3 } };
    for (const auto &k : cases) {
        metersim::Scenario s = metersim::default_scenario();
        s.baud = k.baud;
        sim_serial_start(s);
        // Cleared on each pass, or the success of the previous speed would satisfy the check
        // below.
        comm_ok = 0;
        hl_key(HK_ENTER);
        init_comm();
        EXPECT_EQ(comm_ok, 1) << k.baud;
        EXPECT_EQ(curr_baud, k.index) << k.baud;
        sim_serial_stop();
    }
}

TEST_F(MeterRoad, SilentMeterIsNotFound)
{
    metersim::Scenario s = metersim::default_scenario();
    s.silent = true;
    sim_serial_start(s);
    hl_keys({ HK_ENTER, HK_ESC });
    init_comm();
    EXPECT_EQ(comm_ok, 0);
    // One past the last speed index: 0 to 3 stand for 9600 to 300, so 4 means that none of them
    // answered.
    EXPECT_EQ(curr_baud, 4);
    EXPECT_EQ(sim_open_port(), -1);      // put back after the failure
}

TEST_F(MeterRoad, FullDownloadOfTwoHundredFiftyReadings)
{
    metersim::Scenario s = metersim::default_scenario();
    s.language = 7;                      // German, digit '7'
    metersim::make_readings(s, 250);
    sim_serial_start(s);
    hl_keys({ HK_ENTER, HK_ENTER });     // COM 1; "Press any key to start"
    download_data();
    EXPECT_EQ(comm_ok, 1);
    // The connection's own "DMSL?" confirms the speed, then the download's commands.
    std::vector<std::string> want = { "DMSL?", "DMSL?", "DMSL0", "DMF", "DMP", "DMSL7" };
    // The second "DMSL?" reads the language, "DMSL0" selects English for the dump and "DMSL7" puts
    // German back. Comparing the whole log also catches an extra or repeated command.
    EXPECT_EQ(sim_meter().log(), want);
    // The counter counts lines, not readings: the header line and 250 readings make 251, while
    // num_recs stays 250.
    EXPECT_TRUE(hl_seen_at(12, 29, "251  Readings Received"));
    EXPECT_TRUE(hl_seen("Processing Complete"));
    EXPECT_EQ(num_recs, 250);
    EXPECT_EQ(std::string(file_name), "            ");
    EXPECT_EQ(sim_meter().state().language, 7);
}

TEST_F(MeterRoad, PauseInTheDumpTimesOutAndLanguageIsRestored)
{
    metersim::Scenario s = metersim::default_scenario();
    s.language = 2;
    metersim::make_readings(s, 40);
    s.dump_pause_after = 10;
    s.dump_pause_ms = 4500;              // 82 ticks
    sim_serial_start(s);
    hl_keys({ HK_ENTER, HK_ENTER });
    download_data();
    EXPECT_TRUE(hl_seen("Error - Timeout on download"));
    EXPECT_TRUE(hl_seen("Error Downloading METER Data"));
    EXPECT_EQ(buff_status, BUFF_EMPTY);
    // The language goes back even though the dump failed; without that the meter would be left in
    // English.
    EXPECT_EQ(sim_meter().log().back(), "DMSL2");
    EXPECT_EQ(sim_meter().state().language, 2);
}

TEST_F(MeterRoad, SlowMeterStillDownloads)
{
    metersim::Scenario s = metersim::default_scenario();
    metersim::make_readings(s, 12);
    // The limit has to apply to each line: twelve such gaps take 42 s in all, yet a single pause
    // of 4500 ms fails in the test above.
    s.dump_line_gap_ms = 3500;           // 64 ticks between lines
    sim_serial_start(s);
    hl_keys({ HK_ENTER, HK_ENTER });
    download_data();
    EXPECT_FALSE(hl_seen("Error - Timeout on download"));
    EXPECT_TRUE(hl_seen_at(12, 29, " 13  Readings Received"));
    EXPECT_EQ(num_recs, 12);
}

TEST_F(MeterRoad, EmptyMeter)
{
    metersim::Scenario s = metersim::default_scenario();
    s.readings.clear();
    sim_serial_start(s);
    hl_keys({ HK_ENTER, HK_ENTER });
    download_data();
    EXPECT_TRUE(hl_seen("No Meter data to download"));
    EXPECT_EQ(buff_status, BUFF_EMPTY);
}

TEST_F(MeterRoad, EraseEmptiesTheMeter)
{
    metersim::Scenario s = metersim::default_scenario();
    metersim::make_readings(s, 5);
    sim_serial_start(s);
    hl_key(HK_ENTER);
    init_comm();
    ASSERT_EQ(comm_ok, 1);
    // Set beforehand so that the 0 expected afterwards can only come from clear_memory.
    clear_flag = 1;
    hl_keys({ HK_ENTER, HK_ENTER });
    clear_memory();
    EXPECT_EQ(clear_flag, 0);
    EXPECT_TRUE(sim_meter().state().readings.empty());
}

TEST_F(MeterRoad, WrongChecksumOnceIsRetriedSilently)
{
    metersim::Scenario s = metersim::default_scenario();
    s.bad_checksum_reply = 2;            // the first reply confirms the connection
    sim_serial_start(s);
    hl_key(HK_ENTER);
    init_comm();
    ASSERT_EQ(comm_ok, 1);
    int boxes_before = hl_auto_escapes();
    EXPECT_STREQ(lang_select('?'), "English   ");
    // An unchanged count shows that no box had to be dismissed during the retry.
    EXPECT_EQ(hl_auto_escapes(), boxes_before);
    std::vector<std::string> want = { "DMSL?", "DMSL?", "DMSL?" };
    // One query from the connection, one whose reply was damaged, and one repeat.
    EXPECT_EQ(sim_meter().log(), want);
}

}  // namespace
