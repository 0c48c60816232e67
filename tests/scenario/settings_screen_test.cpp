// The settings screen: what it reads on entry and in which order, where everything
// stands, the format flags, the language put back on leaving, the keyboard emptied
// before the menu, and a meter that stops answering.
#include "settings_fixture.h"

#include <algorithm>

#include "fake_meter_test.h"

namespace {

TEST_F(SettingsScreen, EntryReadsInOrderAndEscapePutsTheLanguageBack)
{
    const struct { int language; const char *back; } cases[] = { { 0, "DMSL0" }, { 7, "DMSL7" }, { 8, "DMSL8" } };
    for (const auto &k : cases) {
        metersim::Scenario s = metersim::default_scenario();
        s.language = k.language;
        connect(s);
        hl_key(HK_ESC);
        // One clock reading while the menu waits for the key, then the language.
        EXPECT_EQ(run(), plus(ENTRY, { "DMF", k.back })) << k.language;
        EXPECT_EQ(sim_meter().state().language, k.language);
        expect_script_used();
        sim_serial_stop();
    }
}

// Window row, column and text of every label and value, as the default meter shows
// them; the values in bright white on black.
TEST_F(SettingsScreen, EveryLabelAndValueAtItsPlace)
{
    connect();
    bool first_bar = false;
    hl_on_wait([&] {
        // The first pass starts on the top-left item, in the bar's colours.
        first_bar = hl_cells(2, 5, 11) == "Strip code:" && hl_attr(2, 5) == 0x70 &&
                    hl_attr(2, 15) == 0x70 && hl_attr(6, 7) == 0x1E;
        EXPECT_EQ(hl_cells(21, 40 - 12, 24), "Select setting to modify");
        EXPECT_EQ(hl_cells(22, 40 - 8, 17), "or Escape to exit");
    });
    hl_key(HK_ESC);
    run();
    EXPECT_TRUE(first_bar);
    const struct { int row, col; const char *label; int vcol; const char *value; } rows[] = {
        { 1, 4, "Strip code: ", 16, " 5" },         { 5, 6, "Language: ", 16, "English   " },
        { 9, 9, "Units: ", 16, "MG/DL " },          { 13, 10, "Beep: ", 16, " BEEP " },
        { 1, 31, "Punctuation: ", 44, "DEC PT" },   { 5, 31, "dAte format: ", 44, "M.D.Y" },
        { 9, 31, "tIme format: ", 44, "AM/PM " },   { 13, 33, "baud Rate: ", 44, "9600" },
        { 1, 58, "Day: ", 63, "SUN" },              { 5, 57, "Date: ", 63, " 5/19/96" },
        { 9, 57, "Time: ", 63, "09:15:" },     { 13, 57, "Mode: ", 63, "RS-232" },
    };
    for (const auto &r : rows) {
        EXPECT_EQ(left_at(r.row, r.col, (int)strlen(r.label)), r.label) << r.label;
        EXPECT_EQ(left_attr(r.row, r.col + (int)strlen(r.label) - 1), 0x1F) << r.label;
        EXPECT_EQ(left_at(r.row, r.vcol, (int)strlen(r.value)), r.value) << r.label;
        for (int i = 0; i < (int)strlen(r.value); i++)
            EXPECT_EQ(left_attr(r.row, r.vcol + i), 0x0F) << r.label << i;
    }
    // The menu's hot letters over the labels: the capitals mark them.
    EXPECT_EQ(left_attr(5, 32), 0x1E);            // dAte format
    EXPECT_EQ(left_attr(5, 31), 0x1F);
    EXPECT_EQ(left_attr(9, 32), 0x1E);            // tIme format
    EXPECT_EQ(left_attr(13, 38), 0x1E);           // baud Rate
    EXPECT_EQ(left_attr(13, 57), 0x1E);           // Mode
    EXPECT_EQ(left_attr(1, 58), 0x1F);            // Day: no item
    EXPECT_EQ(left_at(9, 72, 2), "AM");
    EXPECT_EQ(left_attr(9, 73), 0x0F);
    EXPECT_EQ(left_at(20, 25, 28), "Reseting METER - Please Wait");
}

TEST_F(SettingsScreen, FormatFlagsFollowTheMetersFormats)
{
    const struct { bool day_first, hour24; unsigned char df, tf; } cases[] = {
        { false, false, 0, 0 }, { true, false, 1, 0 }, { false, true, 0, 1 }, { true, true, 1, 1 },
    };
    for (const auto &k : cases) {
        connect(meter_in(k.day_first, k.hour24));
        date_format = (unsigned char)!k.df;
        time_format = (unsigned char)!k.tf;
        hl_key(HK_ESC);
        run();
        EXPECT_EQ(date_format, k.df) << k.day_first << k.hour24;
        EXPECT_EQ(time_format, k.tf) << k.day_first << k.hour24;
        sim_serial_stop();
    }
}

// A key typed while an update runs is gone before the menu waits again: it neither
// chooses an item nor reaches an editor.
TEST_F(SettingsScreen, KeyTypedDuringAnUpdateIsDiscarded)
{
    connect();
    bool typed = false;
    on_flush = [&] {
        if (!typed && hl_cells(21, 26, 28) == "Updating value - please wait") {
            hl_typeahead(hl_code('t'));          // would open the time editor
            typed = true;
        }
    };
    hl_text("um");                               // units: MMOL/L
    hl_key(HK_ESC);
    std::vector<std::string> sent = run();
    on_flush = nullptr;
    EXPECT_TRUE(typed);
    EXPECT_EQ(sent, plus(ENTRY, { "DMF", "DMSU1", "DMF", "DMSL0" }));
    EXPECT_FALSE(seen("Hour"));             // the time editor's part menu never came
    EXPECT_EQ(left_at(9, 16, 6), "MMOL/L");
    expect_script_used();
}

// The meter stops answering after the entry. The first idle clock reading ends in the
// retry box; once it is cancelled the screen asks nothing more and leaves at once,
// putting the language back with a single attempt and no second box.
TEST_F(SettingsScreen, SilentMeterOnTheMenuLeavesAfterOneBox)
{
    metersim::Scenario s = metersim::default_scenario();
    s.silent_after = CONNECT_CMDS + (int)ENTRY.size();
    connect(s);
    int boxes = 0;
    bool was_box = false;
    on_flush = [&] {
        bool box = hl_row(10).find("Receive timeout") != std::string::npos;
        if (box && !was_box) boxes++;
        was_box = box;
    };
    hl_key(HK_ESC);                              // the clock's retry box
    uint64_t t0 = clock_us();
    std::vector<std::string> sent = run();
    double took = (double)(clock_us() - t0) / 1e6;
    on_flush = nullptr;
    EXPECT_EQ(sent, plus(ENTRY, { "DMF", "DMF", "DMF", "DMSL0" }));
    EXPECT_EQ(boxes, 1);
    // Three clock attempts of about 4.1 s, the box, one language attempt.
    EXPECT_LT(took, 18.0);
    EXPECT_EQ(_kbloop, nullptr);
    EXPECT_EQ(_kbloop_ms, KBLOOP_MS);
    expect_script_used();
}

// Silent from the fourth command on (the units query): after the one box the other
// queries and the clock are not sent, the menu is not shown, and the language goes
// back with one attempt. About 21 s in all, where every query used to cost its own box.
TEST_F(SettingsScreen, SilentMeterWhileReadingCostsOneBox)
{
    metersim::Scenario s = metersim::default_scenario();
    s.silent_after = CONNECT_CMDS + 3;
    connect(s);
    hl_key(HK_ESC);                              // the units query's retry box
    uint64_t t0 = clock_us();
    std::vector<std::string> sent = run();
    double took = (double)(clock_us() - t0) / 1e6;
    EXPECT_EQ(sent, std::vector<std::string>({ "DMSL?", "DMSL0", "DMSS?", "DMSU?", "DMSU?",
                                               "DMSU?", "DMSL0" }));
    EXPECT_LT(took, 22.0);
    EXPECT_FALSE(seen("Select setting to modify"));
    EXPECT_EQ(left_at(9, 16, 6), "      ");       // units left blank
    expect_script_used();
}

// A cancel inside an editor ends the screen the same way: no clock read-back, no box
// for the language.
TEST_F(SettingsScreen, SilentMeterInAnEditorLeaves)
{
    metersim::Scenario s = metersim::default_scenario();
    s.silent_after = CONNECT_CMDS + (int)ENTRY.size() + 1;   // the menu's first clock reading answers
    connect(s);
    hl_text("ad");                               // date format: D.M.Y
    hl_key(HK_ESC);                              // its retry box
    std::vector<std::string> sent = run();
    EXPECT_EQ(sent, plus(ENTRY, { "DMF", "DMSD1", "DMSD1", "DMSD1", "DMSL0" }));
    EXPECT_EQ(date_format, 0);                   // the meter never said it took the change
    expect_script_used();
}

// The leaving text stands alone on row 20 when the language command fails after a
// failed entry: the reading text it replaces is blanked first.
TEST_F(SettingsScreen, LeavingTextStandsAloneOnItsRow)
{
    metersim::Scenario s = metersim::default_scenario();
    s.silent_after = CONNECT_CMDS + 1;           // "DMSL0" is not answered
    connect(s);
    std::string row20;
    on_flush = [&] {
        if (hl_row(21).find("Reseting") != std::string::npos) row20 = hl_row(21);
    };
    hl_key(HK_ESC);                              // the retry box of "DMSL0"
    std::vector<std::string> sent = run();
    on_flush = nullptr;
    EXPECT_EQ(sent, std::vector<std::string>({ "DMSL?", "DMSL0", "DMSL0", "DMSL0", "DMSL0" }));
    ASSERT_FALSE(row20.empty());
    EXPECT_EQ(row20.substr(1, 78), std::string(25, ' ') + "Reseting METER - Please Wait" +
                                       std::string(25, ' '));
    expect_script_used();
}

// While the menu waits the clock is read about once a second, not back to back.
TEST_F(SettingsScreen, MenuReadsTheClockOnceASecond)
{
    connect();
    hl_pause(10000);
    hl_key(HK_ESC);
    std::vector<std::string> sent = run();
    long readings = std::count(sent.begin() + (long)ENTRY.size(), sent.end(), std::string("DMF"));
    EXPECT_GE(readings, 10);
    EXPECT_LE(readings, 12);
    EXPECT_EQ(sent.back(), "DMSL0");
    expect_script_used();
}

// Reply letters other than the two the flags test for, on a scripted meter.
class SettingsFlags : public FakeMeterTest {};

TEST_F(SettingsFlags, OnlyMAtSixAndAAtFiveMeanMonthFirstAndTwelveHours)
{
    const struct { const char *d, *t; unsigned char df, tf; } cases[] = {
        { " M.D.Y", "AM/PM ", 0, 0 }, { " D.M.Y", "24:00 ", 1, 1 }, { " X.D.Y", "XM/PM ", 1, 1 },
        { " m.d.y", "am/pm ", 1, 1 }, { "M M.D.", "AAM/PM", 1, 0 }, { "MD.M.Y", " AM/PM", 1, 1 },
        { "XMXXXX", "A?????", 0, 0 },
    };
    for (const auto &k : cases) {
        fake::reset();
        fake::on("DMSL?", fake::line_of("DMSL?EN"));
        fake::on("DMSL0", fake::line_of("DMSL0"));
        for (const char *q : { "DMSS?", "DMSU?", "DMSB?", "DMSP?", "DMSR?", "DMSC?" })
            fake::on(q, fake::line_of(std::string(q) + "VALUE "));
        fake::on("DMSD?", fake::line_of(std::string("DMSD?") + k.d));
        fake::on("DMST?", fake::line_of(std::string("DMST?") + k.t));
        fake::on("DMF", fake::line_of("DMFMON   05/19/93   10:20:30 AM"));
        date_format = (unsigned char)!k.df;
        time_format = (unsigned char)!k.tf;
        hl_key(HK_ESC);
        wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
        disp_parms();
        wclose();
        EXPECT_EQ(date_format, k.df) << k.d;
        EXPECT_EQ(time_format, k.tf) << k.t;
        ASSERT_GE(fake::log.size(), 8u);
        EXPECT_EQ(fake::log[6], "DMSD?");
        EXPECT_EQ(fake::log[7], "DMST?");
    }
}

// A failed format query leaves its flag as it was: the buffer then holds no answer.
TEST_F(SettingsFlags, FailedFormatQueryKeepsTheFlag)
{
    fake::on("DMSL?", fake::line_of("DMSL?EN"));
    fake::on("DMSL0", fake::line_of("DMSL0"));
    for (const char *q : { "DMSS?", "DMSU?", "DMSB?", "DMSP?", "DMSR?", "DMSC?" })
        fake::on(q, fake::line_of(std::string(q) + "VALUE "));
    // The replies name the other format, but their checksums are wrong.
    fake::on("DMSD?", fake::line_of("DMSD? M.D.Y", 1));
    fake::on("DMST?", fake::line_of("DMST?AM/PM ", 1));
    fake::on("DMF", fake::line_of("DMFMON   19.05.93   10:20:30   "));
    date_format = 1;
    time_format = 1;
    hl_keys({ HK_ESC, HK_ESC, HK_ESC });         // two retry boxes, then the menu
    wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
    disp_parms();
    wclose();
    EXPECT_EQ(date_format, 1);
    EXPECT_EQ(time_format, 1);
    EXPECT_EQ(hl_auto_escapes(), 0);
}

}  // namespace
