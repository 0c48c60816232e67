// The strip-code, date and time editors: the codes sent, the selectors' places, the
// clock command patched from the last reading, and the refusal without a reading.
#include "settings_fixture.h"

namespace {

// n presses of Down.
void downs(int n)
{
    for (int i = 0; i < n; i++) hl_key(HK_DOWN);
}

// The one clock-setting command among the commands sent.
std::string dmt_of(const std::vector<std::string> &sent)
{
    std::string found;
    for (const auto &c : sent)
        if (c.compare(0, 3, "DMT") == 0) {
            EXPECT_TRUE(found.empty()) << "a second clock command: " << c;
            found = c;
        }
    return found;
}

TEST_F(SettingsScreen, StripCodesGoAsOneHexDigit)
{
    const struct { int downs; const char *cmd; const char *shown; } cases[] = {
        { 15, "DMSSf", "16" }, { 0, "DMSS0", " 1" }, { 10, "DMSSa", "11" }, { 9, "DMSS9", "10" },
    };
    for (const auto &k : cases) {
        connect();
        bool placed = false;
        hl_key(hl_code('s'));
        hl_on_wait([&] {
            placed = hl_cells(3, 17, 2) == " 1" && hl_attr(3, 17) == 0x70 &&
                     hl_cells(21, 40 - 20, 41) == "Use cursor arrow keys to select new value";
        });
        downs(k.downs);
        hl_key(HK_ENTER);
        hl_key(HK_ESC);
        std::vector<std::string> sent = run();
        EXPECT_TRUE(placed) << k.cmd;
        EXPECT_EQ(sent, plus(ENTRY, { "DMF", k.cmd, "DMF", "DMSL0" })) << k.cmd;
        EXPECT_EQ(left_at(1, 16, 2), k.shown) << k.cmd;
        EXPECT_EQ(left_at(2, 16, 2), "  ") << k.cmd;              // the selector is gone
        EXPECT_EQ(left_attr(2, 16), 0x10) << k.cmd;
        expect_script_used();
        sim_serial_stop();
    }
}

TEST_F(SettingsScreen, EscapeInTheStripCodeSelectorSendsNothing)
{
    connect();
    hl_keys({ hl_code('S'), HK_DOWN, HK_ESC, HK_ESC });
    EXPECT_EQ(run(), plus(ENTRY, { "DMF", "DMF", "DMSL0" }));
    EXPECT_FALSE(seen("Updating value"));
    expect_script_used();
}

// Month " 3" goes in as a blank and '3'; every other field is the last reading's. On a
// day-first screen the month's selector stands at column 66 and the day's at 63, and
// the command still carries the month first.
TEST_F(SettingsScreen, DateEditorPatchesItsPartAtItsColumn)
{
    const struct {
        bool day_first; char part; int col, downs; const char *cmd, *shown;
    } cases[] = {
        { false, 'm', 63, 2, "DMT 3/19/96 09:15:", " 3/19/96" },
        { false, 'd', 66, 4, "DMT 5/ 5/96 09:15:", " 5/05/96" },
        { false, 'y', 69, 15, "DMT 5/19/05 09:15:", " 5/19/05" },
        { true, 'm', 66, 2, "DMT 3.19.96  9:15:", "19.03.96" },
        { true, 'd', 63, 4, "DMT05. 5.96  9:15:", " 5.05.96" },
        { true, 'y', 69, 24, "DMT05.19.14  9:15:", "19.05.14" },
    };
    for (const auto &k : cases) {
        connect(meter_in(k.day_first, k.day_first));
        bool placed = false;
        hl_key(hl_code('d'));
        hl_key(hl_code(k.part));
        hl_on_wait([&] {
            std::string first = k.part == 'y' ? "90" : " 1";
            placed = hl_cells(7, k.col + 1, 2) == first && hl_attr(7, k.col + 1) == 0x70;
        });
        downs(k.downs);
        hl_key(HK_ENTER);
        hl_key(HK_ESC);
        std::vector<std::string> sent = run();
        std::string dmt = dmt_of(sent);
        EXPECT_TRUE(placed) << k.cmd;
        EXPECT_EQ(dmt.substr(0, 18), k.cmd);
        ASSERT_EQ(dmt.size(), 21u) << k.cmd;
        EXPECT_EQ(dmt[20], '\r');
        // Sent once, then the clock read back and shown.
        EXPECT_EQ(sent[sent.size() - 4], dmt);
        EXPECT_EQ(sent[sent.size() - 3], "DMF");
        EXPECT_EQ(left_at(5, 63, 8), k.shown) << k.cmd;
        EXPECT_EQ(left_at(6, 63, 8), "        ") << k.cmd;   // selector blanked
        expect_script_used();
        sim_serial_stop();
    }
}

// 12-hour entries become the 24-hour hour with ':' after it; a 24-hour entry goes in
// as it stands, blank and all.
TEST_F(SettingsScreen, HourEntriesAsTheCommandsHour)
{
    const struct { bool hour24; int downs; const char *entry; const char *hour; } cases[] = {
        { false, 13, " 1 PM", "13:" }, { false, 12, "12 PM", "12:" }, { false, 0, "12 AM", "00:" },
        { false, 9, " 9 AM", "09:" },  { false, 23, "11 PM", "23:" }, { true, 7, " 7", " 7:" },
        { true, 23, "23", "23:" },
    };
    for (const auto &k : cases) {
        connect(meter_in(false, k.hour24));
        std::string shown;
        hl_keys({ hl_code('t'), hl_code('h') });
        downs(k.downs);
        hl_on_wait([&] { shown = hl_cells(11, 64, 5); });
        hl_key(HK_ENTER);
        hl_key(HK_ESC);
        std::string dmt = dmt_of(run());
        EXPECT_EQ(shown.substr(0, strlen(k.entry)), k.entry);
        ASSERT_EQ(dmt.size(), 21u) << k.entry;
        EXPECT_EQ(dmt.substr(12, 3), k.hour) << k.entry;
        EXPECT_EQ(dmt.substr(0, 12), "DMT 5/19/96 ") << k.entry;
        expect_script_used();
        sim_serial_stop();
    }
}

// A minute (or second) chosen after the clock has run on keeps every other part of the
// last reading, the seconds too, and the meter's clock is set to it.
TEST_F(SettingsScreen, MinuteChangeKeepsTheLastSeconds)
{
    const struct { char part; int downs; int at; const char *value; } cases[] = {
        { 'm', 30, 15, "30" }, { 's', 42, 18, "42" },
    };
    for (const auto &k : cases) {
        connect();
        std::string before;
        hl_pause(7000);                          // the clock runs on while the menu waits
        hl_key(hl_code('t'));
        hl_on_wait([&] { before = std::string(time_str, 20); });   // the part menu's wait
        hl_key(hl_code(k.part));
        downs(k.downs);
        hl_key(HK_ENTER);
        hl_key(HK_ESC);
        std::string dmt = dmt_of(run());
        ASSERT_EQ(dmt.size(), 21u);
        ASSERT_EQ(before.size(), 20u);
        EXPECT_NE(before.substr(18, 2), "00");   // the seconds have moved on
        std::string want = before;
        want.replace((size_t)k.at, 2, k.value);
        EXPECT_EQ(dmt, want + "\r");
        std::string clock = sim_meter().clock_text(clock_us());
        EXPECT_EQ(clock.substr(0, 11), "1996-05-19 ");
        EXPECT_EQ(clock.substr(14, 2), k.part == 'm' ? "30" : before.substr(15, 2));
        expect_script_used();
        sim_serial_stop();
    }
}

// A meter whose clock reply and time format setting may disagree, at 19 May 1996,
// 14:15:07 (the afternoon, where the two forms' hours differ).
metersim::Scenario meter_answering(bool setting24, int reply_form)
{
    metersim::Scenario s = meter_in(false, setting24);
    s.clock_time = setting24 ? "14:15:07   " : "02:15:07 PM";
    s.clock_reply = reply_form;
    return s;
}

// The command's hour is the meter's hour, read in the form the reply has, so editing
// any one part sends every other part as the meter's clock holds it: reply in either
// form, setting in either form, each part edited. The hour list follows the setting.
// The clock runs on while the screen starts: "ss" stands for the seconds shown when the
// editor opens.
TEST_F(SettingsScreen, ClockCommandKeepsTheHourWhateverTheReplyForm)
{
    const struct { const char *keys; int downs; bool setting24; const char *cmd; } parts[] = {
        { "dm", 2, false, "DMT 3/19/96 14:15:ss\r" },
        { "dd", 4, false, "DMT 5/ 5/96 14:15:ss\r" },
        { "dy", 15, false, "DMT 5/19/05 14:15:ss\r" },
        { "th", 13, false, "DMT 5/19/96 13:15:ss\r" },     // " 1 PM"
        { "th", 9, false, "DMT 5/19/96 09:15:ss\r" },      // " 9 AM"
        { "th", 0, false, "DMT 5/19/96 00:15:ss\r" },      // "12 AM"
        { "tm", 1, false, "DMT 5/19/96 14: 1:ss\r" },
        { "ts", 42, false, "DMT 5/19/96 14:15:42\r" },
        { "dm", 2, true, "DMT 3/19/96 14:15:ss\r" },
        { "dd", 4, true, "DMT 5/ 5/96 14:15:ss\r" },
        { "dy", 15, true, "DMT 5/19/05 14:15:ss\r" },
        { "th", 7, true, "DMT 5/19/96  7:15:ss\r" },       // " 7"
        { "tm", 1, true, "DMT 5/19/96 14: 1:ss\r" },
        { "ts", 42, true, "DMT 5/19/96 14:15:42\r" },
    };
    for (int reply_form : { 12, 24 })
        for (const auto &k : parts) {
            std::string name = std::string(k.keys) + "+" + std::to_string(k.downs) + " setting " +
                               (k.setting24 ? "24" : "12") + " reply " + std::to_string(reply_form);
            SCOPED_TRACE(name);
            connect(meter_answering(k.setting24, reply_form));
            std::string shown;
            hl_key(hl_code(k.keys[0]));
            hl_on_wait([&] { shown = hl_cells(10, 64, 11); });   // at the part menu
            hl_key(hl_code(k.keys[1]));
            downs(k.downs);
            hl_key(HK_ENTER);
            hl_key(HK_ESC);
            std::vector<std::string> sent = run();
            // The meter's own form on screen: the simulated reply is what it should be.
            ASSERT_EQ(shown.size(), 11u);
            EXPECT_EQ(shown.substr(0, 6) + shown.substr(8),
                      reply_form == 12 ? "02:15: PM" : "14:15:   ");
            std::string want = k.cmd;
            if (want.compare(18, 2, "ss") == 0) want.replace(18, 2, shown.substr(6, 2));
            EXPECT_EQ(dmt_of(sent), want);
            // The meter's clock holds what was sent: the hour of a part not edited stays.
            std::string hour = want.substr(12, 2);
            if (hour[0] == ' ') hour[0] = '0';
            EXPECT_EQ(sim_meter().clock_text(clock_us()).substr(11, 2), hour);
            expect_script_used();
            sim_serial_stop();
        }
}

// Escape in the part menu shows the selector hints for a moment, then blanks both rows;
// Escape in a selector changes nothing; neither sends anything.
TEST_F(SettingsScreen, EscapeInTheDateAndTimeEditorsSendsNothing)
{
    const struct { const char *keys; } cases[] = { { "d\x1b" }, { "t\x1b" }, { "dm\x1b" }, { "th\x1b" } };
    for (const auto &k : cases) {
        connect();
        std::string rows;
        hl_text(k.keys);
        hl_on_wait([&] { rows = hl_cells(21, 20, 41) + "|" + hl_cells(22, 20, 40); });
        hl_key(HK_ESC);
        EXPECT_EQ(run(), plus(ENTRY, { "DMF", "DMF", "DMSL0" })) << k.keys;
        EXPECT_TRUE(seen_at(21, 20, "Use cursor arrow keys to select new value")) << k.keys;
        // At the menu's next wait: the hints blanked, the menu's own prompts written.
        EXPECT_EQ(rows, std::string(8, ' ') + "Select setting to modify" + std::string(9, ' ') + "|" +
                            std::string(12, ' ') + "or Escape to exit" + std::string(11, ' '))
            << k.keys;
        EXPECT_FALSE(seen("Updating value")) << k.keys;
        expect_script_used();
        sim_serial_stop();
    }
}

// Without a clock reading on this visit there is no command to patch: the editors say
// so in a box and send nothing.
TEST_F(SettingsScreen, DateAndTimeEditorsRefuseWithoutAClockReading)
{
    for (void (*editor)(void) : { date_edit, time_edit }) {
        connect();
        wopen(0, 0, 24, 79, 0, 0x1F, 0x1F);
        memset(time_str, 0, sizeof time_str);
        size_t before = sim_meter().log().size();
        int bells = hl_bells();
        std::string box;
        unsigned char attr = 0;
        hl_on_wait([&] { box = hl_cells(9, 20, 41); attr = hl_attr(9, 30); });
        hl_key(HK_ENTER);
        editor();
        wclose();
        EXPECT_EQ(sim_meter().log().size(), before);
        EXPECT_NE(box.find("Error - METER clock could not be read"), std::string::npos) << box;
        EXPECT_EQ(attr, 0x4F);
        EXPECT_EQ(hl_bells(), bells + 1);
        EXPECT_FALSE(seen("Month"));
        EXPECT_FALSE(seen("Hour"));
        expect_script_used();
        sim_serial_stop();
    }
}

}  // namespace
